#!/usr/bin/env bash
# Sets up the machine, builds Vantle and runs every test: the normal build (with the
# display tests under a virtual X server), the desktop tests (the real screen-saver
# daemon and locker), the Wayland tests (a headless compositor), the ASan/UBSan build, a
# short fuzz run, and the Debian package (built without its tests, checked by lintian,
# installed with apt, run, removed).
#
# Each stage is one block below. A stage fails the run when it fails, and also when it
# ran no test at all: a build folder configured earlier by other means (run.sh turns the
# tests off) must never pass for a tested one, so every option a stage relies on is given.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

# ran STAGE COUNT: the stage's tally, or the end of the run when it ran nothing.
total=0
ran() {
  if ! [ "${2:-0}" -gt 0 ] 2>/dev/null; then
    echo "FAIL: $1 ran no test" >&2
    exit 1
  fi
  echo "-- $1: $2 passed"
  total=$((total + $2))
}
# The count of ctest's closing line ("100% tests passed, 0 tests failed out of N").
ctest_passed() { sed -n 's/.* tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$1" | tail -n 1; }
tests_on=(-DVANTLE_TESTS=ON -DVANTLE_FUZZ=OFF)

bash scripts/setup.sh

echo "== the program's folders include only downwards"
bash scripts/check-layers.sh

echo "== build (warnings are errors)"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTLE_WERROR=ON \
  -DVANTLE_SANITIZE=OFF -DVANTLE_BENCH=ON "${tests_on[@]}"

echo "== tests, with a virtual display for the SDL tests"
xvfb-run -a -s "-screen 0 1024x768x24" \
  ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600 --no-tests=error |
  tee build/ctest.log
ran "tests" "$(ctest_passed build/ctest.log)"

echo "== the desktop: XScreenSaver, xsecurelock, D-Bus, a window manager, signals (Xvfb)"
bash scripts/desktop-tests.sh build | tee build/desktop-tests.log
ran "desktop tests" "$(grep -c '^ok: ' build/desktop-tests.log)"

echo "== Wayland: the native saver and background under a headless sway, no X server"
bash scripts/wayland-tests.sh build | tee build/wayland-tests.log
ran "Wayland tests" "$(grep -c '^ok: ' build/wayland-tests.log)"

echo "== build with AddressSanitizer and UndefinedBehaviorSanitizer"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DVANTLE_WERROR=OFF \
  -DVANTLE_SANITIZE=ON -DVANTLE_BENCH=OFF "${tests_on[@]}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900 -LE display \
  --no-tests=error | tee build-asan/ctest.log
ran "sanitized tests" "$(ctest_passed build-asan/ctest.log)"

echo "== fuzz targets, a short run each"
bash scripts/fuzz.sh 20 | tee build/fuzz.log
ran "fuzz targets" "$(sed -n 's/^fuzz targets run: //p' build/fuzz.log)"

echo "== the Debian package: built, lintian, installed with apt, the hack run, removed"
bash scripts/package-test.sh build-deb | tee build/package-test.log
ran "package checks" "$(grep -c '^ok: ' build/package-test.log)"

echo "tests: $total passed, 0 failed"
