#!/usr/bin/env bash
# The POP3 fixture from a checkout below a private folder (as /root is): the
# server reads its mail all the same, stop leaves nothing behind, and a
# server whose users cannot reach its folder fails at once with the reason.
set -uo pipefail
script="$(dirname "$(realpath "$0")")/dovecot_pop3.sh"
private=$(mktemp -d)
chmod 0700 "$private"
folder="$private/checkout/build/pop3_server"
trap '"$script" stop "$folder" >/dev/null 2>&1; rm -rf "$private"' EXIT
check() { if eval "$1"; then echo "ok: $2"; else echo "FAILED: $2"; failed=1; fi; }
failed=0

"$script" start "$folder" || { echo "FAILED: start below a private folder"; exit 1; }
root=$(sed -n 's/^ROOT=//p' "$folder/ports")
plain=$(sed -n 's/^PLAIN=//p' "$folder/ports")
check '[ "$(dirname "$root")" = "${TMPDIR:-/tmp}" ] && [ "$(stat -c %a "$root")" = 755 ]' \
  "the server's folder is its own, under the temporary folder, open to all"
printf 'Subject: one\r\n\r\nbody\r\n' > "$root/mail/qm/new/1.M1P1.qm"
count=$(python3 - "$plain" <<'PYTHON'
import poplib, sys
box = poplib.POP3("127.0.0.1", int(sys.argv[1]), timeout=10)
box.user("qm"); box.pass_("secret")
print(box.stat()[0]); box.quit()
PYTHON
)
check '[ "$count" = 1 ]' "the server reads the maildir (messages: $count)"
"$script" stop "$folder"
check '[ ! -e "$root" ] && [ ! -e "$folder/ports" ]' "stop removes the server's folder"

# A temporary folder the server's users cannot enter.
mkdir -m 0700 "$private/tmp"
started=$SECONDS
if message=$(TMPDIR="$private/tmp" "$script" start "$folder" 2>&1); then
  echo "FAILED: a server its users cannot reach started"; failed=1
else
  check '[ $((SECONDS - started)) -lt 120 ]' "the start fails at once, not at the tests' timeout ($((SECONDS - started)) s)"
  check '[[ "$message" == *"refuses the login of qm"*"ermission"* || "$message" == *"perm"* ]]' \
    "the failure gives Dovecot's reason: $message"
fi
"$script" stop "$folder"
check '[ -z "$(ls -A "$private/tmp")" ]' "stop removes the failed server's folder"
exit "$failed"
