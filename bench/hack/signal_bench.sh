#!/usr/bin/env bash
# How long SIGTERM takes to end each mode, on a virtual X server: the editor during its
# start-up picture and after it, the saver with and without a password, and a hack on
# the root window. Ten runs each; prints the fastest, the median and the slowest time
# from the signal to the process's end (the goal: within 200 ms), next to the same
# measurement of sleep(1), which ends at once.
#
#   bench/hack/signal_bench.sh [BUILD_DIR]      (default: build)
#
# Needs BUILD_DIR/app/vantle, Xvfb.
set -euo pipefail

build=${1:-build}
vantle=$(realpath "$build/app/vantle")
work=$(mktemp -d)
xpid=
trap '[ -n "$xpid" ] && kill "$xpid"; rm -rf "$work"' EXIT
ms_now() { echo $(( $(date +%s%N) / 1000000 )); }

mkfifo "$work/fd"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3> "$work/fd" > /dev/null 2>&1 &
xpid=$!
read -r n < "$work/fd"
export DISPLAY=":$n"

data="$work/data"
"$vantle" --headless --data "$data" -- /s > /dev/null 2>&1 || true # installs
protect() {
  printf '\r\n[Screen Saver.Vantle]\r\nPWProtected=%s\r\n[ScreenSaver]\r\nPassword=%s\r\n' \
    "$1" "$2" >> "$data/c/WINDOWS/CONTROL.INI"
}

run_mode() { # run_mode NAME WAIT ARGS...
  local name=$1 wait=$2 times=() pid t0
  shift 2
  for i in 1 2 3 4 5 6 7 8 9 10; do
    if [ "$1" = baseline ]; then sleep 30 & else "$vantle" --data "$data" "$@" > /dev/null 2>&1 & fi
    pid=$!
    sleep "$wait"
    t0=$(ms_now)
    kill -TERM "$pid"
    wait "$pid" || true
    times+=($(( $(ms_now) - t0 )))
  done
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  printf '  %-32s fastest %4d ms   median %4d ms   slowest %4d ms\n' "$name" \
    "${sorted[0]}" "${sorted[5]}" "${sorted[9]}"
}

echo "== SIGTERM to the end of the process, 10 runs each"
run_mode "baseline: sleep(1)" 0.2 baseline
run_mode "editor, start-up picture" 1.5 --windowed -- /c
run_mode "editor" 6.5 --windowed -- /c
run_mode "saver" 2.5 -- /s
run_mode "hack (root window)" 2.5 --root
protect 1 '$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$aGFzaGhhc2hoYXNoaGFzaA'
run_mode "saver with a password" 2.5 -- /s
