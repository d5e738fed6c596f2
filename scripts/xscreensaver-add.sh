#!/usr/bin/env bash
# Adds Vantle to the programs list of your ~/.xscreensaver, because the daemon lists only
# the hacks it ships with. Safe to run again: an entry already there is left alone.
#
#   xscreensaver-add.sh [--select] [--command 'CMD'] [--file PATH]
#
#   --select      also make Vantle the one saver shown (mode "one", selected: Vantle)
#   --command CMD the command line of the entry (default: "vantle --root", or the
#                 installed program's full path when vantle is not on the PATH)
#   --file PATH   the preferences file (default ~/.xscreensaver)
#
# Without a ~/.xscreensaver, the new file starts from the daemon's own list
# (/etc/X11/app-defaults/XScreenSaver) so that no saver you had disappears.
set -euo pipefail

file="${HOME}/.xscreensaver"
command=""
select=0
while [ $# -gt 0 ]; do
  case "$1" in
    --select) select=1 ;;
    --command) command="${2:?--command needs a value}"; shift ;;
    --file) file="${2:?--file needs a value}"; shift ;;
    -h | --help) sed -n '2,13s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "xscreensaver-add.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
  esac
  shift
done

if [ -z "$command" ]; then
  here=$(cd "$(dirname "$0")" && pwd)
  if command -v vantle > /dev/null 2>&1; then
    command="vantle --root"
  elif [ -x "$here/../../bin/vantle" ]; then # installed as PREFIX/share/vantle/
    command="$(cd "$here/../../bin" && pwd)/vantle --root"
  elif [ -x "$here/../build/app/vantle" ]; then # run from the source tree
    command="$(cd "$here/../build/app" && pwd)/vantle --root"
  else
    echo "xscreensaver-add.sh: vantle is not on the PATH; give the entry with --command" >&2
    exit 1
  fi
fi

defaults=/etc/X11/app-defaults/XScreenSaver
if [ ! -e "$file" ] || ! grep -q '^programs:' "$file"; then
  {
    [ -e "$file" ] && cat "$file" && echo
    if [ -r "$defaults" ] && grep -q '^\*programs:' "$defaults"; then
      # The daemon's list, as the settings program would write it.
      sed -n '/^\*programs:/,/[^\\]$/p' "$defaults" | sed '1s/^\*programs:/programs:/'
    else
      printf 'programs:\t\\\n'
    fi
    echo
  } > "$file.new.$$"
  mv "$file.new.$$" "$file"
fi

# The list is one resource: "programs:" and one entry per line, each line but the last
# ending in a backslash. The new entry goes last, so the indices of the others (which
# "selected" counts) stay.
awk -v entry="$command" -v select_it="$select" '
  function is_vantle(line,   cmd) {
    cmd = line
    sub(/^[ \t]*(-[ \t]*)?(GL:[ \t]*)?("[^"]*"[ \t]*)?/, "", cmd)
    return cmd ~ /^([^ \t]*\/)?vantle([ \t]|\\|$)/
  }
  { line[NR] = $0 }
  END {
    for (i = 1; i <= NR && line[i] !~ /^programs:/; i++) {}
    start = i
    for (end = start; end < NR && line[end] ~ /\\$/; end++) {}
    count = 0; found = -1
    head = line[start]
    sub(/^programs:[ \t]*/, "", head)
    sub(/\\$/, "", head)
    if (head ~ /[^ \t]/) { if (is_vantle(head)) found = count; count++ }
    for (i = start + 1; i <= end; i++)
      if (line[i] ~ /[^ \t]/) { if (is_vantle(line[i])) found = count; count++ }
    for (i = 1; i <= NR; i++) {
      if (select_it && line[i] ~ /^(mode|selected):/) continue
      if (i == end && found < 0) {
        if (line[i] ~ /[^ \t\\]/) {
          # The last entry, which ends the list; entries are separated by a \n.
          if (line[i] !~ /\\n[ \t]*$/) line[i] = line[i] " \\n"
          print line[i] "\\"
          printf "\t\t\t\t%s\t\t\t    \\n\n", entry
          continue
        }
        printf "\t\t\t\t%s\t\t\t    \\n\\\n", entry
      }
      print line[i]
    }
    if (found < 0) { found = count; print "added" > "/dev/stderr" }
    else print "kept" > "/dev/stderr"
    if (select_it) printf "mode:\t\tone\nselected:\t%d\n", found
  }
' "$file" > "$file.new.$$" 2> "$file.status.$$"
mv "$file.new.$$" "$file"
status=$(cat "$file.status.$$")
rm -f "$file.status.$$"
if [ "$status" = added ]; then
  echo "Added \"$command\" to the programs in $file."
else
  echo "Vantle is already in the programs of $file."
fi
echo "Choose Vantle in xscreensaver-settings (the daemon reads the file again by itself)."
