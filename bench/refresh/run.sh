#!/usr/bin/env bash
# A full refresh of a 200 KB page through the proxy (pagesrv), from the refresh command to
# the view refilled, side by side with curl fetching the same URL through the same proxy
# (curl's own time_total). Both write the page to a file; curl also once more to /dev/null.
# Usage: bench/refresh/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-30}
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen TMPDIR="$work"

"$build/bin/pagesrv" --size 204800 > "$work/port" &
server=$!
for _ in $(seq 50); do grep -q PORT "$work/port" 2>/dev/null && break; sleep 0.1; done
port=$(awk '/PORT/ {print $2}' "$work/port")

urls=("http://www.usatoday.com/weather/basemaps/europe/nw260630.htm"
      "http://www.cnn.com/WEATHER/eu/Russia/St.PetersburgULLL.html"
      "http://weather.rambler.ru/db/weather/index.html?id=248")

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

printf "%-7s %12s %14s %18s %7s\n" source "tarsel ms" "curl->file ms" "curl->/dev/null ms" ratio
for s in 0 1 2; do
  "$build/bin/bench-refresh" "$port" "$s" "$runs" "$work/tarsel.ini" > "$work/tarsel.$s"
  if grep -qv ' Done. 10$' "$work/tarsel.$s"; then
    echo "source $s: a run did not end Done. with 10 days:" >&2
    grep -v ' Done. 10$' "$work/tarsel.$s" >&2
    exit 1
  fi
  : > "$work/curl.$s"; : > "$work/null.$s"
  for _ in $(seq "$runs"); do
    curl -s -o "$work/page" --proxy "127.0.0.1:$port" -w '%{time_total}\n' "${urls[$s]}" >> "$work/curl.$s"
    curl -s -o /dev/null --proxy "127.0.0.1:$port" -w '%{time_total}\n' "${urls[$s]}" >> "$work/null.$s"
  done
  ours=$(awk '{print $1 / 1000}' "$work/tarsel.$s" | median)
  file=$(awk '{print $1 * 1000}' "$work/curl.$s" | median)
  null=$(awk '{print $1 * 1000}' "$work/null.$s" | median)
  ratio=$(awk -v a="$ours" -v b="$null" 'BEGIN {printf "%.2f", a / b}')
  printf "%-7s %12.2f %14.2f %18.2f %7s\n" "$s" "$ours" "$file" "$null" "$ratio"
done
echo "page: $(wc -c < "$work/page") bytes with headers; $runs runs each; medians; ratio = tarsel / curl->/dev/null"
