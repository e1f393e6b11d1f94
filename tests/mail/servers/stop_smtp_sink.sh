#!/usr/bin/env bash
# Stops the SMTP sink that start_smtp_sink.sh started in FOLDER, if running.
set -uo pipefail
dir=${1:?usage: stop_smtp_sink.sh FOLDER}
[ -f "$dir/sink.pid" ] || exit 0
pid=$(cat "$dir/sink.pid")
if kill -0 "$pid" 2>/dev/null && grep -q smtp_sink.py "/proc/$pid/cmdline" 2>/dev/null; then
  kill "$pid"
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
fi
rm -f "$dir/sink.pid"
exit 0
