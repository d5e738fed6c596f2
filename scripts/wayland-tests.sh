#!/usr/bin/env bash
# Vantle on a Wayland desktop with no X server at all: a headless compositor (sway,
# pixman renderer, two outputs, XWayland off) as an unprivileged user. The saver over
# every output through the layer shell (a panel covered, the second output black, an
# output added while it runs covered), ended by a key and by a virtual pointer's motion;
# started by the idle tool, twice, with no idle inhibitor; the background surface behind
# a window, ended by SIGTERM and by its output going away; SDL's Wayland driver's
# default renderer; and the native path taken when DISPLAY is set too.
#
#   scripts/wayland-tests.sh [BUILD_DIR]      (default: build; run as root, as CI does)
#
# Needs what setup.sh installs (sway, swayidle, grim, wtype, imagemagick). Prints one
# line per check and fails on the first that does not hold; VANTLE_WAYLAND_KEEP=1 keeps
# the screenshots.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
user=vantle-wayland
work=$(mktemp -d /tmp/vantle-wayland.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in $(pgrep -u "$user" -x vantle || true); do kill -9 "$p" 2>/dev/null || true; done
  [ -n "${VANTLE_WAYLAND_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }
ms_now() { echo $(( $(date +%s%N) / 1000000 )); }

[ "$(id -u)" -eq 0 ] || fail "run as root (the script creates the desktop's user)"
for tool in sway swaymsg swayidle grim wtype convert compare; do
  command -v "$tool" > /dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
id "$user" > /dev/null 2>&1 || useradd -m -s /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
chown "$user" "$work" # the session's programs write their traces and logs here

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > /dev/null
install -m 755 "$build/tests/wayland/wl_probe" "$work/wl_probe"
chmod -R a+rX "$prefix"
vantle="$prefix/bin/vantle"
probe="$work/wl_probe"
[ -x "$vantle" ] || fail "no vantle installed at $vantle"
data="$work/data"
shots="$work/shots"
mkdir -p "$data" "$shots"
chown "$user" "$data" "$shots"

# The session: no DISPLAY anywhere, its own runtime folder.
run="$work/run"
mkdir -m 700 "$run"
chown "$user" "$run"
cat > "$work/sway.conf" << 'EOF'
xwayland disable
output HEADLESS-1 resolution 1280x720 position 0 0
output HEADLESS-2 resolution 1024x768 position 1280 0
for_window [app_id="vantle-probe"] floating enable, resize set 320 240, move position 100 100
EOF
chmod 644 "$work/sway.conf"
session=(env -i PATH=/usr/bin:/bin HOME="$home" USER="$user" XDG_RUNTIME_DIR="$run")
as_user=(setpriv --reuid="$user" --regid="$user" --init-groups "${session[@]}")
"${as_user[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=2 \
  WLR_LIBINPUT_NO_DEVICES=1 sway -c "$work/sway.conf" > "$work/sway.log" 2>&1 &
sway_pid=$!
pids+=($sway_pid)
for _ in $(seq 100); do
  sock=$(ls "$run"/sway-ipc.*.sock 2> /dev/null | head -1 || true)
  [ -n "$sock" ] && [ -S "$run/wayland-1" ] && break
  sleep 0.05
done
[ -n "$sock" ] || fail "sway did not start: $(tail -3 "$work/sway.log")"
in_session=("${as_user[@]}" WAYLAND_DISPLAY=wayland-1 SWAYSOCK="$sock")
"${in_session[@]}" swaymsg -t get_outputs | grep -q HEADLESS-2 || fail "sway has no second output"
pass "headless sway with two outputs, no X server (DISPLAY unset, XWayland off)"

shot() { "${in_session[@]}" grim -o "$1" "$shots/$2.png"; echo "$shots/$2.png"; }
mean() { convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:; }
# The mean of one channel (r, g, b) of a crop.
channel() { convert "$1" -crop "$2" +repage -format "%[fx:mean.$3]" info:; }
differing() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# Waits (up to 5 s) for a line matching $2 in file $1.
await_line() {
  for _ in $(seq 250); do
    grep -q "$2" "$1" 2> /dev/null && return 0
    sleep 0.02
  done
  return 1
}
# Waits up to $2 ms for process $1 to end; prints how long it took.
await_exit() {
  local from=$(ms_now)
  while kill -0 "$1" 2> /dev/null; do
    [ $(( $(ms_now) - from )) -gt "$2" ] && return 1
    sleep 0.01
  done
  echo $(( $(ms_now) - from ))
}
# Starts vantle with the given arguments in the session; its pid in $vpid.
start_vantle() {
  local trace=$1
  shift
  rm -f "$trace"
  "${in_session[@]}" "$@" "$vantle" --data "$data" --trace "$trace" "${vantle_args[@]}" \
    2> "$trace.err" &
  vpid=$!
  pids+=($vpid)
  await_line "$trace" '"ev":"display"' || fail "vantle drew nothing: $(head -2 "$trace" 2> /dev/null)"
}

# ---- The saver, native -------------------------------------------------------------------
"${in_session[@]}" "$probe" panel &
pids+=($!)
sleep 0.5
before=$(shot HEADLESS-1 panel)
above "$(channel "$before" 1280x40+0+0 r)" 0.9 && above "$(channel "$before" 1280x40+0+0 b)" 0.9 ||
  fail "the test's panel does not show"

vantle_args=(/s)
start_vantle "$work/saver.json" WAYLAND_DEBUG=1
grep -q '"renderer":"wayland-shm","shell":"layer"' "$work/saver.json" ||
  fail "the saver did not take the layer shell: $(head -1 "$work/saver.json")"
sleep 2
a=$(shot HEADLESS-1 saver-a)
sleep 0.5
b=$(shot HEADLESS-1 saver-b)
two=$(shot HEADLESS-2 saver-output2)
above "$(mean "$a" 640x480+320+120)" 0.1 || fail "output 1 does not show the theatre"
above "$(differing "$a" "$b")" 500 || fail "the clip does not move on output 1"
above "$(channel "$a" 1280x40+0+0 r)" 0.5 && above "$(channel "$a" 1280x40+0+0 b)" 0.5 &&
  fail "the panel is not covered"
[ "$(mean "$two" 1024x768+0+0)" = 0 ] || fail "output 2 is not black ($(mean "$two" 1024x768+0+0))"
pass "vantle /s: output 1 shows the theatre with the clip moving, output 2 black, the panel covered"

"${in_session[@]}" swaymsg create_output > /dev/null
sleep 1
added=$(shot HEADLESS-3 saver-output3)
[ "$(mean "$added" 200x200+0+0)" = 0 ] || fail "the output added while the saver runs is not black"
pass "an output added while the saver runs is covered black"

"${in_session[@]}" wtype -s 300 -k space
took=$(await_exit "$vpid" 1000) || fail "a key did not end the saver within 1 s"
pass "wtype's key ended the saver in ${took} ms"
after=$(shot HEADLESS-3 after-output3)
above "$(mean "$after" 200x200+0+0)" 0 || fail "the added output stays black after the saver"
pass "the outputs are released when it ends"
grep -q 'zwlr_layer_surface_v1@[0-9]*.configure' "$work/saver.json.err" ||
  fail "no protocol log of the saver"
grep -Eq 'bind\([0-9]+, "zwp_idle_inhibit|create_inhibitor' "$work/saver.json.err" && fail "the saver asked for an idle inhibitor"

start_vantle "$work/pointer.json"
sleep 1
"${in_session[@]}" "$probe" pointer 200 100
took=$(await_exit "$vpid" 1000) || fail "a virtual pointer's motion did not end the saver"
pass "a virtual pointer's motion ended the saver (${took} ms after it)"

# ---- The password dialog: keys reach the program's queue as on X -------------------------
ini="$data/c/WINDOWS/CONTROL.INI"
cp "$ini" "$work/control.ini"
hash=$(python3 -c '
import ctypes
s = ctypes.CDLL("libsodium.so.23")
s.sodium_init()
out, pw = ctypes.create_string_buffer(128), b"SECRET"
assert s.crypto_pwhash_str(out, pw, ctypes.c_ulonglong(len(pw)), ctypes.c_ulonglong(2),
                           ctypes.c_size_t(67108864)) == 0
print(out.value.decode())')
HASH="$hash" python3 - "$ini" << 'PY'
import os, sys
p = sys.argv[1]
s = open(p, newline="").read()
s = s.replace("[Screen Saver.Vantle]\r\n", "[Screen Saver.Vantle]\r\nPWProtected=1\r\n", 1)
s = s.replace("[ScreenSaver]\r\n", "[ScreenSaver]\r\nPassword=%s\r\n" % os.environ["HASH"], 1)
open(p, "w", newline="").write(s)
PY
start_vantle "$work/password.json"
sleep 1
"${in_session[@]}" wtype -s 300 -k space
await_line "$work/password.json" '"class":"EnterPasswordClass"' || fail "a key did not open the password dialog"
sleep 0.5
kill -0 "$vpid" 2> /dev/null || fail "the saver ended without its password"
shot HEADLESS-1 password > /dev/null
"${in_session[@]}" wtype -s 300 wrong
"${in_session[@]}" wtype -s 300 -k Return
await_line "$work/password.json" '"class":"InvalidPasswordClass"' || fail "a wrong password was not refused"
kill -0 "$vpid" 2> /dev/null || fail "a wrong password ended the saver"
"${in_session[@]}" wtype -s 300 -k Return # the refusal's OK: the clips again
sleep 0.5
"${in_session[@]}" wtype -s 300 -k space
for _ in $(seq 100); do
  [ "$(grep -c '"class":"EnterPasswordClass"' "$work/password.json")" -ge 2 ] && break
  sleep 0.02
done
sleep 0.3
"${in_session[@]}" wtype -s 300 secret
"${in_session[@]}" wtype -s 300 -k Return
await_exit "$vpid" 1500 > /dev/null || fail "the right password did not end the saver"
cp "$work/control.ini" "$ini"
pass "the password dialog: a wrong password refused, the right one typed ends the saver"

# ---- Scale and size ------------------------------------------------------------------------
"${in_session[@]}" swaymsg output HEADLESS-1 scale 2 > /dev/null
start_vantle "$work/hidpi.json"
sleep 1.5
hidpi=$(shot HEADLESS-1 hidpi)
# The curtains do not move: at scale 2 they are the same output pixels as at scale 1.
curtain=140x300+330+180
convert "$a" -crop $curtain +repage "$shots/curtain-1x.png"
convert "$hidpi" -crop $curtain +repage "$shots/curtain-2x.png"
blurred=$(differing "$shots/curtain-1x.png" "$shots/curtain-2x.png")
[ "$blurred" -lt 100 ] || fail "at scale 2 the picture is not drawn at the output's pixels ($blurred differ)"
pass "an output at scale 2 gets buffers of its own pixels (as sharp as at scale 1)"
"${in_session[@]}" swaymsg output HEADLESS-1 scale 1 resolution 1024x768 > /dev/null
sleep 1
refit=$(shot HEADLESS-1 refit)
# 1280 x 720 fitted into 1024 x 768: the theatre now ends at column 768.
[ "$(mean "$refit" 200x300+800+250)" = 0 ] || fail "a configure of another size did not refit the screen"
above "$(mean "$refit" 300x300+300+250)" 0.1 || fail "nothing shows after the refit"
kill "$vpid"
"${in_session[@]}" swaymsg output HEADLESS-1 resolution 1280x720 > /dev/null
pass "a configure of another size refits the screen into it"

# ---- Started by the idle tool ------------------------------------------------------------
cat > "$work/idle-saver" << EOF
#!/bin/sh
echo start >> "$work/idle-starts"
WAYLAND_DEBUG=1 exec "$vantle" --data "$data" /s 2>> "$work/idle-protocol"
EOF
chmod 755 "$work/idle-saver"
touch "$work/idle-starts" "$work/idle-protocol"
chown "$user" "$work/idle-starts" "$work/idle-protocol"
"${in_session[@]}" swayidle -w timeout 3 "$work/idle-saver" > "$work/swayidle.log" 2>&1 &
idle_pid=$!
pids+=($idle_pid)
for round in 1 2; do
  for _ in $(seq 400); do
    [ "$(wc -l < "$work/idle-starts")" -ge "$round" ] && break
    sleep 0.02
  done
  [ "$(wc -l < "$work/idle-starts")" -ge "$round" ] || fail "swayidle did not start the saver (round $round)"
  sleep 1
  saver=$(pgrep -u "$user" -x vantle | head -1 || true)
  [ -n "$saver" ] || fail "the saver swayidle started is not running (round $round)"
  "${in_session[@]}" swaymsg -t get_tree | grep -q '"inhibit_idle": true' &&
    fail "an idle inhibitor is active while the saver runs"
  "${in_session[@]}" wtype -s 300 -k space
  await_exit "$saver" 1000 > /dev/null || fail "a key did not end the idle tool's saver (round $round)"
done
kill "$idle_pid"
grep -Eq 'bind\([0-9]+, "zwp_idle_inhibit|create_inhibitor' "$work/idle-protocol" && fail "the saver bound the idle-inhibit protocol"
grep -q 'zwlr_layer_surface_v1@[0-9]*.configure' "$work/idle-protocol" ||
  fail "the idle tool's saver never had a layer surface"
pass "swayidle -w timeout 3 'vantle /s': started after 3 s idle, ended by a key, started again; no idle inhibitor"

# ---- Background -------------------------------------------------------------------------
"${in_session[@]}" swaymsg focus output HEADLESS-1 > /dev/null
"${in_session[@]}" "$probe" window &
window_pid=$!
pids+=($window_pid)
sleep 0.5
vantle_args=(--layer background --output HEADLESS-1)
from=$(ms_now)
start_vantle "$work/background.json"
await_line "$work/background.json" '"ev":"present"' || fail "the background presented nothing"
first=$(( $(ms_now) - from ))
[ "$first" -lt 1000 ] || fail "the background's first frame took ${first} ms"
sleep 2
a=$(shot HEADLESS-1 background-a)
sleep 0.5
b=$(shot HEADLESS-1 background-b)
above "$(channel "$a" 280x200+120+160 g)" 0.9 || fail "the window does not show over the background"
above "$(channel "$a" 280x200+120+160 r)" 0.1 && fail "the window is not in front"
above "$(mean "$a" 120x250+820+200)" 0.1 || fail "the background's theatre does not show beside the window"
above "$(differing "$a" "$b")" 500 || fail "the background's clip does not move"
pass "--layer background --output HEADLESS-1: the clip plays behind a window (first frame in ${first} ms)"
kill -TERM "$vpid"
took=$(await_exit "$vpid" 200) || fail "SIGTERM did not end the background within 200 ms"
pgrep -u "$user" -x vantle > /dev/null && fail "a vantle process outlived the background"
pass "SIGTERM ended the background in ${took} ms, leaving no process"
kill "$window_pid"

vantle_args=(--layer background --output NONESUCH)
if "${in_session[@]}" "$vantle" --data "$data" "${vantle_args[@]}" 2> "$work/nonesuch.err"; then
  fail "an unknown output was accepted"
fi
grep -q "no output 'NONESUCH' (HEADLESS-1" "$work/nonesuch.err" || fail "$(cat "$work/nonesuch.err")"
pass "an unknown --output is refused, naming the outputs there are"

# ---- Other paths ------------------------------------------------------------------------
vantle_args=(/c)
"${in_session[@]}" swaymsg focus output HEADLESS-1 > /dev/null
start_vantle "$work/editor.json"
grep -q '"renderer":"wayland-shm","shell":"xdg"' "$work/editor.json" ||
  fail "the editor is no xdg window: $(head -1 "$work/editor.json")"
sleep 1.5
editor=$(shot HEADLESS-1 editor)
above "$(mean "$editor" 400x300+440+210)" 0.1 || fail "the editor's window shows nothing"
kill "$vpid"
pass "the editor (vantle /c) opens as a window and draws"

vantle_args=(/s)
start_vantle "$work/both.json" DISPLAY=:99
grep -q '"renderer":"wayland-shm"' "$work/both.json" || fail "with DISPLAY set too, the X path was taken"
kill "$vpid"
pass "with both DISPLAY and WAYLAND_DISPLAY set the native Wayland path is taken"

start_vantle "$work/sdl.json" SDL_VIDEODRIVER=wayland
renderer=$(grep -o '"renderer":"[^"]*"' "$work/sdl.json")
kill "$vpid"
pass "SDL's Wayland driver: the default renderer falls back to one that draws ($renderer)"
if "${in_session[@]}" SDL_VIDEODRIVER=wayland LIBGL_DRIVERS_PATH=/nonexistent \
  "$vantle" --data "$data" /s 2> "$work/sdl-fails.err"; then
  fail "vantle ran with no renderer that could draw"
fi
reason=$(grep '^vantle: ' "$work/sdl-fails.err" | tail -1)
echo "$reason" | grep -Eq ': *$|: *[;)]' && fail "a renderer failed without a reason: $reason"
[ -n "$reason" ] || fail "no reason given when nothing can draw"
pass "when nothing can draw the reason is named ($reason)"

# Last, as it ends the session: a background ends with the compositor's connection.
vantle_args=(--layer bottom --output HEADLESS-2)
start_vantle "$work/bottom.json"
sleep 0.5
kill "$sway_pid"
took=$(await_exit "$vpid" 1000) || fail "the background outlived the compositor"
pass "--layer bottom ends when the compositor goes away (${took} ms)"
echo "wayland tests: all passed"
