#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds,
# starting from the seeds in its folder: `fuzz.sh [SECONDS] [TARGET...]` (all targets
# when none is named). Each run prints its executions per second; a failing run prints
# the end of its log and the input that failed, and stops the script.
set -euo pipefail
seconds=${1:-20}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTLE_FUZZ=ON -DVANTLE_TESTS=OFF -DVANTLE_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz_all -j "$(nproc)"

# The targets' data folders live on a memory file system, so that a file replaced per
# input (write, sync, rename) costs no disk flush; removed when the script ends.
shm=/dev/shm
[ -w "$shm" ] || shm=${TMPDIR:-/tmp}
export VANTLE_FUZZ_DIR
VANTLE_FUZZ_DIR=$(mktemp -d "$shm/vantle-fuzz.XXXXXX")
trap 'rm -rf "$VANTLE_FUZZ_DIR"' EXIT

mkdir -p build-fuzz/logs build-fuzz/artifacts
ran=0
while read -r target dir; do
  [ -n "$target" ] || continue
  name=$(basename "$target")
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then
    continue
  fi
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  for s in "$dir/seeds" "$dir/corpus"; do [ -d "$s" ] && seeds+=("$s"); done
  # A folder's `options` file holds extra libFuzzer flags, one line.
  extra=()
  [ -f "$dir/options" ] && read -r -a extra <"$dir/options"
  log="build-fuzz/logs/$name.log"
  status=0
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/artifacts/$name-" "${extra[@]}" "$corpus" "${seeds[@]}" \
    >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "fuzz target $name failed ($status); log $log, inputs build-fuzz/artifacts/$name-*"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)
  echo "-- $name: ${seconds}s, $runs runs, $rate exec/s, $cov"
  ran=$((ran + 1))
done <build-fuzz/fuzz_targets.txt
echo "fuzz targets run: $ran"
