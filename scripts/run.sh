#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tarsel on its demo set-up: a copy of the
# program in demo/, a sample page server on a free loopback port, and a settings file in
# demo/ that names that server as the proxy. Stops the page server when Tarsel closes.
# A place typed into a source is looked up over https: the page server answers the CONNECT
# itself, with a certificate from a demo authority made once in demo/, which the demo's run
# of Tarsel alone trusts, besides the system's own.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tarsel is a desktop program and no display was found (DISPLAY is not set): run it in" \
       "a desktop session, or under a virtual X server with: xvfb-run -a scripts/run.sh" >&2
  exit 1
fi

scripts/deps.sh
scripts/build.sh
bin="$root/${BUILD_DIR:-build}/bin"

demo="$root/demo"
mkdir -p "$demo"
cp "$bin/tarsel" "$bin/SO32DLL.so" "$bin/TCP32DLL.so" "$bin/TLS32DLL.so" "$demo/"
scripts/democerts.sh "$demo"

portfile=$(mktemp)
"$bin/pagesrv" --bind 127.0.0.1 --port 0 --port-file "$portfile" --log "$demo/pagesrv.log" \
  --tls-cert "$demo/pagesrv.pem" --tls-key "$demo/pagesrv.key" >/dev/null &
server=$!
trap 'kill $server 2>/dev/null || true; rm -f "$portfile"' EXIT
for _ in $(seq 100); do [ -s "$portfile" ] && break; sleep 0.05; done
port=$(tr -dc '0-9' < "$portfile")
if [ -z "$port" ]; then
  echo "The sample page server did not start." >&2
  exit 1
fi

# Only the demo folder's own settings file is ever written here. The third source's pages
# are Russian, in code page 1251: they are translated into 866, which the demo runs under,
# so their Cyrillic shows and their keywords are recognised.
"$bin/tarsel-ini" "$demo/tarsel.ini" set proxyHost=127.0.0.1 "proxyPort=$port" \
  charsetCodepage=1251 >/dev/null
echo "Sample pages on 127.0.0.1:$port; right-click the forecast and pick a source under Refresh."
# SSL_CERT_FILE adds the demo authority to what OpenSSL trusts, for this run alone: the
# system's folder of authorities (SSL_CERT_DIR) is still read.
SSL_CERT_FILE="$demo/demo-ca.pem" CODEPAGE=866 "$demo/tarsel"
