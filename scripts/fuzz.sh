#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds,
# starting from the seeds in its folder.
set -euo pipefail
seconds=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTLE_FUZZ=ON -DVANTLE_TESTS=OFF -DVANTLE_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz_all -j "$(nproc)"
ran=0
while read -r target dir; do
  [ -n "$target" ] || continue
  name=$(basename "$target")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  for s in "$dir/seeds" "$dir/corpus"; do [ -d "$s" ] && seeds+=("$s"); done
  echo "-- $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
    "$corpus" "${seeds[@]}" 2>&1 | tail -n 3
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || { echo "fuzz target $name failed ($status)"; exit 1; }
  ran=$((ran + 1))
done < build-fuzz/fuzz_targets.txt
echo "fuzz targets run: $ran"
