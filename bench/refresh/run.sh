#!/usr/bin/env bash
# A full refresh of a 200 KB page, from the refresh command to the view refilled, side by
# side with curl fetching the same URL (curl's own time_total), twice over:
#   - through the proxy pagesrv, which closes after each reply;
#   - straight from Debian's nginx with keep-alive on, which holds the connection open after
#     its reply, so the refresh has to end at the reply's length as curl does. nginx listens
#     on port 80 in a private network namespace, where the program's direct connections go
#     (this part needs root for the namespace, and nginx installed; otherwise it is skipped).
# Both write the page to a file; curl also once more to /dev/null.
# Usage: bench/refresh/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# One row: RUNS refreshes of source $1 by the program ($2 the proxy port, 0 for a direct
# connection), then RUNS fetches of the same URL $3 by curl with the options after it.
compare() {
  local s=$1 proxy=$2 url=$3 ours file null ratio
  shift 3
  "$build/bin/bench-refresh" "$proxy" "$s" "$runs" "$work/tarsel.ini" "$url" > "$work/tarsel.$s"
  if grep -qv ' Done. 10$' "$work/tarsel.$s"; then
    echo "source $s: a run did not end Done. with 10 days:" >&2
    grep -v ' Done. 10$' "$work/tarsel.$s" >&2
    exit 1
  fi
  : > "$work/curl.$s"; : > "$work/null.$s"
  for _ in $(seq "$runs"); do
    curl -s -o "$work/page" "$@" -w '%{time_total}\n' "$url" >> "$work/curl.$s"
    curl -s -o /dev/null "$@" -w '%{time_total}\n' "$url" >> "$work/null.$s"
  done
  ours=$(awk '{print $1 / 1000}' "$work/tarsel.$s" | median)
  file=$(awk '{print $1 * 1000}' "$work/curl.$s" | median)
  null=$(awk '{print $1 * 1000}' "$work/null.$s" | median)
  ratio=$(awk -v a="$ours" -v b="$null" 'BEGIN {printf "%.2f", a / b}')
  printf "%-7s %12.2f %14.2f %18.2f %7s\n" "$s" "$ours" "$file" "$null" "$ratio"
}

header() {
  echo "$1"
  printf "%-7s %12s %14s %18s %7s\n" source "tarsel ms" "curl->file ms" "curl->/dev/null ms" ratio
}

# The nginx part, run by this script inside its private network namespace.
if [ "${1:-}" = --inside-namespace ]; then
  build=$2 runs=$3 work=$4
  ip link set lo up
  source "$(dirname "$0")/../../tests/net/servers.sh"
  if servers_as_root; then chmod 711 "$work" && chmod 755 "$work/www"; fi
  start_nginx "$work/nginx" "$work/www"
  trap 'kill "$nginx_pid" 2>/dev/null' EXIT
  header "straight from nginx, keep-alive on (the page's file as nginx serves it):"
  for s in 0 1 2; do compare "$s" 0 "http://127.0.0.1/source$s.html"; done
  exit 0
fi

build=$(realpath "${1:-build}")
runs=${2:-30}
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export QT_QPA_PLATFORM=offscreen TMPDIR="$work" XDG_RUNTIME_DIR="$work/runtime"

"$build/bin/pagesrv" --size 204800 > "$work/port" &
server=$!
for _ in $(seq 50); do grep -q PORT "$work/port" 2>/dev/null && break; sleep 0.1; done
port=$(awk '/PORT/ {print $2}' "$work/port")

urls=("http://www.usatoday.com/weather/basemaps/europe/nw260630.htm"
      "http://www.cnn.com/WEATHER/eu/Russia/St.PetersburgULLL.html"
      "http://weather.rambler.ru/db/weather/index.html?id=248")

header "through the proxy pagesrv, which closes after each reply:"
for s in 0 1 2; do compare "$s" "$port" "${urls[$s]}" --proxy "127.0.0.1:$port"; done
echo "page: $(wc -c < "$work/page") bytes of body; $runs runs each; medians; ratio = tarsel / curl->/dev/null"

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
  echo "page: $(wc -c < "$work/page") bytes of body; $runs runs each; medians; ratio = tarsel / curl->/dev/null"
fi
