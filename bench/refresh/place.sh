#!/usr/bin/env bash
# What a typed place costs, through the proxy pagesrv, which answers Open-Meteo's place search
# and forecast over https, in a tunnel with TLS as in the demo: a refresh of a place looks it
# up first and then fetches its forecast, two requests, each with its own handshake; the place found is kept, so the program's next refresh of it sends the forecast's
# request alone. Side by side, the same two refreshes of the position that the search finds,
# which never look anything up. Each round is one program run of two refreshes of source 0.
# Usage: bench/refresh/place.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail

source "$(dirname "$0")/common.sh"

build=$(realpath "${1:-build}")
rounds=${2:-20}
start_tls_pagesrv

# The rounds of the place and of the position take turns, so that the machine's load falls on
# both alike. Each run's two lines go to $work/<kind>.1 and $work/<kind>.2.
kinds=(place position)
sources=("Berlin" "52.5244, 13.4105")
for _ in $(seq "$rounds"); do
  for k in 0 1; do
    rm -f "$work/tarsel.ini"
    "$build/bin/bench-refresh" "$port" 0 2 "$work/tarsel.ini" "${sources[$k]}" > "$work/run"
    if [ "$(grep -c ' Done\. 10$' "$work/run")" != 2 ]; then
      echo "${kinds[$k]}: a refresh did not end Done. with 10 days:" >&2
      cat "$work/run" >&2
      exit 1
    fi
    sed -n 1p "$work/run" >> "$work/${kinds[$k]}.1"
    sed -n 2p "$work/run" >> "$work/${kinds[$k]}.2"
  done
done

# Medians of the whole refresh (from the command to the refilled view) and of its requests
# (from the command to the forecast's last byte: the worker's start, the look-up when there is
# one, then the forecast's connect and transfer), in ms.
total() { awk '{print $1 / 1000}' "$1" | median; }
requests() { awk '{print ($3 + $4) / 1000}' "$1" | median; }
printf "%-20s %17s   %17s\n" "" "first refresh" "second refresh"
printf "%-20s %8s %8s   %8s %8s\n" "source 0 holds" requests whole requests whole
for k in 0 1; do
  printf "%-20s %8.2f %8.2f   %8.2f %8.2f\n" "\"${sources[$k]}\"" \
    "$(requests "$work/${kinds[$k]}.1")" "$(total "$work/${kinds[$k]}.1")" \
    "$(requests "$work/${kinds[$k]}.2")" "$(total "$work/${kinds[$k]}.2")"
done
echo "$rounds rounds; medians, ms"
