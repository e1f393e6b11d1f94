#!/usr/bin/env bash
# Runs smtp_send_bench: the program's SMTP client and msmtp each send a
# message with a 10 MB attachment (the same bytes) to the same local SMTP
# sink, in one run. Installs msmtp when missing; builds the benchmark first.
#   bench/smtp_send_bench.sh [benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v msmtp >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -o DPkg::Lock::Timeout=300 msmtp
fi
nice cmake --build build --target smtp_send_bench
sink=$(mktemp -d)
trap 'tests/mail/servers/stop_smtp_sink.sh "$sink"; rm -rf "$sink"' EXIT
tests/mail/servers/start_smtp_sink.sh "$sink" bench-password
QM_SMTP_SINK_DIR=$sink QUILLMERE_CA_FILE=$sink/certs/ca.pem build/bench/smtp_send_bench "$@"
