#!/usr/bin/env bash
# The editor's cost against the size of the clip library: start-up, a page turn and a
# drag of a clip onto the reel, with 10, 1,000 and 10,000 clips (each with its picture)
# in the movie folder, and a profile read (from kernel_bench).
#
#   bench/editor/editor_bench.sh [BUILD_DIR] [VANTLE]   (default: build, BUILD_DIR/app/vantle)
#   TURNS=N   page turns and drags per run (default 1000; fewer for a slow build)
#   LIBRARY=videos   the clips in the user's video folder instead (long camera-style names,
#             100 to a subfolder), as the first run finds it in ~/Videos
#
# Each figure is the wall time of headless runs on the virtual clock (the waits cost
# nothing, so the time is the program's work): start-up is a run that ends when the
# editor is up; a page turn and a drag are the extra time of a run doing TURNS of them
# (turns to new pages: at most one to each page), divided by their number. Best of three runs each. Needs ffmpeg and bc.
set -euo pipefail

build=${1:-build}
vantle=$(realpath "${2:-$build/app/vantle}")
[[ -x $vantle ]] || { echo "build vantle in $build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VANTLE_SAMPLEDISC="$work/no-disc"

ffmpeg -nostdin -loglevel error -f lavfi -i color=red:s=160x120:r=10:d=1 -c:v mjpeg \
    "$work/clip.avi"
ffmpeg -nostdin -loglevel error -f lavfi -i color=blue:s=112x75 -frames:v 1 -pix_fmt bgr24 \
    "$work/pic.bmp"

turns=${TURNS:-1000}
# The editor is up at 5000 ms of virtual time.
startup_script() { printf 'wait 5300\n'; }
# Page turns back and forth between two pages (their pictures loaded once), and page
# turns to pages not shown before, each loading its 8 pictures (libraries of more than
# two pages; at most one turn to each page).
new_pages() { local pages=$((($1 + 7) / 8)); echo $((pages - 1 < turns ? pages - 1 : turns)); }
seen_script() {
    startup_script
    for ((i = 0; i < turns / 2; ++i)); do printf 'key NEXT\nwait 50\nkey PRIOR\nwait 50\n'; done
}
new_script() {
    startup_script
    for ((i = 0; i < $(new_pages "$1"); ++i)); do printf 'key NEXT\nwait 50\n'; done
}
drag_script() {
    startup_script
    # From the library's first picture onto the reel.
    for ((i = 0; i < turns; ++i)); do
        printf 'down 103 117\nwait 20\nmove 150 200\nwait 20\nmove 312 300\nwait 20\nup 312 300\nwait 50\n'
    done
}

# Best wall time (seconds) of three runs of the editor with the script on the data folder.
best_of_three() {
    local data=$1 script=$2 best=
    for _ in 1 2 3; do
        rm -f "$data/c/WINDOWS/MOVIE.LST"
        local start=$EPOCHREALTIME
        "$vantle" --headless --data "$data" --events "$script" -- /c >/dev/null 2>&1 || true
        local t
        t=$(echo "$EPOCHREALTIME - $start" | bc)
        if [[ -z $best ]] || (($(echo "$t < $best" | bc))); then best=$t; fi
    done
    echo "$best"
}

startup_script > "$work/startup.txt"
drag_script > "$work/drags.txt"
seen_script > "$work/seen.txt"

printf '%8s  %12s  %16s  %16s  %10s\n' clips 'start-up ms' 'turn, seen ms' 'turn, new ms' 'drag ms'
for n in 10 1000 10000; do
    data="$work/data-$n"
    printf 'wait 0\n' > "$work/install.txt"
    if [[ ${LIBRARY:-} == videos ]]; then
        export HOME="$work/home-$n" XDG_CONFIG_HOME="$work/home-$n/.config"
        for ((i = 0; i < n; ++i)); do
            folder="$HOME/Videos/Trip $((i / 100))"
            mkdir -p "$folder"
            name=$(printf 'VID_20230101_%06d' "$i")
            ln "$work/clip.avi" "$folder/$name.avi"
            ln "$work/pic.bmp" "$folder/$name.bmp"
        done
        find "$HOME/Videos" -type d -exec touch -d '-1 minute' {} +
    fi
    "$vantle" --headless --data "$data" --events "$work/install.txt" -- /s >/dev/null 2>&1 || true
    movies="$data/c/VANTLE/MOVIES"
    if [[ ${LIBRARY:-} != videos ]]; then
        for ((i = 0; i < n; ++i)); do
            name=$(printf 'CLIP%04d' "$i")
            ln "$work/clip.avi" "$movies/$name.AVI"
            ln "$work/pic.bmp" "$movies/$name.BMP"
        done
    fi
    # A library folder as users have it: not changed in the last seconds.
    touch -d '-1 minute' "$movies"
    start=$(best_of_three "$data" "$work/startup.txt")
    seen=$(best_of_three "$data" "$work/seen.txt")
    drag=$(best_of_three "$data" "$work/drags.txt")
    fresh=-
    if ((n > 16)); then
        new_script "$n" > "$work/new.txt"
        fresh=$(best_of_three "$data" "$work/new.txt")
        fresh=$(printf '%.3f' "$(echo "($fresh - $start) * 1000 / $(new_pages "$n")" | bc -l)")
    fi
    printf '%8d  %12.1f  %16.3f  %16s  %10.3f\n' "$n" "$(echo "$start * 1000" | bc)" \
        "$(echo "($seen - $start) * 1000 / $turns" | bc -l)" "$fresh" \
        "$(echo "($drag - $start) * 1000 / $turns" | bc -l)"
    rm -rf "$data"
done

if [[ -x $build/bench/kernel/kernel_bench ]]; then
    echo "profile read:"
    "$build/bench/kernel/kernel_bench" --benchmark_filter='GetPrivateProfile' 2>/dev/null |
        grep '^BM_'
fi
