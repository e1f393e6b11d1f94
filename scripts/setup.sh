#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing), then configures
# and builds incrementally into ./build. The program folder is build/program.
# Usage: scripts/setup.sh [target...] (every target when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-charts-dev libgl-dev
  libsqlcipher-dev libssl-dev libicu-dev libopencc-dev unicode-data bzip2 python3
  libcurl4-openssl-dev libgmime-3.0-dev libzstd-dev zlib1g-dev dovecot-pop3d
  libbenchmark-dev libsodium-dev libical-dev python3-icalendar fonts-wqy-microhei fonts-babelstone-han imagemagick python3-aiosmtpd openssl
  librsvg2-bin
)
scripts/need_packages.sh "${packages[@]}"

# Node and npm run the calendar test's oracle; any recent Node will do.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -o DPkg::Lock::Timeout=300 nodejs npm
fi

# With ccache present, compiled objects are shared between checkouts of the
# same machine: paths are hashed relative to the checkout.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
fi
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
fi
targets=()
(($#)) && targets=(--target "$@")
cmake --build build --parallel "$(nproc)" "${targets[@]}"
