#!/usr/bin/env bash
# The Debian package as a user meets it: built (scripts/package.sh), checked by lintian,
# installed with apt, the installed hack run once on a virtual X display and once as
# MATE's screen-saver theme, then removed and purged, leaving /usr as it was.
#
#   scripts/package-test.sh [OUT_DIR]     (default: build-deb; as root, as CI runs it)
#
# It installs into the machine's /usr, so it refuses to run while a vantle package is
# installed, and runs one at a time per machine. The programs run as an unprivileged
# user it creates (vantle-package), with a home of their own in a temporary folder.
# Prints one "ok:" line per check and fails on the first that does not hold; the
# screenshots stay in OUT_DIR (hack.png, mate.png); VANTLE_PACKAGE_KEEP=1 keeps the
# temporary folder (logs, the /usr listings).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build-deb}" && cd "${1:-$root/build-deb}" && pwd)
user=vantle-package

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }
ms_now() { echo $(( $(date +%s%N) / 1000000 )); }
installed() { dpkg-query -W -f='${Status}' vantle 2> /dev/null | grep -q ' installed$'; }
listing() { find /usr -xdev | LC_ALL=C sort; }

[ "$(id -u)" -eq 0 ] || fail "run as root (the package is installed and removed)"
lockdir=/run/lock
[ -d "$lockdir" ] || lockdir=/tmp
exec 9> "$lockdir/vantle-package-test.lock"
flock 9
installed && fail "a vantle package is installed already: remove it first (dpkg -P vantle)"

