#!/usr/bin/env bash
# Compares lunar-table with an independent oracle, the npm calendar library
# lunar-javascript at a pinned version, installed here into the build folder
# (never into what ships). Fails with the reason when it cannot be had.
# Usage: run.sh <lunar-table> <oracle folder>
set -euo pipefail
lunar_table=$1
oracle_dir=$2
version=1.7.7

for tool in node npm; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is not installed; the oracle needs it (scripts/setup.sh installs it)"
    exit 1
  fi
done
installed=$(node -p "require('$oracle_dir/node_modules/lunar-javascript/package.json').version" 2>/dev/null || true)
if [ "$installed" != "$version" ]; then
  mkdir -p "$oracle_dir"
  if ! npm install --prefix "$oracle_dir" --no-audit --no-fund --no-save "lunar-javascript@$version" >"$oracle_dir/install.log" 2>&1; then
    echo "FAIL: could not install lunar-javascript@$version from the npm registry:"
    tail -n 20 "$oracle_dir/install.log"
    exit 1
  fi
fi
exec node "$(dirname "$0")/compare.js" "$lunar_table" "$oracle_dir"
