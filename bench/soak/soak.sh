#!/usr/bin/env bash
# The outside campaigns against the real program (not part of CI; see README.md):
#   bench/soak/soak.sh [BUILD_DIR] [soak.py options]     e.g. --only clips --clips 100
# Builds the preloaded kill helper and the password-hash tool, then runs soak.py on the
# program in BUILD_DIR (default build/), whose sample disc's clips join the mutated ones.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build"
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  build=$(cd "$1" && pwd)
  shift
fi
[ -x "$build/app/vantle" ] || { echo "no $build/app/vantle: build first" >&2; exit 2; }
tools=$(mktemp -d "${TMPDIR:-/tmp}/vantle-soak-tools.XXXXXX")
trap 'rm -rf "$tools"' EXIT
# A copy of the program, so that a rebuild during the run does not pull it away.
cp "$build/app/vantle" "$tools/vantle"
cc -O2 -shared -fPIC -o "$tools/killshim.so" "$here/killshim.c" -ldl -lpthread
cc -O2 -shared -fPIC -o "$tools/faultshim.so" "$root/tests/support/faultshim.c" -ldl
cc -O2 -o "$tools/mkhash" "$here/mkhash.c" $(pkg-config --cflags --libs libsodium)
echo "soak of $build/app/vantle ($(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?')), $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs"
python3 "$here/soak.py" --binary "$tools/vantle" --shim "$tools/killshim.so" \
  --mkhash "$tools/mkhash" --faultshim "$tools/faultshim.so" --disc "$build/sampledisc" "$@"
