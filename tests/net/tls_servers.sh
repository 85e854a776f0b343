#!/usr/bin/env bash
# Debian's nginx with TLS, and squid in front of it, for the https tests and the bench: a test
# authority and its certificates made with openssl (tls_certs.sh), then nginx and squid from
# configurations in a folder of this script's own, then COMMAND with its arguments, which
# finds what it needs in the environment:
#   SSL_CERT_FILE        the test authority, the only one trusted
#   TARSEL_TLS_CADIR     the same authority in a hashed folder, for SSL_CERT_DIR
#   TARSEL_TLS_WWW       the folder nginx serves: source0.html .. source2.html, the pages
#                        BIN_DIR's pagesrv makes for today, and index.html
#   TARSEL_TLS_LOG       nginx's log of requests: 'PORT "request line" host=... connection=...
#                        proxy-connection=...', one line a request
#   TARSEL_SQUID_LOG     squid's access log
# Ports on 127.0.0.1, all with keep-alive on (75 s):
#   443, 8443   TLS with a certificate for localhost and 127.0.0.1; redirects at /to-http
#               (to http), /loop-a and /loop-b (to each other), /hop1 .. /hop6 (a chain of
#               that many redirects, each a different kind, ending at /source0.html)
#   4431        an expired certificate          4432  one for wrong.example
#   4433        a self-signed certificate       4434  one from an authority nobody trusts
#   4435        TLS 1.1 at most                 4436  one valid only from 2090
#   4437, 4438, 4440  certificates whose issuer, DNS name or common name holds a line feed
#   8080        plain http; /to-https redirects to https://localhost/source0.html
#   3128        squid, which refuses CONNECT to port 4439 and passes every other request
# Runs under private_net.sh (port 80 and 443 free, loopback alone). Exits 77 when nginx,
# squid or openssl is missing.
# Usage: private_net.sh tls_servers.sh BIN_DIR COMMAND [ARGS...]
set -uo pipefail
[ -n "${TARSEL_PRIVATE_NET:-}" ] || { echo "runs under private_net.sh: skipped"; exit 77; }
PATH=$PATH:/usr/sbin
for tool in nginx squid openssl curl; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
here=$(cd "$(dirname "$0")" && pwd)
bin=$1
shift
work=$(mktemp -d)
nginx_pid= squid_pid= pagesrv_pid=
cleanup() {
  [ -n "$pagesrv_pid" ] && kill "$pagesrv_pid" 2>/dev/null
  [ -n "$squid_pid" ] && kill "$squid_pid" 2>/dev/null
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

sh "$here/tls_certs.sh" "$work/certs" || { echo "FAIL: no test certificates"; exit 1; }
mkdir -p "$work/www"
echo ok > "$work/www/index.html"
# The pages, as pagesrv makes them for today, become nginx's files.
"$bin/pagesrv" --bind 127.0.0.1 --port 0 --port-file "$work/pagesrv.port" >/dev/null &
pagesrv_pid=$!
for _ in $(seq 200); do [ -s "$work/pagesrv.port" ] && break; sleep 0.01; done
for s in 0 1 2; do
  curl -sS -o "$work/www/source$s.html" --proxy "127.0.0.1:$(cat "$work/pagesrv.port")" \
    "http://www.example.test/source$s" || { echo "FAIL: no page $s from pagesrv"; exit 1; }
done
kill "$pagesrv_pid"
wait "$pagesrv_pid" 2>/dev/null
pagesrv_pid=
export SSL_CERT_FILE=$work/certs/ca.pem TARSEL_TLS_WWW=$work/www TARSEL_TLS_LOG=$work/nginx/tls.log
export TARSEL_SQUID_LOG=$work/squid/access.log TARSEL_TLS_CADIR=$work/certs/cadir

# One TLS server: port, certificate stem, anything more.
tls_server() {
  cat <<EOF
  server {
    listen 127.0.0.1:$1 ssl;
    ssl_certificate $work/certs/$2.pem;
    ssl_certificate_key $work/certs/$2.key;
    root $work/www;
    access_log $work/nginx/tls.log tarsel;
    ${3:-}
  }
EOF
}
{
  echo "log_format tarsel '\$server_port \"\$request\" host=\$http_host connection=\$http_connection proxy-connection=\$http_proxy_connection';"
  tls_server "443 ssl; listen 127.0.0.1:8443" good '
    location = /to-http { return 301 http://127.0.0.1:8080/source0.html; }
    location = /loop-a { return 302 /loop-b; }
    location = /loop-b { return 302 https://localhost/loop-a; }
    location = /hop1 { return 302 /source0.html; }
    location = /hop2 { absolute_redirect off; return 303 /hop1; }
    location = /hop3 { add_header Location hop2; return 307; }
    location = /hop4 { add_header Location ./hop3; return 308; }
    location = /hop5 { add_header Location //localhost/hop4; return 301; }
    location = /hop6 { return 302 https://localhost:443/hop5; }'
  tls_server 4431 expired
  tls_server 4432 wrong
  tls_server 4433 self
  tls_server 4434 unknown
  tls_server 4435 good 'ssl_protocols TLSv1 TLSv1.1; ssl_ciphers DEFAULT:@SECLEVEL=0;'
  tls_server 4436 future
  tls_server 4437 hostile-issuer
  tls_server 4438 hostile-dns
  tls_server 4440 hostile-cn
  cat <<EOF
  server {
    listen 127.0.0.1:8080;
    root $work/www;
    access_log $work/nginx/tls.log tarsel;
    location = /to-https { return 301 https://localhost/source0.html; }
  }
EOF
} > "$work/tls.conf"

source "$here/servers.sh"
if servers_as_root; then
  chmod 711 "$work"
  chmod 755 "$work/www"
  chmod 755 "$work/certs"
  chmod 644 "$work"/certs/*
fi
start_nginx "$work/nginx" "$work/www" "$work/tls.conf" || { echo "FAIL: nginx did not start"; exit 1; }
curl -sS -o /dev/null --cacert "$SSL_CERT_FILE" https://localhost/index.html ||
  { echo "FAIL: nginx does not serve TLS"; tail -3 "$work/nginx/error.log"; exit 1; }
start_squid "$work/squid" index.html "acl refused port 4439
http_access deny CONNECT refused" || { echo "FAIL: squid did not start"; exit 1; }
curl -sS -o /dev/null --cacert "$SSL_CERT_FILE" --proxy 127.0.0.1:3128 https://localhost/index.html ||
  { echo "FAIL: squid does not tunnel to nginx"; exit 1; }

"$@"
