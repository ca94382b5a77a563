#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Telvaro need.
# Only what is missing is installed, after a single `apt-get update`.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-serialport-dev libgl-dev
  libqt6sql6-sqlite
  libsdl2-dev libpulse-dev
  libgtest-dev libgmock-dev
  pulseaudio pulseaudio-utils
  fonts-dejavu-core
  sox multimon-ng cw
  libfftw3-dev
  libsndfile1-dev libespeak-ng-dev espeak-ng-data libsamplerate0-dev libebur128-dev libmp3lame-dev
  ffmpeg ebook2cw xcwcp
  xvfb xauth openbox xdotool x11-utils qt6-qpa-plugins
  dbus dbus-x11 at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  help2man dpkg-dev file lintian appstream desktop-file-utils
  clang-format clang-tidy cppcheck
)
if [ "${1:-}" = "--with-fuzz" ]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
