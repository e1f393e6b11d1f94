#!/usr/bin/env bash
# Builds the Debian package build/quillmere_<version>_<arch>.deb from the
# build in ./build (scripts/setup.sh first brings what the package holds up
# to date; the tests are not built for it).
# Install it with: sudo apt install ./build/quillmere_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-shlibdeps (dpkg-dev) computes the dependencies; CPack finds the
# binaries with file.
needed=(dpkg-dev file)
scripts/need_packages.sh "${needed[@]}"

scripts/setup.sh quillmere quillmere-contacts quillmere-key lunar-table packaging_files
cd build
rm -f quillmere_*.deb
cpack -G DEB
ls "$PWD"/quillmere_*.deb
