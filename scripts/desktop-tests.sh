#!/usr/bin/env bash
# Vantle as the screen saver of a real X desktop, under Xvfb: the XScreenSaver daemon
# running the installed hack on two screens and ending it on 31 deactivations at every
# moment of its start, the settings program's preview form, xsecurelock with Vantle as
# its saver, no D-Bus inhibition from the standalone saver, a windowed saver and a
# protected one under a window manager, and the time SIGTERM takes in every mode.
#
#   scripts/desktop-tests.sh [BUILD_DIR]      (default: build; run as root, as CI does)
#
# The daemon refuses to run hacks as root, so the desktop's programs run as an
# unprivileged user that the script creates (vantle-desktop). Needs what setup.sh
# installs; prints one line per check and fails on the first that does not hold.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
user=vantle-desktop
work=$(mktemp -d /tmp/vantle-desktop.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
  for p in $(vantle_pids) "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "${VANTLE_DESKTOP_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }
ms_now() { echo $(( $(date +%s%N) / 1000000 )); }

[ "$(id -u)" -eq 0 ] || fail "run as root (the script creates the desktop's user)"
id "$user" > /dev/null 2>&1 || useradd -m -s /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
echo "$user:vantle-pw" | chpasswd

# The installed hack, from a staged installation.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > /dev/null
chmod -R a+rX "$prefix"
hack="$prefix/libexec/xscreensaver/vantle"
[ -x "$hack" ] || fail "no hack installed at $hack"

# "${as_user[@]}" CMD runs CMD as the user; each step execs the next, so $! of one put in
# the background is the program itself.
as_user=(setpriv --reuid="$user" --regid="$user" --init-groups env HOME="$home" USER="$user")

# An X server of its own on a free display (Xvfb's arguments given); its name in $started.
start_x() {
  local fifo="$work/displayfd.$RANDOM"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -ac -nolisten tcp "$@" 3> "$fifo" > /dev/null 2>&1 &
  pids+=($!)
  read -r n < "$fifo"
  rm -f "$fifo"
  started=":$n"
}

# The mean brightness (0..1) of a crop WxH+X+Y of a PNG, and whether two crops differ.
mean() { convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:; }
differ() {
  local n
  convert "$1" -crop "$3" +repage "$work/crop-a.png"
  convert "$2" -crop "$3" +repage "$work/crop-b.png"
  n=$(compare -metric AE "$work/crop-a.png" "$work/crop-b.png" null: 2>&1 || true)
  [ "${n%% *}" != 0 ]
}
shot() { import -display "$1" -window root "$2"; }
vantle_pids() { # the user's vantle processes, but for the D-Bus run's
  pgrep -a -u "$user" -f "^$prefix/(bin|libexec/xscreensaver)/vantle" | grep -v /dbus/data |
    cut -d' ' -f1 || true
}
wait_until() { # wait_until SECONDS COMMAND...: true once the command succeeds
  local until=$(( $(ms_now) + $1 * 1000 )); shift
  until "$@"; do [ "$(ms_now)" -lt "$until" ] || return 1; sleep 0.05; done
}
count_is() { [ "$(vantle_pids | wc -l)" -eq "$1" ]; }
fresh_data() { rm -rf "$home/.local/share/vantle"; }
protect_data() { # password protection on, with a stored password (any value is one)
  # Set in the sections that are there: a second section of the same name is not read.
  local ini="$home/.local/share/vantle/c/WINDOWS/CONTROL.INI"
  awk -v hash='$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHRzb21lc2FsdA$3Ht1Nn3jbtQ2Cj9QEbyMCcCONtJ7c1Yo2O7mAAn84Vs' '
    { sub(/\r$/, "") }
    /^\[/ { saver = $0 == "[Screen Saver.Vantle]"; shared = $0 == "[ScreenSaver]" }
    (saver && /^PWProtected=/) || (shared && /^Password=/) { next }
    { printf "%s\r\n", $0 }
    $0 == "[Screen Saver.Vantle]" { printf "PWProtected=1\r\n" }
    $0 == "[ScreenSaver]" { printf "Password=%s\r\n", hash; stored = 1 }
    END { if (!stored) printf "[ScreenSaver]\r\nPassword=%s\r\n", hash }' "$ini" > "$work/ini.new"
  cat "$work/ini.new" > "$ini"
}

# ---- D-Bus, in the background: 35 s of the standalone saver, watched on its session bus
start_x -screen 0 1024x768x24
dbus_x=$started
mkdir -p "$work/dbus" "$work/logs" && chown "$user" "$work/dbus" "$work/logs"
"${as_user[@]}" env DISPLAY="$dbus_x" dbus-run-session -- bash -c '
  dbus-monitor --session > "$1/monitor.log" 2>&1 &
  monitor=$!
  sleep 0.5
  timeout -s TERM 35 "$2" --data "$1/data" -- /s > /dev/null 2>&1
  sleep 0.5
  kill $monitor' _ "$work/dbus" "$prefix/bin/vantle" &
dbus_job=$!

# ---- The XScreenSaver daemon, two screens ---------------------------------------------
start_x -screen 0 1024x768x24 -screen 1 800x600x24 -screen 2 565x317x24
x=$started
cat > "$home/.xscreensaver" <<EOF
mode:		one
selected:	0
timeout:	0:30:00
cycle:		0:30:00
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
grabDesktopImages: False
programs:	$hack --root \n
EOF
chown "$user" "$home/.xscreensaver"
fresh_data
"${as_user[@]}" env DISPLAY="$x" xscreensaver --no-splash --log "$work/logs/xscreensaver.log" &
pids+=($!)
wait_until 20 "${as_user[@]}" env DISPLAY="$x" xscreensaver-command -version > /dev/null 2>&1 ||
  fail "the daemon did not come up"

activate() {
  "${as_user[@]}" env DISPLAY="$x" xscreensaver-command -activate > /dev/null 2>&1
  wait_until 15 count_is 3 || fail "the daemon did not start one hack per screen (3): $(vantle_pids | wc -l)"
}
deactivate_ms() { # deactivates, prints how long until no hack is left
  local t0
  t0=$(ms_now)
  "${as_user[@]}" env DISPLAY="$x" xscreensaver-command -deactivate > /dev/null 2>&1
  local sent=$(( $(ms_now) - t0 ))
  wait_until 5 count_is 0 || fail "a hack outlived the deactivation: $(vantle_pids)"
  local t=$(( $(ms_now) - t0 ))
  [ "$t" -lt 1000 ] || { echo "slow deactivation: the command took $sent ms" >&2; tail -n 12 "$work/logs/xscreensaver.log" >&2; }
  echo "$t"
}

activate
sleep 4 # the first run installs, then a clip plays
if DISPLAY="$x" xwininfo -root -tree | grep -i '"vantle'; then
  fail "a top-level window of Vantle's"
fi
pass "no top-level window of Vantle's under the daemon"
shot "$x.0" "$work/s0a.png"; sleep 0.7; shot "$x.0" "$work/s0b.png"
shot "$x.1" "$work/s1.png"
# 1024 x 768 shows the 640 x 480 theatre at 1x, centred: its frame's inside plays.
frame0=280x200+370+256
awk "BEGIN{exit !($(mean "$work/s0a.png" $frame0) > 0.03)}" || fail "nothing in the frame (screen 0)"
differ "$work/s0a.png" "$work/s0b.png" $frame0 || fail "the clip in the frame does not move"
differ "$work/s0a.png" "$work/s0b.png" 100x300+200+160 && fail "the backdrop's curtain moves"
pass "screen 0: a clip plays inside the theatre's frame"
# 800 x 600: the theatre centred, black bars of 80 and 60 pixels around it.
for bar in 80x600+0+0 80x600+720+0 800x60+0+0 800x60+0+540; do
  [ "$(mean "$work/s1.png" $bar)" = 0 ] || fail "screen 1 is not centred (bar $bar lit)"
done
awk "BEGIN{exit !($(mean "$work/s1.png" 640x480+80+60) > 0.05)}" || fail "screen 1 shows nothing"
pass "screen 1: its own instance, centred"
cp "$work/s0a.png" "$work/daemon-screen0.png"

worst=$(deactivate_ms)
# Deactivations at every moment of a hack's life: while it starts (loading, opening its
# window), while its first clip opens, and while it plays.
cycles=1
for pause in 1.5 0 0.02 0.05 0.1 0.2 0.4 0.8 1.5 0 0.03 0.07 0.15 0.3 0.6 1 2 0 0.01 0.04 \
             0.08 0.12 0.25 0.5 0.9 1.2 0 0.06 0.35 1.5; do
  "${as_user[@]}" env DISPLAY="$x" xscreensaver-command -activate > /dev/null 2>&1
  sleep "$pause"
  t=$(deactivate_ms)
  [ "$t" -gt "$worst" ] && worst=$t
  cycles=$((cycles + 1))
done
sleep 1
count_is 0 || fail "a hack started after its deactivation: $(vantle_pids)"
[ "$worst" -lt 1000 ] || fail "a deactivation took $worst ms"
pass "deactivate ended the hacks $cycles times, at every moment of their start, the slowest in $worst ms, no orphan"

# A password-protected data folder: no box of Vantle's, the daemon's deactivation works.
protect_data
activate
sleep 3
shot "$x.0" "$work/pw.png"; sleep 0.7
shot "$x.0" "$work/pw-b.png"
differ "$work/pw.png" "$work/pw-b.png" $frame0 || fail "no clip plays in the protected hack"
for curtain in 100x300+200+160 100x300+724+160; do
  differ "$work/s0a.png" "$work/pw.png" $curtain && fail "something covers the theatre"
done
t=$(deactivate_ms)
[ "$t" -lt 1000 ] || fail "the protected hack took $t ms to end"
pass "a protected data folder: a clip, no password box; deactivated in $t ms"
"${as_user[@]}" env DISPLAY="$x" xscreensaver-command -exit > /dev/null 2>&1 || true

# The settings program's preview: the hack's line with --window-id appended, here on a
# 565 x 317 window (screen 2's root).
fresh_data
preview_id=$(DISPLAY="$x.2" xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
"${as_user[@]}" env DISPLAY="$x.2" "$hack" --root -- /s --window-id "$preview_id" > /dev/null 2>&1 &
pids+=($!)
sleep 4
shot "$x.2" "$work/preview.png"
# 640 x 480 scaled into 317 rows: 423 columns wide, bars of 71 at each side.
for bar in 66x317+0+0 66x317+499+0; do
  [ "$(mean "$work/preview.png" $bar)" = 0 ] || fail "the preview is not letterboxed ($bar lit)"
done
awk "BEGIN{exit !($(mean "$work/preview.png" 400x300+82+8) > 0.05)}" || fail "the preview is empty"
pass "the settings preview on 565 x 317 draws letterboxed"
kill -TERM "${pids[-1]}"
wait_until 2 count_is 0 || fail "the preview hack did not end on SIGTERM"

# ---- xsecurelock with Vantle as its saver ----------------------------------------------
start_x -screen 0 1024x768x24
lx=$started
fresh_data
"${as_user[@]}" env DISPLAY="$lx" XSECURELOCK_SAVER="$hack" XSECURELOCK_PASSWORD_PROMPT=asterisks \
  xsecurelock > "$work/logs/xsecurelock.log" 2>&1 &
lock_pid=$!
pids+=($lock_pid)
wait_until 15 count_is 1 || fail "xsecurelock did not start Vantle"
sleep 4
shot "$lx" "$work/locked-a.png"; sleep 0.7; shot "$lx" "$work/locked-b.png"
differ "$work/locked-a.png" "$work/locked-b.png" $frame0 || fail "no clip plays while locked"
pass "xsecurelock: a clip plays while the screen is locked"
cp "$work/locked-a.png" "$work/xsecurelock-locked.png"
DISPLAY="$lx" xdotool key space; sleep 1
DISPLAY="$lx" xdotool type --delay 30 vantle-pw; DISPLAY="$lx" xdotool key Return
wait_until 10 bash -c "! kill -0 $lock_pid 2>/dev/null" || fail "xsecurelock did not unlock"
wait_until 2 count_is 0 || fail "Vantle outlived the unlock"
pass "xsecurelock: unlocked with the password, and Vantle has exited"

# ---- A windowed saver under a window manager, the pointer where its window appears -----
start_x -screen 0 1024x768x24
wx=$started
DISPLAY="$wx" openbox > /dev/null 2>&1 &
pids+=($!)
sleep 1
fresh_data
for try in 1 2 3; do
  DISPLAY="$wx" xdotool mousemove 512 384
  "${as_user[@]}" env DISPLAY="$wx" "$prefix/bin/vantle" --windowed -- /s > /dev/null 2>&1 &
  saver=$!
  sleep 3
  kill -0 "$saver" 2>/dev/null || fail "the windowed saver ended by itself (try $try)"
  DISPLAY="$wx" xdotool mousemove 700 600
  wait_until 3 bash -c "! kill -0 $saver 2>/dev/null" || fail "real motion did not end it"
done
pass "under openbox the windowed saver waits for real motion (3 of 3)"

# A protected saver holds the keyboard and the pointer: the window manager's
# Ctrl+Alt+Right (the next desktop) does nothing while it runs, and the key reaches the
# saver, which asks for its password.
protect_data
"${as_user[@]}" env DISPLAY="$wx" "$prefix/bin/vantle" -- /s > "$work/logs/protected.log" 2>&1 &
saver=$!
sleep 3
desktop() { DISPLAY="$wx" wmctrl -d | awk '$2 == "*" {print $1}'; }
before=$(desktop)
DISPLAY="$wx" xdotool key ctrl+alt+Right
sleep 0.5
[ "$(desktop)" = "$before" ] || fail "a protected saver let the window manager switch desktops"
kill -0 "$saver" 2>/dev/null || fail "the protected saver ended on a key without its password"
kill -TERM "$saver"; wait "$saver" || true
if grep -q "not protected" "$work/logs/protected.log"; then
  fail "the protected saver could not hold the keyboard: $(cat "$work/logs/protected.log")"
fi
pass "under openbox a protected saver keeps Ctrl+Alt+Right from switching desktops"

# ---- SIGTERM, timed, in every mode ----------------------------------------------------
start_x -noreset -screen 0 1024x768x24
sx=$started
sigterm_ms() { # sigterm_ms SECONDS ARGS...: runs vantle, signals it, prints the ms it took
  local wait=$1; shift
  "${as_user[@]}" env DISPLAY="$sx" "$prefix/bin/vantle" "$@" > /dev/null 2>&1 &
  local pid=$! t0
  sleep "$wait"
  kill -0 "$pid" 2>/dev/null || fail "vantle $* ended before the signal"
  t0=$(ms_now)
  kill -TERM "$pid"
  wait "$pid" || true
  echo $(( $(ms_now) - t0 ))
}
fresh_data
"${as_user[@]}" "$prefix/bin/vantle" --headless -- /s > /dev/null 2>&1 || true # installs
before=$(cd "$home/.local/share/vantle" && find . -type f ! -name '*.lock' -exec md5sum {} + | sort)
report=""
for mode in "2 --windowed -- /c" "7 --windowed -- /c" "3 -- /s" "pw 3 -- /s" "3 --root"; do
  set -- $mode
  if [ "$1" = pw ]; then protect_data; shift
    before=$(cd "$home/.local/share/vantle" && find . -type f ! -name '*.lock' -exec md5sum {} + | sort)
  fi
  t=$(sigterm_ms "$@")
  after=$(cd "$home/.local/share/vantle" && find . -type f ! -name '*.lock' -exec md5sum {} + | sort)
  [ "$before" = "$after" ] || fail "SIGTERM to vantle ${mode#* } wrote to the data folder"
  [ "$t" -lt 1000 ] || fail "SIGTERM to vantle ${mode#* } took $t ms"
  report+="  ${mode}: $t ms"$'\n'
done
# The pointer stays where it was when the full-screen saver starts (the server keeps its
# state between clients: -noreset).
DISPLAY="$sx" xdotool mousemove 100 100
"${as_user[@]}" env DISPLAY="$sx" "$prefix/bin/vantle" -- /s > /dev/null 2>&1 &
saver=$!
sleep 2
where=$(DISPLAY="$sx" xdotool getmouselocation | cut -d' ' -f1-2)
kill -TERM "$saver"; wait "$saver" || true
[ "$where" = "x:100 y:100" ] || fail "the saver moved the pointer to $where"
pass "the full-screen saver leaves the pointer where it was"
pass "SIGTERM ended every mode with nothing written (wait before it, mode: time to the end):"
printf '%s' "$report"

# ---- The D-Bus run's verdict ----------------------------------------------------------
wait "$dbus_job" || true
[ -s "$work/dbus/monitor.log" ] || fail "dbus-monitor recorded nothing"
if grep -E 'member=(Inhibit|SimulateUserActivity)' "$work/dbus/monitor.log"; then
  fail "the standalone saver inhibited the desktop's saver"
fi
[ -d "$work/dbus/data/c" ] || fail "the standalone saver did not run under the session bus"
pass "35 s of the standalone saver: no Inhibit, no SimulateUserActivity on the session bus"
echo "desktop tests: all passed"
