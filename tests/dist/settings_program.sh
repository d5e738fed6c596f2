#!/usr/bin/env bash
# Opens a settings page in the screen-saver daemon's settings program and prints what its
# parser said: XScreenSaver's settings program reads its hack descriptions from one
# fixed folder, so the page is put there in a mount namespace of its own (root, or a
# user namespace); the program runs on an X server of its own, with a HOME whose
# programs list holds COMMAND as the one selected hack, and its Settings button is
# clicked, which matches COMMAND's options against the page's controls ("no match for"
# warnings name the ones it could not place). Exit 77 when something it needs is
# missing, so the caller can skip.
#
#   settings_program.sh PAGE.xml 'COMMAND LINE' WORKDIR
set -u
page=$1 command=$2 work=$3
for tool in Xvfb xscreensaver-settings xdotool xwininfo unshare; do
  command -v "$tool" > /dev/null || { echo "missing $tool"; exit 77; }
done
unshare -m true 2> /dev/null || unshare -rm true 2> /dev/null || { echo "no mount namespace"; exit 77; }
share=(unshare -m)
unshare -m true 2> /dev/null || share=(unshare -rm)

mkdir -p "$work/config" "$work/home"
cp "$page" "$work/config/"
printf 'mode:\t\tone\nselected:\t0\nprograms:\t\\\n\t\t\t\t%s \\n\\\n' "$command" \
  > "$work/home/.xscreensaver"

exec 4> "$work/displayfd"
Xvfb -displayfd 4 -noreset -nolisten tcp -screen 0 1280x1024x24 > /dev/null 2>&1 &
xpid=$!
settings=
trap 'kill $settings $xpid 2> /dev/null' EXIT
for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/displayfd")"

HOME="$work/home" "${share[@]}" sh -c \
  'mount --bind "$1" /usr/share/xscreensaver/config && exec xscreensaver-settings --debug' \
  sh "$work/config" > "$work/log" 2>&1 &
settings=$!
# The main window: the largest of the program's (its dialogs are smaller).
main_window() {
  local best= area=0 id
  for id in $(xdotool search --name 'XScreenSaver' 2> /dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ $((WIDTH * HEIGHT)) -gt "$area" ]; then
      area=$((WIDTH * HEIGHT))
      best=$id
    fi
  done
  echo "$best"
}
main=
for _ in $(seq 100); do
  grep -q 'reading .*vantle.xml' "$work/log" && main=$(main_window)
  [ -n "$main" ] && break
  sleep 0.1
done
[ -n "$main" ] || { cat "$work/log"; echo "no settings window"; exit 1; }
sleep 0.5
# The Settings button sits under the right half of the preview, near the bottom.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + WIDTH * 80 / 100)) $((Y + HEIGHT * 845 / 1000)) click 1
for _ in $(seq 50); do grep -q 'settings page changed' "$work/log" && break; sleep 0.1; done
dialog=$(xdotool search --name 'Vantle Settings' 2> /dev/null | tail -1)
if [ -n "$dialog" ]; then
  xdotool windowmove "$dialog" 100 100
  sleep 0.5
  command -v import > /dev/null && import -window root "$work/settings.png" 2> /dev/null
fi
cat "$work/log"
