#!/usr/bin/env bash
# Installs the Debian 12 packages ZELVO needs to build, run and test.
# Safe to run again: only missing packages are installed.
set -euo pipefail

PACKAGES=(
  # build, and the sanitizer runtimes of the checked builds
  g++ cmake ninja-build ccache pkg-config libasan8 libubsan1 libtsan2
  # framework and libraries
  juce-modules-source libtag1-dev libsqlite3-dev libmpg123-dev librubberband-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libcdio-dev libcdio-cdda-dev libcdio-paranoia-dev
  libsdbus-c++-dev libsystemd-dev libsecret-1-dev
  libebur128-dev libflac-dev libvorbis-dev libogg-dev libcurl4-openssl-dev libasound2-dev libfreetype-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev
  # tests and tools
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool imagemagick dbus dbus-x11 playerctl
  ffmpeg flac sox musepack-tools loudgain python3 gnome-keyring libsecret-tools alsa-utils libasound2-plugins tesseract-ocr
  cdrdao
  # the Debian package: its dependencies, its checks
  dpkg-dev lintian appstream
  # fuzzing: clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
