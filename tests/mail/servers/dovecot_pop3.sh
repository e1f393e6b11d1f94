#!/usr/bin/env bash
# Starts or stops a private Dovecot POP3 server for the mail tests.
#   dovecot_pop3.sh start FOLDER   config, state, log and mail in FOLDER; writes
#                                  FOLDER/ports ("PLAIN=n" and "TLS=n": a plain
#                                  listener offering STLS and a POP3S listener,
#                                  both on 127.0.0.1, on free ports)
#   dovecot_pop3.sh stop FOLDER
# The one user is "qm" with the password "secret"; its maildir is
# FOLDER/mail/qm, open to all, so that a test fills "new" and empties it (with
# "cur" and the file dovecot-uidlist) between runs. The server's certificate comes from make_test_ca.sh
# (FOLDER/ca/ca.pem is the authority to trust). Fails with the reason when
# the server cannot start.
set -euo pipefail
action=${1:?usage: dovecot_pop3.sh start|stop FOLDER}
dir=$(realpath -m "${2:?usage: dovecot_pop3.sh start|stop FOLDER}")
here=$(dirname "$(realpath "$0")")

fail() { echo "dovecot_pop3.sh: $*" >&2; exit 1; }

if [ "$action" = stop ]; then
  [ -f "$dir/dovecot.conf" ] && dovecot -c "$dir/dovecot.conf" stop 2>/dev/null || true
  exit 0
fi
[ "$action" = start ] || fail "unknown action $action"

command -v dovecot >/dev/null || fail "dovecot is not installed (Debian package dovecot-pop3d)"
[ "$(id -u)" -eq 0 ] || fail "Dovecot must be started as root"
[ -f "$dir/dovecot.conf" ] && dovecot -c "$dir/dovecot.conf" stop 2>/dev/null || true
rm -rf "$dir/run" "$dir/state" "$dir/mail" "$dir/dovecot.log"
mkdir -p "$dir/run" "$dir/state" "$dir/mail/qm/new" "$dir/mail/qm/cur" "$dir/mail/qm/tmp"
# The mail is read as "nobody"; the tests fill the maildir as they are.
mail_uid=$(id -u nobody)
mail_gid=$(id -g nobody)
chmod 0777 "$dir/mail/qm" "$dir/mail/qm/new" "$dir/mail/qm/cur" "$dir/mail/qm/tmp"
"$here/make_test_ca.sh" "$dir/ca"

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
plain=$(free_port)
tls=$(free_port)
while [ "$tls" = "$plain" ]; do tls=$(free_port); done

echo 'qm:{PLAIN}secret' > "$dir/passwd"
cat > "$dir/dovecot.conf" <<EOF
base_dir = $dir/run
state_dir = $dir/state
log_path = $dir/dovecot.log
protocols = pop3
listen = 127.0.0.1
ssl = yes
ssl_cert = <$dir/ca/server.pem
ssl_key = <$dir/ca/server.key
disable_plaintext_auth = no
auth_mechanisms = plain login
mail_location = maildir:$dir/mail/%u:INDEX=MEMORY
pop3_uidl_format = %08Xu%08Xv
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $dir/passwd
}
userdb {
  driver = static
  args = uid=$mail_uid gid=$mail_gid home=$dir/mail/%u
}
service pop3-login {
  inet_listener pop3 {
    address = 127.0.0.1
    port = $plain
  }
  inet_listener pop3s {
    address = 127.0.0.1
    port = $tls
    ssl = yes
  }
}
service imap-login {
  inet_listener imap {
    port = 0
  }
  inet_listener imaps {
    port = 0
  }
}
service stats {
  unix_listener stats-reader {
    mode = 0600
  }
  unix_listener stats-writer {
    mode = 0600
  }
}
EOF

# The daemon keeps no stream of ours open, so that whoever runs this script
# (CTest) sees it end.
dovecot -c "$dir/dovecot.conf" </dev/null >"$dir/start.out" 2>&1 \
  || fail "dovecot did not start: $(cat "$dir/start.out") $(tail -n 5 "$dir/dovecot.log" 2>/dev/null)"
for _ in $(seq 50); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$plain") 2>/dev/null && (exec 3<>"/dev/tcp/127.0.0.1/$tls") 2>/dev/null; then
    printf 'PLAIN=%s\nTLS=%s\n' "$plain" "$tls" > "$dir/ports"
    exit 0
  fi
  sleep 0.1
done
fail "dovecot does not listen on 127.0.0.1:$plain and :$tls: $(tail -n 5 "$dir/dovecot.log" 2>/dev/null)"
