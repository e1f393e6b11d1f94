#!/usr/bin/env bash
# Starts or stops a private Dovecot POP3 server for the mail tests.
#   dovecot_pop3.sh start FOLDER   writes FOLDER/ports: "ROOT=path" (the
#                                  server's own folder), "PLAIN=n" and "TLS=n"
#                                  (a plain listener offering STLS and a POP3S
#                                  listener, both on 127.0.0.1, on free ports)
#   dovecot_pop3.sh stop FOLDER    stops the server and removes its folder
# Dovecot's processes run as other users, who may not reach FOLDER (a checkout
# below a private home folder): config, state, log and mail live in a scratch
# folder of their own under the system's temporary folder, open to all.
# The one user is "qm" with the password "secret"; its maildir is
# ROOT/mail/qm, open to all, so that a test fills "new" and empties it (with
# "cur" and the file dovecot-uidlist) between runs. The server's certificate comes from make_test_ca.sh
# (ROOT/ca/ca.pem is the authority to trust). Fails with the reason when
# the server cannot start or refuses the login of "qm".
set -euo pipefail
action=${1:?usage: dovecot_pop3.sh start|stop FOLDER}
folder=$(realpath -m "${2:?usage: dovecot_pop3.sh start|stop FOLDER}")
here=$(dirname "$(realpath "$0")")

fail() { echo "dovecot_pop3.sh: $*" >&2; exit 1; }

# The scratch folder a previous start recorded, if it is one of ours.
recorded_root() {
  local root
  root=$(sed -n 's/^ROOT=//p' "$folder/ports" 2>/dev/null || true)
  case "$(basename "$root")" in quillmere-pop3.*) [ -d "$root" ] && echo "$root" ;; esac
}
stop_server() {
  local root
  root=$(recorded_root)
  if [ -n "$root" ]; then
    [ -f "$root/dovecot.conf" ] && dovecot -c "$root/dovecot.conf" stop 2>/dev/null || true
    rm -rf "$root"
  fi
  rm -f "$folder/ports"
}

if [ "$action" = stop ]; then
  stop_server
  exit 0
fi
[ "$action" = start ] || fail "unknown action $action"

command -v dovecot >/dev/null || fail "dovecot is not installed (Debian package dovecot-pop3d)"
[ "$(id -u)" -eq 0 ] || fail "Dovecot must be started as root"
stop_server
mkdir -p "$folder"
dir=$(mktemp -d "${TMPDIR:-/tmp}/quillmere-pop3.XXXXXX")
chmod 0755 "$dir"
# Recorded at once, so that stop removes the folder whatever fails below.
echo "ROOT=$dir" > "$folder/ports"
mkdir -p "$dir/run" "$dir/state" "$dir/mail/qm/new" "$dir/mail/qm/cur" "$dir/mail/qm/tmp"
# The mail is read as "nobody"; the tests fill the maildir as they are.
mail_uid=$(id -u nobody)
mail_gid=$(id -g nobody)
chmod 0755 "$dir/mail"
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

reason() { grep -iE 'error|fatal|panic' "$dir/dovecot.log" 2>/dev/null | tail -n 5 || true; }
# The daemon keeps no stream of ours open, so that whoever runs this script
# (CTest) sees it end.
dovecot -c "$dir/dovecot.conf" </dev/null >"$dir/start.out" 2>&1 \
  || fail "dovecot did not start: $(cat "$dir/start.out") $(reason)"
listening=no
for _ in $(seq 50); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$plain") 2>/dev/null && (exec 3<>"/dev/tcp/127.0.0.1/$tls") 2>/dev/null; then
    listening=yes
    break
  fi
  sleep 0.1
done
[ "$listening" = yes ] || fail "dovecot does not listen on 127.0.0.1:$plain and :$tls: $(reason)"
# Errors at start (a folder its users cannot reach) end it before any login.
[ -z "$(reason)" ] || fail "dovecot cannot work: $(reason)"
# One login and a look into the maildir, as the tests will do them.
if ! login=$(python3 - "$plain" 2>&1 <<'PYTHON'
import poplib, sys
box = poplib.POP3("127.0.0.1", int(sys.argv[1]), timeout=10)
box.user("qm")
box.pass_("secret")
box.stat()
box.quit()
PYTHON
); then
  sleep 0.2  # the log line of the refusal may follow the reply
  fail "dovecot refuses the login of qm (${login##*$'\n'}): $(reason)"
fi
printf 'ROOT=%s\nPLAIN=%s\nTLS=%s\n' "$dir" "$plain" "$tls" > "$folder/ports"
