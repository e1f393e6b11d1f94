#!/usr/bin/env bash
# Sets everything up and starts the program on its ready data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/program/quillmere "$@"
