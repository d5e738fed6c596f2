#!/usr/bin/env bash
# Builds the Debian package: scripts/package.sh [OUT_DIR]   (default: build-deb)
#
# Installs the build dependencies debian/control names when some are missing (as root;
# otherwise through sudo), then runs dpkg-buildpackage -b on a copy of the tree in
# OUT_DIR, so that nothing is written beside the tree and no build folder of the tree
# goes into the package. OUT_DIR receives vantle_<version>_<arch>.deb and the .changes;
# install it with: apt-get install ./OUT_DIR/vantle_<version>_<arch>.deb
#
# The tests are not built (DEB_BUILD_OPTIONS=nocheck; CI runs them on its own builds):
# run with DEB_BUILD_OPTIONS= to build and run them inside the package build too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build-deb}" && cd "${1:-$root/build-deb}" && pwd)
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS-nocheck} parallel=$(nproc)"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

cd "$root"
if ! command -v dpkg-buildpackage > /dev/null || ! dpkg-checkbuilddeps 2> /dev/null; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    dpkg-dev debhelper
  DEBIAN_FRONTEND=noninteractive $sudo apt-get build-dep -y -qq ./
fi

version=$(dpkg-parsechangelog -S Version)
src="$out/vantle-$version"
rm -rf "$src"
mkdir -p "$src"
# The tree as it is (uncommitted changes too), without build folders or git's own files.
if git -C "$root" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' _ |
    tar -C "$root" --null -T - -cf - | tar -C "$src" -xf -
else
  tar -C "$root" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$src" -xf -
fi

rm -f "$out"/vantle_"$version"_*.deb "$out"/vantle-dbgsym_"$version"_*.deb \
  "$out"/vantle_"$version"_*.changes "$out"/vantle_"$version"_*.buildinfo
(cd "$src" && dpkg-buildpackage -b -us -uc)
rm -rf "$src"
ls "$out"/vantle_"$version"_*.deb
