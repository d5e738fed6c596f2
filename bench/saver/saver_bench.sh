#!/usr/bin/env bash
# The saver's cost: CPU seconds and peak memory of the default installation (the sample
# clips on the theatre backdrop) playing for 60 s of wall-clock time, next to FFmpeg
# decoding the same clips at their own rate (ffmpeg -re); then an hour of clips on the
# virtual clock, whose peak memory at 5 and at 60 minutes shows whether it stays flat.
#
#   bench/saver/saver_bench.sh [BUILD_DIR]      (default: build)
#
# Needs the vantle program and the sample disc built in BUILD_DIR, ffmpeg and GNU time.
set -euo pipefail

build=${1:-build}
vantle=$(realpath "$build/app/vantle")
clips=$(realpath "$build/sampledisc/CLIPS")
[[ -x $vantle && -d $clips ]] || { echo "build vantle and sampledisc_clips in $build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure CMD...: "cpu_seconds peak_rss_kb wall_seconds" of the command.
source "$(dirname "$0")/../measure.sh"

# A fresh default installation, and a script that lets `ms` pass, then moves the mouse.
saver_run() {
    local ms=$1 data="$work/data-$1-$RANDOM" flags=$2
    printf 'wait %d\nmove 5 5\nwait 100\n' "$ms" > "$work/events"
    env -u VANTLE_SAMPLEDISC "$vantle" --headless $flags --data "$data" \
        --events "$work/events" -- /s
}
export -f saver_run
export vantle work

echo "== 60 s of the default saver on the wall clock (headless, --realtime)"
read -r cpu rss wall < <(measure bash -c 'saver_run 60000 --realtime')
printf '  vantle          cpu %6.2f s   peak rss %7d KB   wall %6.1f s\n' "$cpu" "$rss" "$wall"

# The same clips decoded at their own rate for the same 60 s, one after another.
cat > "$work/decode.sh" <<SH
end=\$((SECONDS + 60))
while (( SECONDS < end )); do
  for f in "$clips"/*.AVI "$clips"/*.MPG; do
    (( SECONDS < end )) || break
    timeout \$((end - SECONDS + 1)) ffmpeg -nostdin -loglevel error -re -i "\$f" -f null - || true
  done
done
SH
read -r cpu rss wall < <(measure bash "$work/decode.sh")
printf '  ffmpeg -re      cpu %6.2f s   peak rss %7d KB   wall %6.1f s\n' "$cpu" "$rss" "$wall"

echo "== Clips on the virtual clock (headless): peak memory stays flat"
for minutes in 5 60; do
    read -r cpu rss wall < <(measure bash -c "saver_run $((minutes * 60000)) ''")
    printf '  %2d min of clips  cpu %7.2f s   peak rss %7d KB   wall %6.1f s\n' "$minutes" "$cpu" \
        "$rss" "$wall"
done