work=$(mktemp -d /tmp/vantle-package.XXXXXX)
chmod 755 "$work"
pids=()
we_installed=""
cleanup() {
  for p in $(pgrep -u "$user" 2> /dev/null) "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
  # A failed run leaves the machine as it found it.
  if [ -n "$we_installed" ] && installed; then dpkg -P vantle > /dev/null 2>&1 || true; fi
  put_back
  [ -n "${VANTLE_PACKAGE_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

id "$user" > /dev/null 2>&1 || useradd -M -d /nonexistent -s /usr/sbin/nologin "$user"
home="$work/home"
mkdir -p "$home" "$work/run" "$work/logs"
chown "$user" "$home" "$work/run" "$work/logs"
chmod 700 "$work/run"
as_user=(setpriv --reuid="$user" --regid="$user" --init-groups
  env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$work/run")

# An X server of its own on a free display; its name in $x.
fifo="$work/displayfd"
mkfifo "$fifo"
Xvfb -displayfd 3 -ac -nolisten tcp -screen 0 1024x768x24 3> "$fifo" > /dev/null 2>&1 &
pids+=($!)
read -r n < "$fifo"
x=":$n"
shot() { import -display "$x" -window root "$1"; }
# The mean brightness (0..1) of a crop of a PNG, and whether two PNGs differ there.
mean() { convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:; }
differ() {
  local n
  convert "$1" -crop "$3" +repage "$work/crop-a.png"
  convert "$2" -crop "$3" +repage "$work/crop-b.png"
  n=$(compare -metric AE "$work/crop-a.png" "$work/crop-b.png" null: 2>&1 || true)
  [ "${n%% *}" != 0 ]
}
# 1024 x 768 shows the 640 x 480 theatre at 1x, centred: the inside of its frame.
frame=280x200+370+256
wait_until() { # wait_until SECONDS COMMAND...: true once the command succeeds
  local until=$(( $(ms_now) + $1 * 1000 )); shift
  until "$@"; do [ "$(ms_now)" -lt "$until" ] || return 1; sleep 0.05; done
}
hack_running() { pgrep -u "$user" -x vantle > /dev/null; }
clip_plays() { # clip_plays NAME: two screenshots 0.7 s apart, a moving clip in the frame
  shot "$work/$1-a.png"; sleep 0.7; shot "$work/$1-b.png"
  cp "$work/$1-a.png" "$out/$1.png"
  awk "BEGIN{exit !($(mean "$work/$1-a.png" $frame) > 0.03)}" || fail "$1: nothing in the frame"
  differ "$work/$1-a.png" "$work/$1-b.png" $frame || fail "$1: the clip does not move"
  differ "$work/$1-a.png" "$work/$1-b.png" 100x300+200+160 && fail "$1: the curtain moves"
  return 0
}

# Files of an earlier `cmake --install` into /usr (a staged one still writes the settings
# description to its absolute folder) would be taken over by dpkg and then removed with
# the package: they are set aside for the run and put back after it.
aside="$work/aside"
set_aside() {
  dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|' | while read -r p; do
    { [ -e "$p" ] || [ -L "$p" ]; } && ! { [ -d "$p" ] && [ ! -L "$p" ]; } || continue
    dpkg -S "$p" > /dev/null 2>&1 && continue # another package's: apt will say so
    mkdir -p "$aside$(dirname "$p")"
    mv "$p" "$aside$p"
    echo "   set aside for the run, left by an earlier installation: $p"
  done
}
put_back() {
  [ -d "$aside" ] || return 0
  (cd "$aside" && find . ! -type d) | while read -r p; do
    p=${p#.}
    mkdir -p "$(dirname "$p")"
    mv "$aside$p" "$p"
  done
  rm -rf "$aside"
}

listing > "$work/usr-before.txt"

# ---- Build and lintian ----------------------------------------------------------------
t0=$(ms_now)
bash "$root/scripts/package.sh" "$out" > "$work/logs/build.log" 2>&1 ||
  { tail -n 40 "$work/logs/build.log"; fail "the package build"; }
arch=$(dpkg --print-architecture)
version=$(cd "$root" && dpkg-parsechangelog -S Version)
deb="$out/vantle_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb"
pass "built $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB) in $(( ($(ms_now) - t0) / 1000 )) s"
echo "   Depends: $(dpkg-deb -f "$deb" Depends)"
echo "   Suggests: $(dpkg-deb -f "$deb" Suggests)"

lintian --fail-on error,warning --display-level ">=info" --show-overrides \
  "$out/vantle_${version}_${arch}.changes" > "$work/logs/lintian.log" 2>&1 ||
  { cat "$work/logs/lintian.log"; fail "lintian found errors or warnings"; }
tags() { grep -c "^$1: " "$work/logs/lintian.log" || true; }
grep '^[EWIO]: ' "$work/logs/lintian.log" | sed 's/^/   /' || true
pass "lintian: $(tags E) errors, $(tags W) warnings, $(tags I) info, $(tags O) overridden (debian/vantle.lintian-overrides)"

# ---- Install with apt, as a user would ------------------------------------------------
set_aside "$deb"
we_installed=1
(cd "$out" && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./$(basename "$deb")") \
  > "$work/logs/apt.log" 2>&1 || { tail -n 30 "$work/logs/apt.log"; fail "apt-get install"; }
grep -E '^(Unpacking|Setting up) vantle' "$work/logs/apt.log" | sed 's/^/   /'
installed || fail "apt-get install did not install vantle"
for f in /usr/bin/vantle /usr/share/xscreensaver/config/vantle.xml \
  /usr/share/applications/vantle.desktop /usr/share/applications/screensavers/vantle.desktop \
  /usr/share/man/man6/vantle.6.gz /usr/share/vantle/xscreensaver-add.sh \
  /usr/share/icons/hicolor/48x48/apps/vantle.png /usr/share/vantle/sampledisc/CLIPS/SUNRISE.AVI; do
  [ -f "$f" ] || fail "not installed: $f"
done
# The hack is a launcher on libc alone (it starts at once and ignores SIGUSR1 while the
# program loads), and it starts the installed program.
hack_file=/usr/libexec/xscreensaver/vantle
[ -f "$hack_file" ] && [ ! -L "$hack_file" ] && [ -x "$hack_file" ] || fail "no hack launcher at $hack_file"
needed=$(readelf -d "$hack_file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | xargs)
[ "$needed" = "libc.so.6" ] || fail "the hack launcher needs more than libc: $needed"
[ "$("$hack_file" --version)" = "$(vantle --version)" ] || fail "the hack does not start the program"
pass "installed: $(dpkg -L vantle | wc -l) paths, the hack $hack_file a launcher needing only $needed"

said=$(vantle --version)
[ "$said" = "vantle $version" ] || fail "--version says '$said', the package $version"
zcat /usr/share/man/man6/vantle.6.gz | head -n 1 | grep -qF "\"Vantle $version\"" ||
  fail "the manual page's version is not $version"
pass "one version: the package's $version is --version's and the manual page's"

# ---- The installed hack on the root window --------------------------------------------
"${as_user[@]}" DISPLAY="$x" /usr/libexec/xscreensaver/vantle --root \
  > "$work/logs/hack.log" 2>&1 &
hack=$!
pids+=("$hack")
sleep 4 # the first run installs the user's data folder, then a clip plays
hack_running || { cat "$work/logs/hack.log"; fail "the hack ended by itself"; }
clip_plays hack
[ -f "$home/.local/share/vantle/drives.ini" ] || fail "the hack made no data folder"
grep -q '^D=/usr/share/vantle/sampledisc,cdrom' "$home/.local/share/vantle/drives.ini" ||
  fail "the first run did not map the installed sample disc"
t0=$(ms_now)
kill -TERM "$hack"
wait "$hack" || true
pass "the installed hack played a clip in the theatre's frame (hack.png), ended by SIGTERM in $(( $(ms_now) - t0 )) ms"

# ---- MATE's screen saver lists Vantle and runs it -------------------------------------
# A theme is the desktop entry's name under applications/screensavers; the daemon's
# debug log names the command it found for it.
"${as_user[@]}" DISPLAY="$x" XDG_CURRENT_DESKTOP=MATE dbus-run-session -- bash -c '
  gsettings set org.mate.screensaver mode single
  gsettings set org.mate.screensaver themes "[\"screensavers-vantle\"]"
  gsettings set org.mate.screensaver lock-enabled false
  gsettings set org.mate.screensaver idle-activation-enabled false
  mate-screensaver --no-daemon --debug > "$1/mate.log" 2>&1 &
  for _ in $(seq 100); do mate-screensaver-command -q > /dev/null 2>&1 && break; sleep 0.1; done
  mate-screensaver-command -a > /dev/null
  touch "$1/mate.active"
  while [ ! -e "$1/mate.done" ]; do sleep 0.05; done
  mate-screensaver-command -d > /dev/null
  touch "$1/mate.deactivated"
  while [ ! -e "$1/mate.end" ]; do sleep 0.05; done
  mate-screensaver-command --exit > /dev/null 2>&1 || true
  wait' _ "$work/logs" > "$work/logs/mate-session.log" 2>&1 &
pids+=($!)
wait_until 20 test -e "$work/logs/mate.active" || fail "MATE's screen saver did not come up"
wait_until 15 hack_running || {
  grep -i 'command for job\|theme' "$work/logs/mate.log" >&2
  fail "MATE's screen saver did not start Vantle"
}
grep -q "Setting command for job: 'vantle --root'" "$work/logs/mate.log" ||
  fail "MATE's screen saver ran something else"
sleep 4
clip_plays mate
t0=$(ms_now)
touch "$work/logs/mate.done"
wait_until 5 test -e "$work/logs/mate.deactivated" || fail "MATE's screen saver did not deactivate"
wait_until 5 bash -c "! pgrep -u $user -x vantle > /dev/null" || fail "the hack outlived MATE's deactivation"
gone=$(( $(ms_now) - t0 ))
touch "$work/logs/mate.end"
[ "$gone" -lt 1000 ] || fail "the hack took $gone ms to end after MATE's deactivation"
pass "MATE's screen saver found the theme screensavers-vantle, played a clip (mate.png), and the hack ended $gone ms after deactivation"

# ---- Removed, then purged: nothing of it left -----------------------------------------
wait_until 5 bash -c "! pgrep -u $user > /dev/null" || true
dpkg -r vantle > "$work/logs/remove.log" 2>&1 || { cat "$work/logs/remove.log"; fail "dpkg -r"; }
grep -E '^Removing vantle' "$work/logs/remove.log" | sed 's/^/   /'
[ ! -e /usr/bin/vantle ] && [ ! -e /usr/share/vantle ] && [ ! -e /usr/libexec/xscreensaver/vantle ] ||
  fail "dpkg -r left the program's files"
dpkg -P vantle > "$work/logs/purge.log" 2>&1 || { cat "$work/logs/purge.log"; fail "dpkg -P"; }
we_installed=""
put_back
dpkg-query -W -f='${Status}\n' vantle 2> /dev/null | grep -qv 'not-installed' &&
  fail "dpkg still knows vantle: $(dpkg-query -W -f='${Status}' vantle)"
ls /var/lib/dpkg/info/vantle.* > /dev/null 2>&1 && fail "dpkg's records of vantle are left"
listing > "$work/usr-after.txt"
if ! diff "$work/usr-before.txt" "$work/usr-after.txt" > "$work/usr.diff"; then
  cat "$work/usr.diff"
  fail "/usr differs after the purge"
fi
pass "removed and purged: /usr lists the same $(wc -l < "$work/usr-after.txt") paths as before, and dpkg has no record left"
[ -f "$home/.local/share/vantle/drives.ini" ] || fail "the removal touched the user's data folder"
pass "the user's data folder is as the hack left it"
echo "package tests: all passed"
