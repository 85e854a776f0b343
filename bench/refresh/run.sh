#!/usr/bin/env bash
# Full refreshes of a 200 KB page, from the refresh command to the view refilled, side by
# side with curl fetching the same URL to /dev/null:
#   - through the proxy pagesrv, which closes after each reply;
#   - straight from Debian's nginx with keep-alive on, which holds the connection open after
#     its reply, so the refresh has to end at the reply's length as curl does. nginx listens
#     on port 80 in a private network namespace, where the program's direct connections go
#     (this part needs root for the namespace, and nginx installed; otherwise it is skipped);
#   - the same over https from the same nginx on port 443, with a certificate from a test
#     authority made with openssl (tests/net/tls_certs.sh) that both trust through
#     SSL_CERT_FILE, split into the TLS handshake (with the look-up and the connect: for
#     Tarsel until "Loading...", for curl its time_appconnect) and the transfer (the rest).
# Over http each refresh is split into its phases (medians, ms): connect (from the command:
# the worker's start, the modules, the look-up and the connect), transfer (the request sent
# and the reply read to its last byte and saved), parse, post-process (translation and
# classes), finish (file and socket closed, log line, outcome posted) and refill (the view
# refilled on the main thread); total is from the command to the refilled view. Beside them
# curl's connect (time_connect) and transfer (time_total - time_connect) to /dev/null, and its
# transfer once more into a file in the same folder as the program's temporary file, as the
# program saves each reply; ratio = the program's transfer / curl's to /dev/null.
# Usage: bench/refresh/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail

source "$(dirname "$0")/common.sh"

# Every run of source $1 ended "Done." with ten days.
check_runs() {
  if grep -qv ' Done. 10$' "$work/tarsel.$1"; then
    echo "source $1: a run did not end Done. with 10 days:" >&2
    grep -v ' Done. 10$' "$work/tarsel.$1" >&2
    exit 1
  fi
}

# One https row: RUNS refreshes of source $1 from URL $2 by the program, then RUNS fetches by
# curl to /dev/null, each split into the handshake and the transfer.
compare_tls() {
  local s=$1 url=$2 ours ourHs ourRest curl curlHs curlRest
  "$build/bin/bench-refresh" 0 "$s" "$runs" "$work/tarsel.ini" "$url" > "$work/tarsel.$s"
  check_runs "$s"
  : > "$work/null.$s"
  for _ in $(seq "$runs"); do
    curl -s -o /dev/null --cacert "$SSL_CERT_FILE" -w '%{time_appconnect} %{time_total}\n' "$url" \
      >> "$work/null.$s"
  done
  ours=$(awk '{print $1 / 1000}' "$work/tarsel.$s" | median)
  ourHs=$(awk '{print $2 / 1000}' "$work/tarsel.$s" | median)
  ourRest=$(awk '{print ($1 - $2) / 1000}' "$work/tarsel.$s" | median)
  curl=$(awk '{print $2 * 1000}' "$work/null.$s" | median)
  curlHs=$(awk '{print $1 * 1000}' "$work/null.$s" | median)
  curlRest=$(awk '{print ($2 - $1) * 1000}' "$work/null.$s" | median)
  printf "%-7s %9.2f %9.2f %9.2f   %9.2f %9.2f %9.2f   %6.2f %6.2f %6.2f\n" "$s" \
    "$ourHs" "$ourRest" "$ours" "$curlHs" "$curlRest" "$curl" \
    "$(awk -v a="$ourHs" -v b="$curlHs" 'BEGIN {print a / b}')" \
    "$(awk -v a="$ourRest" -v b="$curlRest" 'BEGIN {print a / b}')" \
    "$(awk -v a="$ours" -v b="$curl" 'BEGIN {print a / b}')"
}

# The median of column $1 of file $2, in ms.
col() { awk -v c="$1" '{print $c / 1000}' "$2" | median; }

