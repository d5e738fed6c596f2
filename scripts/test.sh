#!/usr/bin/env bash
# Sets up the machine, builds Vantle and runs every test: the normal build (with the
# display tests under a virtual X server), the desktop tests (the real screen-saver
# daemon and locker), the ASan/UBSan build, and a short fuzz run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

bash scripts/setup.sh

echo "== the program's folders include only downwards"
bash scripts/check-layers.sh

echo "== build (warnings are errors)"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTLE_WERROR=ON

echo "== tests, with a virtual display for the SDL tests"
xvfb-run -a -s "-screen 0 1024x768x24" \
  ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600 | tee build/ctest.log

echo "== the desktop: XScreenSaver, xsecurelock, D-Bus, a window manager, signals (Xvfb)"
bash scripts/desktop-tests.sh build
bash scripts/wayland-tests.sh build # Wayland: headless sway, no X server

echo "== build with AddressSanitizer and UndefinedBehaviorSanitizer"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DVANTLE_SANITIZE=ON -DVANTLE_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900 -LE display |
  tee build-asan/ctest.log

echo "== fuzz targets, a short run each"
bash scripts/fuzz.sh 20

# One closing line for both test runs (each stopped the script above had anything failed).
count() { sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$1" | tail -n 1; }
normal=$(count build/ctest.log)
sanitized=$(count build-asan/ctest.log)
echo "tests: $((normal + sanitized)) passed, 0 failed"
