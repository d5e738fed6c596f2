#!/usr/bin/env bash
# Paging through a library whose clips have no pictures yet: the pictures are made in
# the background, so turning pages must keep up with the keys as it does when every
# picture exists.
#
#   bench/media/picture_bench.sh [BUILD_DIR] [CLIPS]   (defaults: build, 1000)
#
# On the wall clock (--headless --realtime) the editor turns a page every 20 ms, 100
# times, through a library of CLIPS copies of a 1280 x 720 H.264 clip (made with the
# ffmpeg program); the run's wall time is the script's own 7.3 s plus whatever the page
# drawing falls behind. Printed: that wall time and CPU with the pictures missing, the
# pictures made meanwhile, and the same run with every picture present. Needs ffmpeg,
# bc and GNU time.
set -euo pipefail

build=${1:-build}
clips=${2:-1000}
vantle=$(realpath "$build/app/vantle")
[[ -x $vantle ]] || { echo "build vantle in $build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VANTLE_SAMPLEDISC="$work/no-disc"

ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=s=1280x720:r=30:d=6 -c:v libx264 \
    -preset veryfast -pix_fmt yuv420p "$work/clip.mp4"
data=$work/data
"$vantle" --headless --data "$data" --events /dev/null -- /s >/dev/null 2>&1 || true
movies=$data/c/VANTLE/MOVIES
for ((i = 0; i < clips; ++i)); do ln "$work/clip.mp4" "$movies/$(printf 'CLIP%04d' "$i").MP4"; done
touch -d '-1 minute' "$movies"

{
    printf 'wait 5300\n'
    for ((i = 0; i < 100; ++i)); do printf 'key NEXT\nwait 20\n'; done
} > "$work/pages.txt"

run() {
    /usr/bin/time -f '%U %S %e' -o "$work/time" "$vantle" --headless --realtime --data "$data" \
        --events "$work/pages.txt" -- /c >/dev/null 2>&1 || true
    read -r user sys wall < <(tail -n 1 "$work/time") # after "Command exited with..."
    printf '  %-28s wall %6.2f s (script 7.30 s)   cpu %6.2f s\n' "$1" "$wall" \
        "$(echo "$user + $sys" | bc)"
}

echo "== $clips clips of 1280 x 720, 100 page turns 20 ms apart"
run "pictures missing"
echo "  pictures made during the run: $(find "$movies" -name '*.bmp' | wc -l)"
made=$(find "$movies" -name '*.bmp' | head -n 1)
for f in "$movies"/*.MP4; do [[ -e ${f%.MP4}.bmp ]] || ln "$made" "${f%.MP4}.bmp"; done
run "every picture present"
