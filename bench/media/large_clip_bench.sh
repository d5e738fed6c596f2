#!/usr/bin/env bash
# The cost of a large clip: CPU seconds and peak memory of the saver and of the
# Previewer playing a 3840 x 2160 clip shown at 320 x 240, on the wall clock, next to
# FFmpeg decoding the same clip and scaling it to 320 x 240 (as fast as it can, and at
# the clip's own rate).
#
#   bench/media/large_clip_bench.sh [BUILD_DIR] [SECONDS]   (defaults: build, 10)
#
# The clip (H.264, 30 frames a second, a moving test picture) is made with the ffmpeg
# program. Needs BUILD_DIR/app/vantle, ffmpeg with libx264, bc and GNU time.
set -euo pipefail

build=${1:-build}
seconds=${2:-10}
vantle=$(realpath "$build/app/vantle")
[[ -x $vantle ]] || { echo "build vantle in $build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure CMD...: "cpu_seconds peak_rss_kb wall_seconds" of the command.
source "$(dirname "$0")/../measure.sh"

report() {
    printf '  %-34s cpu %6.2f s   peak rss %7d KB   wall %6.1f s\n' "$1" "$2" "$3" "$4"
}

clip=$work/BIG.MP4
ffmpeg -nostdin -loglevel error -f lavfi -i "testsrc2=s=3840x2160:r=30" -t "$seconds" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p "$clip"
echo "== a ${seconds} s clip of 3840 x 2160 at 30 frames a second, shown at 320 x 240"

# A fresh installation without the sample clips, whose library is the one large clip.
data=$work/data
VANTLE_SAMPLEDISC=$work/no-disc "$vantle" --headless --data "$data" --events /dev/null -- /s \
    >/dev/null 2>&1 || true
cp "$clip" "$data/c/VANTLE/MOVIES/BIG.MP4"
ms=$((seconds * 1000 + 1500))

# The saver: the clip in the theatre's 320 x 240 frame, one play.
printf 'wait %d\nmove 5 5\nwait 100\n' "$ms" > "$work/saver.events"
read -r cpu rss wall < <(measure "$vantle" --headless --realtime --data "$data" \
    --events "$work/saver.events" -- /s)
report "vantle saver" "$cpu" "$rss" "$wall"

# The Previewer: the editor's start-up picture, then View on the selected library clip.
printf 'wait 9000\nclick 367 398\nwait %d\nkey ESCAPE\nwait 500\n' "$ms" > "$work/preview.events"
read -r cpu rss wall < <(measure "$vantle" --headless --realtime --data "$data" \
    --events "$work/preview.events" -- /c)
report "vantle Previewer (with 9 s idle)" "$cpu" "$rss" "$wall"

read -r cpu rss wall < <(measure ffmpeg -nostdin -loglevel error -i "$clip" \
    -vf scale=320:240 -f null -)
report "ffmpeg -vf scale=320:240" "$cpu" "$rss" "$wall"
read -r cpu rss wall < <(measure ffmpeg -nostdin -loglevel error -re -i "$clip" \
    -vf scale=320:240 -f null -)
report "ffmpeg -re -vf scale=320:240" "$cpu" "$rss" "$wall"
