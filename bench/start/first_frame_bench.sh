#!/usr/bin/env bash
# Exec to first frame: how long each player takes from just before exec until the middle
# row of a 1920 x 1080 Xvfb shows the first frame of the same solid-colour 1080p clip
# (first_frame_probe.c polls the row every 2 ms). Vantle as a hack (-window-id, -root),
# the standalone saver with and without a password, mpv --fs --vo=x11 and ffplay -fs;
# RUNS alternating rounds (default 10), each player once a round; prints the median and
# the range of each, and Vantle's hack median against mpv's.
#
#   bench/start/first_frame_bench.sh [BUILD_DIR]      (default: build; RUNS=N)
#
# Needs BUILD_DIR/app/vantle, Xvfb, cc and the Xlib headers, ffmpeg, ffplay, mpv.
set -euo pipefail

build=${1:-build}
runs=${RUNS:-10}
vantle=$(realpath "$build/app/vantle")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
xpid=
trap '[ -n "$xpid" ] && kill "$xpid"; rm -rf "$work"' EXIT

cc -O2 -o "$work/probe" "$here/first_frame_probe.c" -lX11

mkfifo "$work/fd"
Xvfb -displayfd 3 -br -noreset -nolisten tcp -screen 0 1920x1080x24 3> "$work/fd" \
  > /dev/null 2>&1 &
xpid=$!
read -r n < "$work/fd"
export DISPLAY=":$n"

colour=3070C0
clip="$work/CLIP.MP4"
ffmpeg -nostdin -loglevel error -f lavfi -i "color=c=0x$colour:s=1920x1080:r=30:d=30" \
  -c:v libx264 -pix_fmt yuv420p "$clip"

# Two data folders: the clip alone in the library, every clip across the screen on
# black; one of them protected.
setup() { # setup DIR PWPROTECTED
  "$vantle" --headless --data "$1" -- /s > /dev/null 2>&1 || true # installs
  cp "$clip" "$1/c/VANTLE/MOVIES/CLIP.MP4"
  # First in the section, so they win over the installation's keys; no reel, so the
  # library (the clip alone) plays.
  sed -i "/^\[Screen Saver.Vantle\]/a PlayType=0\r\nFullScreen=1\r\nCDROMPath=\r\nReelPath=C:\\\\NONE.LST\r\nPWProtected=$2\r" \
    "$1/c/WINDOWS/CONTROL.INI"
  # Any stored value counts as a password for the start rule (the hash is never checked).
  [ "$2" = 0 ] || sed -i '/^\[ScreenSaver\]/a Password=$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$aGFzaGhhc2hoYXNoaGFzaA\r' \
    "$1/c/WINDOWS/CONTROL.INI"
  grep -q "^Password=" "$1/c/WINDOWS/CONTROL.INI" || [ "$2" = 0 ]
}
setup "$work/open" 0
setup "$work/locked" 1

names=("Vantle -window-id" "Vantle -root" "Vantle /s, no password" "Vantle /s, password"
  "mpv --fs --vo=x11" "ffplay -fs")
run() { # run INDEX: one time in ms
  case $1 in
  0) "$work/probe" --window "$colour" -- "$vantle" --data "$work/open" -window-id %W ;;
  1) "$work/probe" "$colour" -- "$vantle" --data "$work/open" -root ;;
  2) "$work/probe" "$colour" -- "$vantle" --data "$work/open" -- /s ;;
  3) "$work/probe" "$colour" -- "$vantle" --data "$work/locked" -- /s ;;
  4) "$work/probe" "$colour" -- mpv --no-config --fs --vo=x11 --no-audio --really-quiet "$clip" ;;
  5) "$work/probe" "$colour" -- ffplay -fs -an -autoexit -loglevel quiet "$clip" ;;
  esac 2> /dev/null || true
}

declare -A times
for ((r = 0; r < runs; r++)); do
  for i in "${!names[@]}"; do
    times[$i]+="$(run "$i") "
    sleep 0.3
  done
done

median() { printf '%s\n' $1 | sort -n | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
range() { printf '%s\n' $1 | sort -n | awk 'NR==1{lo=$1} {hi=$1} END {print lo "-" hi}'; }

echo "== exec to first frame, 1920 x 1080 Xvfb, 1080p clip, $runs alternating runs (ms)"
printf '| %-24s | %8s | %11s |\n' player median range
printf '| %-24s | %8s | %11s |\n' --- ---: ---:
for i in "${!names[@]}"; do
  printf '| %-24s | %8s | %11s |\n' "${names[$i]}" "$(median "${times[$i]}")" \
    "$(range "${times[$i]}")"
done
hack=$(median "${times[0]}")
mpv=$(median "${times[4]}")
awk -v h="$hack" -v m="$mpv" 'BEGIN {printf "Vantle -window-id against mpv: %.2f x (goal 1.5)\n", h / m}'
