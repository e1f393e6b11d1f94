#!/usr/bin/env bash
# Starts the SMTP sink (smtp_sink.py) in the background for the mail tests:
#   start_smtp_sink.sh FOLDER PASSWORD
# FOLDER receives certs/ (the test authority), spool/, sink.log, sink.pid and,
# once every listener is up, ready.json with the ports. Fails with the reason
# when the sink cannot start.
set -euo pipefail
dir=${1:?usage: start_smtp_sink.sh FOLDER PASSWORD}
password=${2:?usage: start_smtp_sink.sh FOLDER PASSWORD}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
"$here/stop_smtp_sink.sh" "$dir"
rm -rf "$dir/spool" "$dir/ready.json" "$dir/sink.log" "$dir/sessions.jsonl"
"$here/make_test_ca.sh" "$dir/certs"

# Detached from CTest's pipes, so that this script can end while it runs.
/usr/bin/python3 "$here/smtp_sink.py" --certs "$dir/certs" --spool "$dir/spool" \
  --ready "$dir/ready.json" --password "$password" </dev/null >"$dir/sink.log" 2>&1 &
pid=$!
echo "$pid" >"$dir/sink.pid"
for _ in $(seq 1 200); do
  if [ -f "$dir/ready.json" ]; then
    echo "SMTP sink up (pid $pid): $(cat "$dir/ready.json")"
    exit 0
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "SMTP sink could not start:" >&2
    cat "$dir/sink.log" >&2
    exit 1
  fi
  sleep 0.1
done
echo "SMTP sink not ready after 20 s:" >&2
cat "$dir/sink.log" >&2
kill "$pid" 2>/dev/null || true
exit 1
