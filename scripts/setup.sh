#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vantle need.
# Safe to run again: packages already present are left alone.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  libsdl2-dev libx11-dev libxext-dev libxrandr-dev libfreetype-dev libfontconfig-dev fonts-liberation fonts-dejavu-core
  libpng-dev libjpeg62-turbo-dev libsodium-dev libmspack-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick openbox wmctrl
  desktop-file-utils man-db groff-base
  xscreensaver xsecurelock openbox dbus-daemon dbus-bin
  libxml2-utils
  dpkg-dev debhelper fakeroot lintian mate-screensaver libglib2.0-bin dconf-gsettings-backend
  libwayland-dev libxkbcommon-dev wayland-protocols sway swayidle grim wtype xwayland
  mpv
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
