#!/bin/sh
# Makes a test authority and the server certificates the TLS tests serve, with Debian's
# openssl, into folder $1:
#   ca.pem                the test authority, the trust store the tests name in SSL_CERT_FILE
#   good.pem/.key         for localhost and 127.0.0.1, from the test authority
#   expired.pem/.key      the same names, from the test authority, valid only in 2020
#   wrong.pem/.key        for wrong.example and www.wrong.example, from the test authority
#   openmeteo.pem/.key    for Open-Meteo's place search and forecast hosts, from the test
#                         authority
#   self.pem/.key         for localhost and 127.0.0.1, signed by itself
#   unknown.pem/.key      for localhost and 127.0.0.1, from an authority nobody trusts
#   future.pem/.key       the same names, from the test authority, valid only from 2090
#   hostile-issuer.pem/.key  for localhost and 127.0.0.1, from an authority nobody trusts
#                         whose name holds a line feed, an escape and a bell
#   hostile-dns.pem/.key  from the test authority, for a DNS name that holds a line feed
#   hostile-cn.pem/.key   from the test authority, with no name but a common name that holds
#                         a line feed, an escape and a bell
#   cadir/                the test authority alone in a hashed folder, for SSL_CERT_DIR
# Keys are P-256, which are made in milliseconds.
set -eu
dir=$1
mkdir -p "$dir"
cd "$dir"

key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }

# An authority: $1 the file stem, $2 its name.
authority() {
  key "$1.key"
  openssl req -x509 -new -key "$1.key" -out "$1.pem" -days 30 -subj "/CN=$2" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
    2>/dev/null
}

# A server certificate: $1 stem, $2 subjectAltName, $3 the authority's stem ("" for none:
# signed by itself), then the dates: $4 start, $5 end (openssl ca's YYMMDDHHMMSSZ form), or
# none for now until 30 days on.
server() {
  stem=$1 names=$2 ca=$3
  first=${names%%,*}
  cn=${first#*:}
  key "$stem.key"
  if [ -z "$ca" ]; then
    openssl req -x509 -new -key "$stem.key" -out "$stem.pem" -days 30 -subj "/CN=$cn" \
      -addext "subjectAltName=$names" -addext basicConstraints=CA:FALSE 2>/dev/null
    return
  fi
  openssl req -new -key "$stem.key" -out "$stem.csr" -subj "/CN=$cn" 2>/dev/null
  mkdir -p "db.$ca"
  : > "db.$ca/index"
  [ -f "db.$ca/serial" ] || echo 1000 > "db.$ca/serial"
  cat > "$stem.cnf" <<EOF
[ca]
default_ca = test
[test]
dir = .
database = db.$ca/index
serial = db.$ca/serial
new_certs_dir = db.$ca
certificate = $ca.pem
private_key = $ca.key
default_md = sha256
policy = anything
unique_subject = no
copy_extensions = none
x509_extensions = leaf
[anything]
commonName = supplied
[leaf]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = $names
EOF
  if [ $# -ge 5 ]; then
    dates="-startdate $4 -enddate $5"
  else
    dates="-days 30"
  fi
  # shellcheck disable=SC2086
  openssl ca -batch -notext -config "$stem.cnf" $dates -in "$stem.csr" -out "$stem.pem" \
    2>"$stem.log" || { cat "$stem.log" >&2; exit 1; }
}

authority ca "Tarsel Test Authority"
authority other "Nobody's Authority"
here="DNS:localhost,IP:127.0.0.1"
server good "$here" ca
server expired "$here" ca 200101000000Z 201231000000Z
server wrong "DNS:wrong.example,DNS:www.wrong.example" ca
server openmeteo "DNS:geocoding-api.open-meteo.com,DNS:api.open-meteo.com" ca
server self "$here" ""
server unknown "$here" other
server future "$here" ca 20900101000000Z 20901231000000Z
# A certificate from the test authority made without openssl ca, whose configuration could
# not carry these names: $1 stem, $2 the common name as -subj takes it, $3 the extension
# lines in openssl's configuration syntax, where "\n" is a line feed.
from_test_authority() {
  key "$1.key"
  openssl req -new -key "$1.key" -out "$1.csr" -subj "/CN=$2" 2>/dev/null
  printf 'basicConstraints = CA:FALSE\n%s\n' "$3" > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 \
    -extfile "$1.ext" -out "$1.pem" 2>"$1.log" || { cat "$1.log" >&2; exit 1; }
}
# Names a hostile server might choose to forge a line of the log ("\/" is a slash to -subj).
authority hostile "$(printf 'Evil\nGET http:\\/\\/fake\\/\033[31m\007')"
server hostile-issuer "$here" hostile
from_test_authority hostile-dns "hostile" 'subjectAltName = DNS:evil\nGET http://fake/'
from_test_authority hostile-cn "$(printf 'Line\nGET http:\\/\\/fake\\/\033[2J\007')" ""
mkdir -p cadir
cp ca.pem cadir/
openssl rehash cadir >/dev/null 2>&1 || { echo "openssl rehash failed" >&2; exit 1; }