# One row: RUNS refreshes of source $1 by the program ($2 the proxy port, 0 for a direct
# connection), then RUNS fetches of the same URL $3 by curl with the options after it.
compare() {
  local s=$1 proxy=$2 url=$3 out cout transfer ctransfer
  shift 3
  out=$work/tarsel.$s cout=$work/curl.$s
  "$build/bin/bench-refresh" "$proxy" "$s" "$runs" "$work/tarsel.ini" "$url" > "$out"
  check_runs "$s"
  : > "$cout"; : > "$cout.file"
  for _ in $(seq "$runs"); do
    curl -s -o /dev/null "$@" -w '%{time_connect} %{time_total}\n' "$url" >> "$cout"
    curl -s -o "$work/page" "$@" -w '%{time_connect} %{time_total}\n' "$url" >> "$cout.file"
  done
  transfer=$(col 4 "$out")
  ctransfer=$(awk '{print ($2 - $1) * 1000}' "$cout" | median)
  printf "%-6s %7.2f %8.2f %9.2f %6.2f %6.2f %7.2f %7.2f | %8.2f %9.2f %9.2f | %5.2f\n" "$s" \
    "$(col 1 "$out")" "$(col 3 "$out")" "$transfer" "$(col 5 "$out")" "$(col 6 "$out")" \
    "$(col 7 "$out")" "$(col 8 "$out")" "$(awk '{print $1 * 1000}' "$cout" | median)" \
    "$ctransfer" "$(awk '{print ($2 - $1) * 1000}' "$cout.file" | median)" \
    "$(awk -v a="$transfer" -v b="$ctransfer" 'BEGIN {print a / b}')"
}

header() {
  echo "$1"
  printf "%-6s %7s %8s %9s %6s %6s %7s %7s | %8s %9s %9s | %5s\n" source total connect transfer \
    parse post finish refill "curl con" "curl xfer" "to a file" ratio
}

# The nginx part, run by this script inside its private network namespace.
if [ "${1:-}" = --inside-namespace ]; then
  build=$2 runs=$3 work=$4
  ip link set lo up
  source "$(dirname "$0")/../../tests/net/servers.sh"
  if servers_as_root; then chmod 711 "$work" && chmod 755 "$work/www"; fi
  sh "$(dirname "$0")/../../tests/net/tls_certs.sh" "$work/certs"
  if servers_as_root; then chmod 755 "$work/certs" && chmod 644 "$work"/certs/*; fi
  nginx_tls_server "$work/tls.conf" "$work/certs" "$work/www"
  start_nginx "$work/nginx" "$work/www" "$work/tls.conf"
  trap 'kill "$nginx_pid" 2>/dev/null' EXIT
  header "straight from nginx, keep-alive on (the page's file as nginx serves it):"
  for s in 0 1 2; do compare "$s" 0 "http://127.0.0.1/source$s.html"; done
  echo
  echo "https from the same nginx, keep-alive on: handshake (hs), the rest, and the whole, in ms"
  printf "%-7s %9s %9s %9s   %9s %9s %9s   %6s %6s %6s\n" source "tarsel hs" rest whole \
    "curl hs" rest whole "hs" "rest" "whole"
  export SSL_CERT_FILE=$work/certs/ca.pem
  for s in 0 1 2; do compare_tls "$s" "https://localhost/source$s.html"; done
  exit 0
fi

build=$(realpath "${1:-build}")
runs=${2:-30}
start_pagesrv --size 204800

urls=("http://www.usatoday.com/weather/basemaps/europe/nw260630.htm"
      "http://www.cnn.com/WEATHER/eu/Russia/St.PetersburgULLL.html"
      "http://weather.rambler.ru/db/weather/index.html?id=248")

header "through the proxy pagesrv, which closes after each reply:"
for s in 0 1 2; do compare "$s" "$port" "${urls[$s]}" --proxy "127.0.0.1:$port"; done
echo "$runs runs each; medians, ms; ratio = the program's transfer / curl's transfer"

# The same pages become nginx's files.
mkdir -p "$work/www"
for s in 0 1 2; do curl -s -o "$work/www/source$s.html" --proxy "127.0.0.1:$port" "${urls[$s]}"; done
echo
if ! command -v nginx >/dev/null && ! [ -x /usr/sbin/nginx ]; then
  echo "nginx: skipped (not installed)"
elif ! unshare -mn true 2>/dev/null; then
  echo "nginx: skipped (no private network namespace here: run as root)"
else
  PATH=$PATH:/usr/sbin unshare -mn bash "$0" --inside-namespace "$build" "$runs" "$work"
  echo "pages of $(wc -c < "$work/www/source0.html") bytes; $runs runs each; medians"
fi
