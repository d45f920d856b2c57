#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and benchmarks with.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail
pkgs=(
  libcairo2-dev libfreetype-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev libminizip-dev
  libsqlite3-dev libbox2d-dev libmbedtls-dev libvorbisidec-dev libopenmpt-dev libsdl2-dev
  libcurl4-openssl-dev fonts-freefont-ttf unicode-data
  cmake ninja-build pkg-config g++ libgtest-dev libbenchmark-dev
  imagemagick  # bench/graphics_compare.sh sets the image codecs beside it
  xvfb xauth xdotool  # tools/window_check.sh drives the example's window in a virtual X server
  clang libclang-rt-14-dev
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
