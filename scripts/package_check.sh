#!/usr/bin/env bash
# Checks the Debian package as a user meets it (CI runs it after the tests,
# on their build): builds build/quillmere_*.deb from ./build, installs it,
# starts the installed program for a new user (a scratch home; as root, the
# user nobody) under a virtual X server and logs in with the empty password
# by pressing Enter, checks that user's folders, runs quillmere-contacts
# from PATH, checks that nothing below /usr changed, runs lintian,
# desktop-file-validate and appstreamcli validate, purges the package and
# checks that the user's data stayed.
#
# Usage: scripts/package_check.sh [output folder for the screenshot]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/package_check}

SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
needed=(lintian desktop-file-utils appstream dpkg-dev file xvfb xauth xdotool imagemagick)
scripts/need_packages.sh "${needed[@]}"

fail() { echo "package check: $*" >&2; exit 1; }

scripts/package.sh
deb=$(ls "$PWD"/build/quillmere_*.deb)
echo "== installing $deb"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -o DPkg::Lock::Timeout=300 "$deb"
echo "Depends: $(dpkg-query -W -f='${Depends}' quillmere)"

commands=(quillmere quillmere-contacts quillmere-key lunar-table)
for command in "${commands[@]}"; do
  [ "$(command -v "$command")" = "/usr/bin/$command" ] || fail "$command is not /usr/bin/$command"
  ! readelf -d "/usr/bin/$command" | grep -Eq 'RPATH|RUNPATH' || fail "$command has an RPATH"
  ! grep -qF "$PWD" "/usr/bin/$command" || fail "$command holds the build path $PWD"
  "$command" --help >/dev/null || fail "$command --help did not exit 0"
done

installed_tree() {
  find /usr/share/quillmere "${commands[@]/#//usr/bin/}" -printf '%p %m %s %T@\n' | sort
  find /usr/share/quillmere -type f -exec sha256sum {} + | sort
}
before=$(installed_tree)

# A new user: a scratch home owned by nobody when we are root.
home=$(mktemp -d)
run_as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
      env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY="${DISPLAY:-}" "$@"
  else
    env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY="${DISPLAY:-}" "$@"
  fi
}
[ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$home"

display=":$((200 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
xvfb_pid=$!
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

wait_window() {
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  fail "window '$1' did not appear"
}

echo "== starting the installed quillmere for a new user"
run_as_user quillmere &
program_pid=$!
password=$(wait_window '^密码输入$')
sleep 0.5
xdotool windowfocus --sync "$password" 2>/dev/null || true
xdotool key --window "$password" Return
main=$(wait_window '^Quillmere$')
sleep 2
mkdir -p "$out"
import -window root "$out/main_window.png"
echo "main window shown; screenshot in $out/main_window.png"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""

user_folder=$home/.local/share/quillmere
[ "$(stat -c %a "$user_folder")" = 700 ] || fail "$user_folder is not mode 700"
[ "$(stat -c %a "$home/.cache/quillmere")" = 700 ] || fail "$home/.cache/quillmere is not mode 700"
[ -f "$user_folder/data/friend.edb" ] || fail "no contact file in $user_folder/data"

echo "== quillmere-contacts from PATH"
printf 'BEGIN:VCARD\nVERSION:3.0\nFN:李四\nN:李;四;;;\nTEL:13800000000\nEND:VCARD\n' > "$home/phone.vcf"
[ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$home/phone.vcf"
echo "" | run_as_user quillmere-contacts import "$user_folder/data" "$home/phone.vcf"
echo "" | run_as_user quillmere-contacts export "$user_folder/data" "$home/contacts.vcf"
grep -q '李四' "$home/contacts.vcf" || fail "the exported contacts lack the imported one"

[ "$before" = "$(installed_tree)" ] || fail "files below /usr changed while the program ran"

echo "== lintian"
lintian --fail-on error --display-level '>=info' "$deb"
echo "== desktop-file-validate"
desktop-file-validate /usr/share/applications/quillmere.desktop
echo "== appstreamcli validate"
appstreamcli validate --no-net /usr/share/metainfo/org.example.quillmere.metainfo.xml

echo "== purging the package"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y -o DPkg::Lock::Timeout=300 quillmere
[ ! -e /usr/bin/quillmere ] && [ ! -e /usr/share/quillmere ] || fail "the package left files behind"
[ -f "$user_folder/data/friend.edb" ] || fail "purging removed the user's data"
echo "package check passed"
