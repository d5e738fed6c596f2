#!/usr/bin/env bash
# The cost of getting clips onto a real display: Vantle's standalone saver (its own
# choice of renderer, then each renderer forced, OpenGL also scaling the clips itself,
# and hack mode when the program has it)
# against mpv and ffplay playing the same sample clips full screen, on an X server of
# its own at 1920 x 1080. Each configuration runs ROUNDS times for SECONDS, the
# configurations alternating within a round. For each it prints the CPU seconds a minute
# of the program plus what the X server spent meanwhile, and the peak resident memory.
#
#   bench/display/display_bench.sh [BUILD_DIR] [SECONDS] [ROUNDS]   (build 60 3)
#
# A peer whose picture, captured half way through its first round, does not fill the
# display's height is marked and left out of the ratios.
#
# Environment: CORES (taskset list for every process, the X server too; default 0-3),
# SIZE (default 1920x1080), FULLSCREEN (1: Vantle plays every clip full screen), ONLY (a
# regular expression: run only the configurations it matches, e.g. ONLY=vantle). Needs
# Xvfb, GNU time, bc, ImageMagick, mpv and ffplay (missing peers are left out).
set -euo pipefail

build=${1:-build}
seconds=${2:-60}
rounds=${3:-3}
cores=${CORES:-0-3}
size=${SIZE:-1920x1080}
vantle=$(realpath "$build/app/vantle")
clips=$(realpath "$build/sampledisc/CLIPS")
[[ -x $vantle && -d $clips ]] || { echo "build vantle and sampledisc_clips in $build first" >&2; exit 1; }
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

# CPU ticks (user + system) a process has used so far.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# A fresh installation with the sample disc beside the program; the saver's own data.
data="$work/data"
printf 'wait 10\n' > "$work/events"
env -u VANTLE_SAMPLEDISC "$vantle" --headless --data "$data" --events "$work/events" -- /s \
    >/dev/null 2>&1 || true
