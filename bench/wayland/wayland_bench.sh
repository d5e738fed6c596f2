#!/usr/bin/env bash
# The saver on a Wayland desktop, natively (layer surfaces, shared-memory buffers) and
# through XWayland (--x11, SDL's framebuffer over the X server): the same headless sway
# output at 1920 x 1080 (pixman renderer, XWayland started with it), the sample clips in
# the library's order. Each path runs ROUNDS times for SECONDS, alternating. For each it
# prints the CPU seconds a minute of the program, of the compositor meanwhile (sway, and
# Xwayland, which only the X path uses but which runs either way), their total and the
# program's peak resident memory.
#
#   bench/wayland/wayland_bench.sh [BUILD_DIR] [SECONDS] [ROUNDS]   (build 60 3; as root)
#
# Environment: CORES (taskset list for the compositor and the program; default 0-3),
# SIZE (default 1920x1080). Needs sway, Xwayland, GNU time and bc; runs the session as the
# unprivileged user the Wayland tests use (vantle-wayland), created if need be.
set -euo pipefail

build=$(realpath "${1:-build}")
seconds=${2:-60}
rounds=${3:-3}
cores=${CORES:-0-3}
size=${SIZE:-1920x1080}
user=vantle-wayland
vantle="$build/app/vantle"
[[ -x $vantle && -d $build/sampledisc/CLIPS ]] || { echo "build vantle and sampledisc_clips in $build first" >&2; exit 1; }
[[ $(id -u) -eq 0 ]] || { echo "run as root (the session runs as $user)" >&2; exit 1; }
id "$user" >/dev/null 2>&1 || useradd -m -s /bin/bash "$user"
work=$(mktemp -d /tmp/vantle-wayland-bench.XXXXXX)
chmod 755 "$work"
chown "$user" "$work"
sway_pid=""
cleanup() {
    [[ -n $sway_pid ]] && kill "$sway_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

run_dir="$work/run"
mkdir -m 700 "$run_dir"
chown "$user" "$run_dir"
cat > "$work/sway.conf" <<CONF
xwayland force
output HEADLESS-1 resolution $size
exec sh -c 'echo \$DISPLAY > $work/display'
CONF
as_user=(setpriv --reuid="$user" --regid="$user" --init-groups
         env -i PATH=/usr/bin:/bin HOME="$(getent passwd "$user" | cut -d: -f6)" XDG_RUNTIME_DIR="$run_dir")
"${as_user[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 WLR_LIBINPUT_NO_DEVICES=1 \
    taskset -c "$cores" sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway_pid=$!
# XWayland is started detached from sway: the user's newest one, once sway says its display.
for _ in $(seq 100); do [[ -s $work/display ]] && pgrep -u "$user" -x Xwayland >/dev/null && break; sleep 0.1; done
xwayland_pid=$(pgrep -n -u "$user" -x Xwayland || true)
[[ -n $xwayland_pid && -s $work/display ]] || { echo "sway or its XWayland did not start" >&2; tail "$work/sway.log" >&2; exit 1; }
x_display=$(cat "$work/display")
session=("${as_user[@]}" WAYLAND_DISPLAY=wayland-1)

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# A fresh installation with the sample disc beside the program; the clips in order.
data="$work/data"
printf 'wait 10\n' > "$work/events"
"${session[@]}" "$vantle" --headless --data "$data" --events "$work/events" -- /s >/dev/null 2>&1 || true
sed -i "s/^\[Screen Saver.Vantle\]\r\?\$/&\nRandom=0\r/" "$data/c/WINDOWS/CONTROL.INI"
grep -q '^Random=0' "$data/c/WINDOWS/CONTROL.INI" || { echo "cannot set the saver's settings" >&2; exit 1; }

# One run of $seconds; prints "program compositor peak_rss_kb" (CPU seconds a minute).
run() {
    local s0 s1 x0 x1
    s0=$(ticks "$sway_pid"); x0=$(ticks "$xwayland_pid")
    /usr/bin/time -f '%U %S %M %e' -o "$work/time" \
        timeout -s TERM -k 5 "$seconds" "${session[@]}" "$@" taskset -c "$cores" "$vantle" \
        --data "$data" "${path_args[@]}" /s >/dev/null 2>&1 || true
    s1=$(ticks "$sway_pid"); x1=$(ticks "$xwayland_pid")
    read -r u sys rss wall < <(tail -n 1 "$work/time")
    echo "$(echo "($u + $sys) * 60 / $wall" | bc -l) $(echo "($s1 - $s0 + $x1 - $x0) / $hz * 60 / $wall" | bc -l) $rss"
}

declare -A prog comp peak
names=(native xwayland)
for name in "${names[@]}"; do prog[$name]=0; comp[$name]=0; peak[$name]=0; done
for round in $(seq "$rounds"); do
    for name in "${names[@]}"; do
        if [[ $name == native ]]; then
            path_args=(); read -r p c m < <(run)
        else
            path_args=(--x11); read -r p c m < <(run DISPLAY="$x_display")
        fi
        prog[$name]=$(echo "${prog[$name]} + $p" | bc -l)
        comp[$name]=$(echo "${comp[$name]} + $c" | bc -l)
        (( m > ${peak[$name]} )) && peak[$name]=$m
        printf 'round %d %-9s program %6.2f compositor %6.2f\n' "$round" "$name" "$p" "$c" >&2
    done
done
printf '| path | program | compositor + XWayland | total | peak MB |\n| --- | ---: | ---: | ---: | ---: |\n'
for name in "${names[@]}"; do
    p=$(echo "${prog[$name]} / $rounds" | bc -l); c=$(echo "${comp[$name]} / $rounds" | bc -l)
    printf '| %s | %.2f | %.2f | %.2f | %.1f |\n' "$name" "$p" "$c" "$(echo "$p + $c" | bc -l)" \
        "$(echo "${peak[$name]} / 1024" | bc -l)"
done
n=$(echo "${prog[native]} + ${comp[native]}" | bc -l); x=$(echo "${prog[xwayland]} + ${comp[xwayland]}" | bc -l)
printf 'native / XWayland, total: %.3f\n' "$(echo "$n / $x" | bc -l)"
