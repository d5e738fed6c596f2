#!/usr/bin/env bash
# The cost of showing a clip at the display's own resolution: one 1080p30 H.264 clip
# played by Vantle's standalone saver across the whole screen (FullScreen) and in the
# theatre's frame, each with the picture drawn at the output's resolution (the default)
# and doubled with the screen (--sharp-pictures off), against `mpv --fs --vo=x11` on the
# same clip and against decoding it alone (`ffmpeg -f null`, one thread, automatic
# threads, and the threads Vantle's decoder takes). Each player runs ROUNDS times for
# SECONDS on an X server of its own, the players alternating within a round; it prints
# the CPU seconds a minute of the program plus what the X server spent meanwhile.
#
#   bench/display/sharp_bench.sh [BUILD_DIR] [SECONDS] [ROUNDS]   (build 60 3)
#
# Environment: CORES (taskset list for every process, the X server too; default 0-2),
# SIZE (default 1920x1080), ONLY (a regular expression: run only the players it
# matches; the ratios need all of them), CLIP (a clip to play instead of the generated one, which is
# kept in BUILD_DIR/bench-1080p30.mp4). Needs Xvfb, xdpyinfo, ffmpeg with libx264, GNU
# time, bc, ImageMagick and mpv.
set -euo pipefail

build=${1:-build}
seconds=${2:-60}
rounds=${3:-3}
cores=${CORES:-0-2}
size=${SIZE:-1920x1080}
vantle=$(realpath "$build/app/vantle")
[[ -x $vantle ]] || { echo "build vantle in $build first" >&2; exit 1; }
clip=${CLIP:-$build/bench-1080p30.mp4}
if [[ ! -f $clip ]]; then
    # A minute of moving test pattern at 1080p30, the way a phone would store it.
    ffmpeg -loglevel error -f lavfi -i "testsrc2=size=1920x1080:rate=30" -t 60 \
        -c:v libx264 -preset medium -crf 23 -pix_fmt yuv420p -y "$clip"