# The clips in the order of the library, as the peers play them: a random order would
# give every run another mix of clip sizes. FULLSCREEN=1: the saver shows every clip over
# the whole screen (its FullScreen setting), the case where the picture is scaled most.
settings="Random=0"
[[ ${FULLSCREEN:-0} == 1 ]] && settings+="\r\nFullScreen=1"
sed -i "s/^\[Screen Saver.Vantle\]\r\?\$/&\n$settings\r/" "$data/c/WINDOWS/CONTROL.INI" # CR LF lines
grep -q '^Random=0' "$data/c/WINDOWS/CONTROL.INI" || { echo "cannot set the saver's settings" >&2; exit 1; }
mapfile -t files < <(ls "$clips"/*.AVI "$clips"/*.MPG)

# Runs one configuration for $seconds; prints "cpu_per_minute x_per_minute peak_rss_kb".
# With $shot set, the screen is also captured half way through, into that file.
run() {
    local x0 x1
    [[ -n ${shot:-} ]] && (sleep $((seconds / 2)); import -window root "png:$shot" 2>/dev/null) &
    x0=$(ticks "$xpid")
    /usr/bin/time -f '%U %S %M %e' -o "$work/time" \
        timeout -s TERM -k 5 "$seconds" taskset -c "$cores" "$@" >/dev/null 2>&1 || true
    x1=$(ticks "$xpid")
    read -r user sys rss wall < <(tail -n 1 "$work/time")
    echo "$(echo "($user + $sys) * 60 / $wall" | bc -l) $(echo "($x1 - $x0) / $hz * 60 / $wall" | bc -l) $rss"
}

ffplay_loop() {
    while :; do
        for f in "${files[@]}"; do ffplay -loglevel error -fs -an -autoexit "$f"; done
    done
}
export -f ffplay_loop
export files_list="${files[*]}"

configs=("vantle" "vantle --renderer framebuffer" "vantle --renderer software"
         "vantle --renderer opengl" "vantle --renderer opengl --gpu-pictures on")
"$vantle" --help 2>&1 | grep -q -- '-root' && configs+=("vantle hack -root")
command -v mpv >/dev/null && configs+=("mpv" "mpv --vo=x11" "mpv --vo=gpu --gpu-sw")
command -v ffplay >/dev/null && configs+=("ffplay")
if [[ -n ${ONLY:-} ]]; then
    kept=()
    for c in "${configs[@]}"; do [[ $c =~ $ONLY ]] && kept+=("$c"); done
    configs=("${kept[@]}")
fi

declare -A cpu xcpu rss_max runs partial
for round in $(seq "$rounds"); do
    for c in "${configs[@]}"; do
        case $c in
        vantle) args=(env -u VANTLE_SAMPLEDISC "$vantle" --data "$data" -- /s) ;;
        "vantle --renderer opengl --gpu-pictures on")
            args=(env -u VANTLE_SAMPLEDISC "$vantle" --renderer opengl --gpu-pictures on --data "$data" -- /s) ;;
        "vantle --renderer "*) args=(env -u VANTLE_SAMPLEDISC "$vantle" --renderer "${c##* }" --data "$data" -- /s) ;;
        "vantle hack -root") args=(env -u VANTLE_SAMPLEDISC "$vantle" -root --data "$data") ;;
        mpv) args=(mpv --fs --loop-playlist --ao=null --really-quiet "${files[@]}") ;;
        "mpv --vo=x11") args=(mpv --fs --loop-playlist --ao=null --vo=x11 --really-quiet "${files[@]}") ;;
        "mpv --vo=gpu --gpu-sw") args=(mpv --fs --loop-playlist --ao=null --vo=gpu --gpu-sw --really-quiet "${files[@]}") ;;
        ffplay) args=(bash -c 'files=($files_list); ffplay_loop') ;;
        esac
        shot=""
        [[ $round == 1 && $c != vantle* ]] && shot="$work/shot.png"
        sleep 3 # what the last one left behind (the X server freeing its windows) settles
        read -r c_cpu c_x c_rss < <(run "${args[@]}")
        if [[ -n $shot ]]; then
            # A player whose picture does not fill the display's height is not showing
            # the clips full screen (on Xvfb, mpv's default picks XVideo, which does
            # not scale): its figure is not comparable and is left out of the ratios.
            sleep 1
            h=$(convert "$shot" -fuzz 8% -trim -format '%h' info: 2>/dev/null || echo 0)
            (( h * 2 < ${size#*x} )) && partial[$c]=$h
        fi
        printf '  round %d  %-30s cpu %6.2f + X %6.2f s/min   peak rss %7d KB\n' "$round" "$c" \
            "$c_cpu" "$c_x" "$c_rss" >&2
        cpu[$c]=$(echo "${cpu[$c]:-0} + $c_cpu" | bc -l)
        xcpu[$c]=$(echo "${xcpu[$c]:-0} + $c_x" | bc -l)
        (( c_rss > ${rss_max[$c]:-0} )) && rss_max[$c]=$c_rss
        runs[$c]=$(( ${runs[$c]:-0} + 1 ))
    done
done

echo "== $size, $rounds rounds of $seconds s, cores $cores: CPU s a minute (process + X server), peak RSS"
printf '%-30s %8s %8s %8s %10s\n' configuration process X total "peak MB"
best_peer="" best_mpv="" best_forced=""
declare -A total
for c in "${configs[@]}"; do
    p=$(echo "${cpu[$c]} / ${runs[$c]}" | bc -l)
    x=$(echo "${xcpu[$c]} / ${runs[$c]}" | bc -l)
    t=$(echo "$p + $x" | bc -l)
    total[$c]=$t
    note=""
    [[ -n ${partial[$c]:-} ]] && note="  picture only ${partial[$c]} px high: not full screen, left out"
    printf '%-30s %8.2f %8.2f %8.2f %10.1f%s\n' "$c" "$p" "$x" "$t" \
        "$(echo "${rss_max[$c]} / 1024" | bc -l)" "$note"
    [[ -n ${partial[$c]:-} ]] && continue
    case $c in
    mpv*) [[ -z $best_mpv ]] || (( $(echo "$t < ${total[$best_mpv]}" | bc) )) && best_mpv=$c ;;
    esac
    case $c in
    mpv* | ffplay) [[ -z $best_peer ]] || (( $(echo "$t < ${total[$best_peer]}" | bc) )) && best_peer=$c ;;
    "vantle --renderer "*) [[ -z $best_forced ]] || (( $(echo "$t < ${total[$best_forced]}" | bc) )) && best_forced=$c ;;
    esac
done
[[ -n ${total[vantle]:-} ]] || exit 0 # the default was left out: no ratios to print
ratio() { printf '%.3f' "$(echo "${total[vantle]} / $1" | bc -l)"; }
[[ -n $best_peer ]] && echo "vantle / best peer ($best_peer): $(ratio "${total[$best_peer]}")"
[[ -n $best_mpv ]] && echo "vantle / cheapest mpv ($best_mpv): $(ratio "${total[$best_mpv]}") (goal <= 0.25)"
[[ -n $best_forced ]] && echo "vantle / best forced renderer ($best_forced): $(ratio "${total[$best_forced]}") (goal <= 1.1)"
