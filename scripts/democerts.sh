#!/bin/sh
# The demo's own certificate authority and the certificate the sample page server shows when
# it answers a CONNECT, made with Debian's openssl into folder $1:
#   demo-ca.pem         the demo authority: the demo's run alone trusts it (SSL_CERT_FILE)
#   pagesrv.pem/.key    for the hosts the demo reaches over https through the page server:
#                       Open-Meteo's place search and forecast, wttr.in and localhost
# Files that are there and still good for a day are kept; otherwise all three are made anew.
# The authority's key is thrown away once it has signed, so nothing can sign with it later.
# Usage: democerts.sh DIR
set -eu
dir=$1
hosts="geocoding-api.open-meteo.com api.open-meteo.com wttr.in localhost"
mkdir -p "$dir"
cd "$dir"

# Whether the three files are there, fit together, cover every host and stay valid a day.
good() {
  [ -s demo-ca.pem ] && [ -s pagesrv.pem ] && [ -s pagesrv.key ] || return 1
  for h in $hosts; do
    openssl verify -CAfile demo-ca.pem -verify_hostname "$h" pagesrv.pem >/dev/null 2>&1 ||
      return 1
  done
  openssl x509 -checkend 86400 -noout -in demo-ca.pem >/dev/null 2>&1 &&
    openssl x509 -checkend 86400 -noout -in pagesrv.pem >/dev/null 2>&1 &&
    [ "$(openssl x509 -pubkey -noout -in pagesrv.pem 2>/dev/null)" = \
      "$(openssl pkey -pubout -in pagesrv.key 2>/dev/null)" ]
}
good && exit 0

# P-256 keys, made in milliseconds; the keys are the owner's alone.
umask 077
work=$(mktemp -d ./certs.XXXXXX)
trap 'rm -rf "$work"' EXIT
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }
names=
for h in $hosts; do names="${names:+$names,}DNS:$h"; done
key "$work/ca.key"
openssl req -x509 -new -key "$work/ca.key" -out "$work/demo-ca.pem" -days 365 \
  -subj "/CN=Tarsel Demo Authority" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign 2>/dev/null
key "$work/pagesrv.key"
openssl req -new -key "$work/pagesrv.key" -out "$work/pagesrv.csr" -subj "/CN=Tarsel demo pages" \
  2>/dev/null
cat > "$work/leaf.cnf" <<EOF
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = $names
EOF
openssl x509 -req -in "$work/pagesrv.csr" -CA "$work/demo-ca.pem" -CAkey "$work/ca.key" \
  -CAcreateserial -CAserial "$work/ca.srl" -days 364 -sha256 -extfile "$work/leaf.cnf" \
  -out "$work/pagesrv.pem" 2>/dev/null
chmod 644 "$work/demo-ca.pem" "$work/pagesrv.pem"
mv -f "$work/pagesrv.key" "$work/pagesrv.pem" "$work/demo-ca.pem" .
good || { echo "democerts.sh: the certificates made in $dir do not verify" >&2; exit 1; }