fi
clip=$(realpath "$clip")
work=$(mktemp -d)
xpid=""
cleanup() {
    [[ -n $xpid ]] && kill "$xpid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

for n in $(seq 70 99); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { display=":$n"; break; }
done
taskset -c "$cores" Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# Two fresh installations without the sample disc, the clip alone in the library: one
# playing it across the screen, one in the theatre's frame.
printf 'wait 10\n' > "$work/events"
for kind in full frame; do
    data="$work/$kind"
    VANTLE_SAMPLEDISC="$work/no-disc" "$vantle" --headless --data "$data" --events "$work/events" \
        -- /s >/dev/null 2>&1 || true
    cp "$clip" "$data/c/VANTLE/MOVIES/CLIP.MP4"
    settings="Random=0"
    [[ $kind == full ]] && settings+="\r\nFullScreen=1"
    sed -i "s/^\[Screen Saver.Vantle\]\r\?\$/&\n$settings\r/" "$data/c/WINDOWS/CONTROL.INI"
    grep -q '^Random=0' "$data/c/WINDOWS/CONTROL.INI" || { echo "cannot set the saver's settings" >&2; exit 1; }
done

# Runs one player for $seconds; prints "cpu_per_minute x_per_minute". With $shot set,
# the screen is also captured half way through, into that file.
run() {
    local x0 x1
    [[ -n ${shot:-} ]] && (sleep $((seconds / 2)); import -window root "png:$shot" 2>/dev/null) &
    x0=$(ticks "$xpid")
    /usr/bin/time -f '%U %S %e' -o "$work/time" \
        timeout -s TERM -k 5 "$seconds" taskset -c "$cores" "$@" >/dev/null 2>&1 || true
    x1=$(ticks "$xpid")
    read -r user sys wall < <(tail -n 1 "$work/time")
    echo "$(echo "($user + $sys) * 60 / $wall" | bc -l) $(echo "($x1 - $x0) / $hz * 60 / $wall" | bc -l)"
}

# Decoding alone: CPU seconds a minute of the clip.
length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$clip")
decode() {
    /usr/bin/time -f '%U %S' -o "$work/time" taskset -c "$cores" \
        ffmpeg -loglevel error -threads "$1" -i "$clip" -f null - >/dev/null 2>&1
    read -r user sys < <(tail -n 1 "$work/time")
    echo "($user + $sys) * 60 / $length" | bc -l
}
# The decoder's threads as Vantle sets them for a 1080p clip: a budget of 80 MB of
# pictures (three a thread), at most four, at most the machine's cores.
vantle_threads=$(( (80 << 20) / (1920 * 1080 * 3 / 2 * 3) ))
(( vantle_threads > 4 )) && vantle_threads=4
(( vantle_threads > $(nproc) )) && vantle_threads=$(nproc)

configs=("vantle full" "vantle full --sharp-pictures off" "vantle frame"
         "vantle frame --sharp-pictures off" "mpv --fs --vo=x11")
if [[ -n ${ONLY:-} ]]; then
    kept=()
    for c in "${configs[@]}"; do [[ $c =~ $ONLY ]] && kept+=("$c"); done
    configs=("${kept[@]}")
fi
declare -A cpu xcpu runs partial
for round in $(seq "$rounds"); do
    for c in "${configs[@]}"; do
        case $c in
        "vantle full"*) args=(env VANTLE_SAMPLEDISC="$work/no-disc" "$vantle" ${c#vantle full} --data "$work/full" -- /s) ;;
        "vantle frame"*) args=(env VANTLE_SAMPLEDISC="$work/no-disc" "$vantle" ${c#vantle frame} --data "$work/frame" -- /s) ;;
        mpv*) args=(mpv --fs --vo=x11 --ao=null --loop-file=inf --really-quiet "$clip") ;;
        esac
        shot=""
        [[ $round == 1 ]] && shot="$work/shot.png"
        sleep 3
        read -r c_cpu c_x < <(run "${args[@]}")
        if [[ -n $shot && $c == mpv* ]]; then
            sleep 1
            h=$(convert "$shot" -fuzz 8% -trim -format '%h' info: 2>/dev/null || echo 0)
            (( h * 2 < ${size#*x} )) && partial[$c]=$h
        fi
        printf '  round %d  %-34s cpu %6.2f + X %6.2f s/min\n' "$round" "$c" "$c_cpu" "$c_x" >&2
        cpu[$c]=$(echo "${cpu[$c]:-0} + $c_cpu" | bc -l)
        xcpu[$c]=$(echo "${xcpu[$c]:-0} + $c_x" | bc -l)
        runs[$c]=$(( ${runs[$c]:-0} + 1 ))
    done
done

echo "== $size, $rounds rounds of $seconds s, cores $cores, $(basename "$clip"): CPU s a minute (process + X server)"
printf '%-34s %8s %8s %8s\n' player process X total
declare -A total
for c in "${configs[@]}"; do
    p=$(echo "${cpu[$c]} / ${runs[$c]}" | bc -l)
    x=$(echo "${xcpu[$c]} / ${runs[$c]}" | bc -l)
    total[$c]=$(echo "$p + $x" | bc -l)
    note=""
    [[ -n ${partial[$c]:-} ]] && note="  picture only ${partial[$c]} px high: not full screen"
    printf '%-34s %8.2f %8.2f %8.2f%s\n' "$c" "$p" "$x" "${total[$c]}" "$note"
done
d1=$(decode 1)
dauto=$(decode 0)
dv=$(decode "$vantle_threads")
printf '%-34s %8.2f\n' "decoding alone, 1 thread" "$d1" "decoding alone, automatic threads" "$dauto" \
    "decoding alone, $vantle_threads threads (Vantle's)" "$dv"
printf 'sharp full screen / mpv --vo=x11:     %.2f (goal <= 0.8)\n' \
    "$(echo "${total[vantle full]} / ${total[mpv --fs --vo=x11]}" | bc -l)"
printf 'sharp full screen / doubled:          %.2f\n' \
    "$(echo "${total[vantle full]} / ${total[vantle full --sharp-pictures off]}" | bc -l)"
printf 'frame / decoding with its threads:    %.2f (goal <= 1.3)\n' \
    "$(echo "${total[vantle frame]} / $dv" | bc -l)"
printf 'frame / doubled frame:                %.2f\n' \
    "$(echo "${total[vantle frame]} / ${total[vantle frame --sharp-pictures off]}" | bc -l)"
