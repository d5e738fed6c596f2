#!/usr/bin/env bash
# Sets up the machine, builds Vantle and starts the saver ("/s") on the default virtual
# drive (~/.local/share/vantle, installed with the sample clips on first run).
# With a display it runs full screen; move the mouse or press a key to end it.
# Without one it runs headless for 20 seconds of virtual time and writes a screenshot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTLE_TESTS=OFF -DVANTLE_BENCH=OFF
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/vantle "$@" -- /s
fi
echo "No display here: running headless for 20 s of virtual time."
script=$(mktemp)
printf 'wait 20000\n' > "$script"
status=0
build/app/vantle --headless --events "$script" --screenshot vantle-saver.png "$@" -- /s || status=$?
rm -f "$script"
echo "Screenshot of the saver: $root/vantle-saver.png"
# Status 3 means the script ran out while the saver still played, which is expected here.
[ "$status" -eq 0 ] || [ "$status" -eq 3 ]
