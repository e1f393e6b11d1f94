#!/usr/bin/env bash
# Makes a certificate authority and a server certificate for 127.0.0.1 and
# localhost in the folder given, for the mail tests' own servers:
#   ca.pem            the authority (point QUILLMERE_CA_FILE at it)
#   server.pem/.key   the server's certificate and key, signed by it
#   other-ca.pem, stranger.pem/.key  a second authority and a certificate it
#                     signed, which the program must refuse
# Reuses what a previous call left in the folder.
set -euo pipefail
dir=${1:?usage: make_test_ca.sh FOLDER}
mkdir -p "$dir"
cd "$dir"
[ -f server.pem ] && [ -f stranger.pem ] && exit 0

make_authority() {  # name subject
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=$2" \
    -keyout "$1.key" -out "$1.pem" 2>/dev/null
}
make_server() {  # name authority
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
    -keyout "$1.key" -out "$1.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n' > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial \
    -days 3650 -extfile "$1.ext" -out "$1.pem" 2>/dev/null
  rm -f "$1.csr" "$1.ext"
}
make_authority ca "Quillmere test authority"
make_server server ca
make_authority other-ca "Unknown authority"
make_server stranger other-ca
chmod 600 ./*.key
