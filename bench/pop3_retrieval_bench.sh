#!/usr/bin/env bash
# Retrieval speed against mpop on one mailbox of 500 messages of about 50 KB
# (text, HTML and an attachment) on a private Dovecot server, then the memory
# of retrieving one 40 MB message. Installs mpop when missing; run as root
# from the source folder after building bench/pop3_retrieval_bench.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build/bench/pop3_retrieval_bench
[ -x "$bench" ] || { echo "build $bench first" >&2; exit 1; }
if ! command -v mpop >/dev/null; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y mpop
fi
work=$(mktemp -d)
trap 'tests/mail/servers/dovecot_pop3.sh stop "$work/server"; rm -rf "$work"' EXIT
tests/mail/servers/dovecot_pop3.sh start "$work/server"
port=$(sed -n 's/^PLAIN=//p' "$work/server/ports")
server=$(sed -n 's/^ROOT=//p' "$work/server/ports")  # the server's own folder
export QM_POP3_SERVER_DIR=$work/server

fill() {  # count attachment_bytes
  python3 - "$server/mail/qm" "$1" "$2" <<'PY'
import base64, os, random, sys
box, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for folder in ("new", "cur"):
    for name in os.listdir(os.path.join(box, folder)):
        os.remove(os.path.join(box, folder, name))
if os.path.exists(os.path.join(box, "dovecot-uidlist")):
    os.remove(os.path.join(box, "dovecot-uidlist"))
rng = random.Random(7)
text = ("这是一封测试邮件，用来衡量接收的速度。" * 30 + "\n") * 4
for n in range(count):
    attachment = base64.encodebytes(rng.randbytes(size)).decode()
    message = (f"From: Sender {n} <s{n}@example.com>\nTo: qm@example.com\nSubject: message {n}\n"
               "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=outer\n\n"
               "--outer\nContent-Type: multipart/alternative; boundary=alt\n\n"
               f"--alt\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n{text}\n"
               f"--alt\nContent-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n<p>{text}</p>\n"
               "--alt--\n--outer\nContent-Type: application/octet-stream; name=data.bin\n"
               "Content-Disposition: attachment; filename=data.bin\nContent-Transfer-Encoding: base64\n\n"
               f"{attachment}--outer--\n")
    with open(os.path.join(box, "new", f"{1000000000 + n}.M1P1.qm"), "w", encoding="utf-8", newline="\r\n") as f:
        f.write(message)
PY
}

fill 500 30000
size=$(du -sk "$server/mail/qm/new" | cut -f1)
echo "mailbox: 500 messages, $size KB"
mkdir -p "$work/maildir"/{new,cur,tmp}
cat > "$work/mpoprc" <<RC
account default
host 127.0.0.1
port $port
tls on
tls_starttls on
tls_trust_file $server/ca/ca.pem
auth plain
user qm
passwordeval "echo secret"
keep on
only_new off
uidls_file $work/uidls
delivery maildir $work/maildir
RC
chmod 600 "$work/mpoprc"
# Three rounds, each of three mpop runs and three of ours, so that both
# meet the same load on the machine.
for round in 1 2 3; do
  for run in 1 2 3; do
    rm -f "$work/maildir"/new/* "$work/uidls"
    start=$(date +%s.%N)
    mpop -C "$work/mpoprc" -q || { tail -n 5 "$server/dovecot.log"; exit 1; }
    end=$(date +%s.%N)
    rate=$(python3 -c "print(round(500 / ($end - $start)))")
    echo "round $round, mpop run $run: $rate messages/s ($(ls "$work/maildir/new" | wc -l) delivered)"
  done
  "$bench" --benchmark_filter=BM_RetrieveMailbox 2>/dev/null | grep BM_
done

fill 1 30000000
echo "mailbox: 1 message, $(du -sk "$server/mail/qm/new" | cut -f1) KB"
"$bench" --benchmark_filter=BM_RetrieveLargeMessageMemory

# A second retrieval of 10 new messages on a mailbox of 5,000: the
# benchmark fills the mailbox itself.
"$bench" --benchmark_filter=BM_ReceiveTenNewOfFiveThousand
