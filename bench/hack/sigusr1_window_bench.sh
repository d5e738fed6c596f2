#!/usr/bin/env bash
# How long a starting hack can be ended by SIGUSR1 ("next clip"), whose default action
# ends a process: from the exec until SIGUSR1 is ignored or caught, polled in
# /proc/PID/status by sigusr1_window_probe.c. The installed hack (the launcher in the hack
# folder) against the program started directly, as the daemon ran it through the old
# link; RUNS alternating runs each (default 20), headless, on a data folder installed
# beforehand. Prints the median and the range of each in ms; then the launcher's whole
# cost: 2,000 runs of `true` through a copy of it against `true` alone.
#
#   bench/hack/sigusr1_window_bench.sh [BUILD_DIR]      (default: build; RUNS=N)
#
# Needs a built BUILD_DIR (it is installed into a temporary folder) and cc.
set -euo pipefail

build=$(realpath "${1:-build}")
runs=${RUNS:-20}
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 -o "$work/sigusr1_window_probe" "$here/sigusr1_window_probe.c"
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr > /dev/null
program="$work/stage/usr/bin/vantle"
hack="$work/stage/usr/libexec/xscreensaver/vantle"
data="$work/data"
printf 'wait 60000\n' > "$work/events.txt"
"$program" --headless --data "$data" -- /s > /dev/null 2>&1 || true # installs

declare -A window how
for _ in $(seq "$runs"); do
  for mode in program hack; do
    read -r execed at seen < <("$work/sigusr1_window_probe" "${!mode}" --headless --realtime \
      --data "$data" --events "$work/events.txt" --root)
    window[$mode]+="$(( at - execed )) "
    how[$mode]=$seen
  done
done
report() { # report NAME MODE
  local sorted
  mapfile -t sorted < <(printf '%s\n' ${window[$2]} | sort -n)
  awk -v name="$1" -v how="${how[$2]}" -v lo="${sorted[0]}" -v hi="${sorted[-1]}" \
    -v mid="${sorted[$(( ${#sorted[@]} / 2 ))]}" \
    'BEGIN { printf "  %-44s median %8.3f ms   range %.3f-%.3f ms (then %s)\n",
             name, mid / 1000, lo / 1000, hi / 1000, how }'
}
echo "== exec to SIGUSR1 no longer fatal, $runs runs each"
report "the program itself (the hack as a link)" program
report "the installed hack (the launcher)" hack

mkdir -p "$work/moved/libexec/xscreensaver" "$work/moved/bin"
cp "$hack" "$work/moved/libexec/xscreensaver/vantle"
cp "$(type -P true)" "$work/moved/bin/vantle"
alone=$("$work/sigusr1_window_probe" --runs 2000 "$work/moved/bin/vantle")
through=$("$work/sigusr1_window_probe" --runs 2000 "$work/moved/libexec/xscreensaver/vantle")
echo "== fork, exec, exit and wait of true, 2000 runs"
awk -v a="$alone" -v t="$through" \
  'BEGIN { printf "  alone %.3f ms a run, through the launcher %.3f ms\n", a / 1000, t / 1000 }'
