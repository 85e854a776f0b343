#!/usr/bin/env bash
# The real binary against Debian's own servers: nginx with keep-alive on serves the sample
# pages on 127.0.0.1:80, and over TLS on port 443 with a certificate from a test authority
# made with openssl (named to the program in SSL_CERT_FILE), and squid stands in front of it.
# A direct refresh, and one through squid, over http and over https, each end "Done." well
# under a second, with the days of the page nginx served.
# Both servers keep the connection open after their reply, so a worker that reads until the
# server closes would sit at "Loading..." for nginx's keep-alive time.
# Places typed into a source field are looked up the same ways, over https: nginx also
# answers as Open-Meteo's place search and forecast, over TLS with a certificate for their two
# hosts, with their recorded replies, and each place's request lines, status, log lines (read
# from the Log page) and stored days are checked; through squid, each goes through a CONNECT.
#
# Runs under private_net.sh, in a network namespace of its own where port 80 is free; each
# server runs from a configuration, logs and temporary folders inside the test's folder.
# Usage: private_net.sh real_servers_test.sh BIN_DIR SCREENSHOT_DIR XCLOSE
[ -n "${TARSEL_PRIVATE_NET:-}" ] || { echo "runs under private_net.sh: skipped"; exit 77; }
for server in nginx squid; do
  command -v "$server" >/dev/null || PATH=$PATH:/usr/sbin
  command -v "$server" >/dev/null || { echo "$server is not installed: skipped"; exit 77; }
done
source "$(dirname "$0")/../e2e/session.sh" "$@"
here=$(cd "$(dirname "$0")" && pwd)
command -v xclip >/dev/null || fail "xclip is not installed"
# Typed texts are stored, and read by the program, in code page 850.
export CODEPAGE=850

# The pages, as pagesrv makes them for today, become nginx's files.
mkdir -p "$work/www"
for s in 0 1 2; do
  curl -s -o "$work/www/source$s.html" --proxy "127.0.0.1:$port" "http://www.example.test/source$s" ||
    fail "no page $s from pagesrv"
done

source "$(dirname "$0")/servers.sh"
sh "$(dirname "$0")/tls_certs.sh" "$work/certs" || fail "no test certificates"
nginx_tls_server "$work/tls.conf" "$work/certs" "$work/www"

# Open-Meteo's two hosts, the place search and the forecast, are nginx's as well, on port 443
# with the test authority's certificate for those two names (chosen by the name the program
# sends in its TLS hello), and on no port in clear text: the test's
# own hosts file, mounted over /etc/hosts in this private mount namespace (the machine's
# stays as it is), names them 127.0.0.1 for the program's resolver and for squid, which reads
# /etc/hosts before it asks a name server. nginx answers with the services' recorded replies:
# the search's by the name asked for, exactly as the request line carries it (any other name
# finds nothing, one chosen name gets the search's 400), the forecast's always the same.
printf '127.0.0.1 localhost\n127.0.0.1 geocoding-api.open-meteo.com api.open-meteo.com\n' \
  > "$work/hosts"
mount --bind "$work/hosts" /etc/hosts || fail "the test's hosts file could not be mounted"
mkdir -p "$work/openmeteo"
cp "$here/../fixtures/geocoding/"*.json "$work/openmeteo/"
# The recorded forecast, its ten days dated from today on (dates of the same length, so its
# Content-Length holds): one whose days all lie in the past would fail as out of date.
forecast_reply=$work/openmeteo-berlin.http
today_dates=
for i in $(seq 0 9); do today_dates+="${today_dates:+,}\"$(date -d "+$i days" +%F)\""; done
sed "s/\"time\":\[[^]]*\]/\"time\":[$today_dates]/" "$here/../fixtures/services/openmeteo-berlin.http" \
  > "$forecast_reply"
sed '1,/^\r$/d' "$forecast_reply" > "$work/openmeteo/forecast.json"
cat > "$work/openmeteo.conf" <<EOF
  log_format request '\$scheme \$host "\$request" \$status';
  map \$arg_name \$place_reply {
    Berlin berlin.json;
    S%C3%A3o%20Paulo sao-paulo.json;
    Error%20400 error-400.json;
    default none.json;
  }
  server {
    listen 127.0.0.1:443 ssl;
    server_name geocoding-api.open-meteo.com;
    ssl_certificate $work/certs/openmeteo.pem;
    ssl_certificate_key $work/certs/openmeteo.key;
    access_log $work/nginx/openmeteo.log request;
    root $work/openmeteo;
    default_type application/json;
    location = /v1/search {
      error_page 400 /error-400.json;
      if (\$place_reply = error-400.json) { return 400; }
      try_files /\$place_reply =404;
    }
  }
  server {
    listen 127.0.0.1:443 ssl;
    server_name api.open-meteo.com;
    ssl_certificate $work/certs/openmeteo.pem;
    ssl_certificate_key $work/certs/openmeteo.key;
    access_log $work/nginx/openmeteo.log request;
    root $work/openmeteo;
    default_type application/json;
    location = /v1/forecast { try_files /forecast.json =404; }
  }
EOF
# As root the servers run as other users, who need a way in.
servers_as_root && chmod 711 "$work" && chmod 755 "$work/www" "$work/certs" "$work/openmeteo" &&
  chmod 644 "$work"/certs/* "$work"/openmeteo/*
start_nginx "$work/nginx" "$work/www" "$work/tls.conf" "$work/openmeteo.conf" ||
  fail "nginx did not start"
# The program's folder gets the TLS module; the test authority is the only one it trusts.
cp "$bin/TLS32DLL.so" "$app/"
export SSL_CERT_FILE=$work/certs/ca.pem
pids+=("$nginx_pid")
# squid logs the whole URL of each request, query and all.
start_squid "$work/squid" source0.html "strip_query_terms off" || fail "squid did not start"
pids+=("$squid_pid")
# Both hold the connection for a request like the program's.
curl -s -0 -D - -o /dev/null -H 'Connection: Keep-Alive' http://127.0.0.1/source0.html |
  grep -qi '^Connection: keep-alive' || fail "nginx does not keep the connection alive"
curl -s -0 -D - -o /dev/null --proxy 127.0.0.1:3128 -H 'Proxy-Connection: Keep-Alive' \
  http://127.0.0.1/source0.html | grep -qi '^Connection: keep-alive' ||
  fail "squid does not keep the connection alive"

# The stored days as tarsel-parse prints them, from the settings file.
stored_days() {
  "$bin/tarsel-ini" "$ini" | awk '
    /^dayCount / { print "days " $2 }
    /^day\[/ {
      split($1, key, /[][.]/); i = key[2]; name = key[4]; $1 = ""; sub(/^ /, "")
      value[i, name] = $0; if (i + 1 > n) n = i + 1
    }
    END {
      for (i = 0; i < n; i++)
        printf "%d\t%s\t%s\t%s\t%s\t%s\n", i, value[i, "dayName"], value[i, "condition"],
               value[i, "conditionClass"], value[i, "high"], value[i, "low"]
    }'
}

# Source $1 holds text $3 (UTF-8, stored in the program's code page), which the program
# fetches directly or through squid ($2: direct or squid).
use_source() {
  local proxy=(proxyHost=)
  [ "$2" = squid ] && proxy=(proxyHost=127.0.0.1 proxyPort=3128)
  "$bin/tarsel-ini" "$ini" set "url[$1]=$3" "${proxy[@]}" >/dev/null || fail "tarsel-ini set failed"
}

# Waits until nginx's log $1 has more than $2 lines that hold the text $3, and the reply's
# file is gone: the run has then ended. $ms is the time from the refresh's command.
await_run() {
  for _ in $(seq 1000); do
    [ "$(grep -cF -- "$3" "$1")" -gt "$2" ] && [ -z "$(ls "$work/tmp")" ] && break
    sleep 0.005
  done
  ms=$(( ($(date +%s%N) - refresh_sent) / 1000000 ))
}

# A refresh of source $1 from nginx, directly or through squid ($2: direct or squid), from
# URL $3, which nginx logs as the request for path $4 (the page's own path when not given).
refresh_case() {
  local s=$1 how=$2 url=$3 logged=${4:-/source$1.html} log before
  use_source "$s" "$how" "$url"
  log=$work/nginx/access.log
  before=$(grep -cF "GET $logged " "$log")
  start_tarsel
  refresh_from "$s"
  await_run "$log" "$before" "GET $logged "
  sleep 0.3
  shot "$wid" "$how-${url%%:*}-source$s"
  close_tarsel
  [ "$(field statusText)" = "Done." ] || fail "$how: the refresh ended '$(field statusText)' after $ms ms"
  [ "$(field dayCount)" = 10 ] || fail "$how: $(field dayCount) days stored"
  diff <(stored_days) <("$bin/tarsel-parse" "$s" "$work/www/source$s.html") >"$work/days.diff" ||
    fail "$how: the stored days are not the page's: $(cat "$work/days.diff")"
  [ "$ms" -lt 700 ] || fail "$how: the refresh took $ms ms"
  [ -z "$(ls "$work/tmp")" ] || fail "$how: left behind: $(ls "$work/tmp")"
  ok "$how from nginx, $url: Done. in $ms ms, the page's 10 days"
}

refresh_case 0 direct http://127.0.0.1/source0.html
refresh_case 1 squid http://127.0.0.1/source1.html
grep -q "127.0.0.1/source1.html" "$work/squid/access.log" || fail "the request did not pass through squid"
refresh_case 2 direct https://localhost/source2.html
refresh_case 0 squid https://localhost/source0.html
grep -q "CONNECT localhost:443" "$work/squid/access.log" || fail "the https request did not tunnel through squid"
# A letter beyond ASCII, stored in the program's code page, reaches nginx as UTF-8,
# percent-encoded, and names the UTF-8 file it serves.
cp "$work/www/source1.html" "$work/www/$(printf 'Z\303\274rich.html')"
refresh_case 1 direct "$(printf 'http://127.0.0.1/Z\303\274rich.html')" "/Z%C3%BCrich.html"

# The event log of the running program as the Log page of Settings shows it, without the
# times: Settings opened from the popup menu with the keyboard, the Log tab, the page's text
# selected and copied as a user would, and read back from the clipboard. With no window
# manager to give it back, the main window is given the keyboard first.
log_page() {
  local dialog
  xdotool windowfocus --sync "$wid" key shift+F10
  # The popup menu is a window of the program's own.
  for _ in $(seq 100); do
    [ "$(xdotool search --onlyvisible --class tarsel 2>/dev/null | wc -l)" -gt 1 ] && break
    sleep 0.02
  done
  xdotool key Return
  dialog=$(find_window '^Tarsel Configuration$' 100) || { echo "(Settings did not open)"; return 1; }
  xdotool windowfocus --sync "$dialog" key Right Tab ctrl+a ctrl+c
  sleep 0.1
  timeout 5 xclip -o -selection clipboard | sed 's|^[0-9]*/[0-9]*/[0-9]* [0-9:]*: ||'
}
# Closes Settings with Escape, as a user would.
close_settings() {
  xdotool key Escape
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^Tarsel Configuration$' >/dev/null 2>&1 || return 0
    sleep 0.02
  done
  fail "Escape did not close Settings"
}

# A place typed into source 0: the program reaches nginx as $1 (direct or squid), the field
# holds $2, and the refresh must end with status $3, having asked the search for name $4 as
# its request line carries it (answered with HTTP status $5), then for the forecast of
# position $6 ("LAT,LON", or "-" when no forecast may be asked), and having logged $7 (and
# then the forecast's GET).
place_case() {
  local how=$1 typed=$2 status=$3 name=$4 answer=$5 position=$6 logged=$7
  local log=$work/nginx/openmeteo.log lines last before tunnels search forecast= expected
  local days_before got
  use_source 0 "$how" "$typed"
  local cp850
  cp850=$(printf %s "$typed" | iconv -f UTF-8 -t CP850) || fail "$typed: not a text of code page 850"
  LC_ALL=C grep -qF "$cp850" "$ini" || fail "$typed: not stored in code page 850"
  "$bin/tarsel-ini" "$ini" set source=0 >/dev/null
  # A forecast must bring its own days; a failure must keep the last ones.
  [ "$status" = Done. ] && "$bin/tarsel-ini" "$ini" set dayCount=0 >/dev/null
  days_before=$(stored_days)
  search="/v1/search?name=$name&count=10&language=en&format=json"
  if [ "$position" != - ]; then
    forecast="/v1/forecast?latitude=${position%,*}&longitude=${position#*,}"
    forecast+="&daily=weather_code,temperature_2m_max,temperature_2m_min,precipitation_sum,precipitation_probability_max,wind_speed_10m_max,wind_direction_10m_dominant,sunrise,sunset"
    forecast+="&hourly=temperature_2m,precipitation_probability,precipitation,weather_code,wind_speed_10m,wind_direction_10m"
    forecast+="&current=temperature_2m,apparent_temperature,weather_code,wind_speed_10m,wind_direction_10m,relative_humidity_2m,is_day"
    forecast+="&timezone=auto&forecast_days=10"
    # A line of the log holds 233 bytes after its time stamp; a place's forecast URL is longer.
    get="GET https://api.open-meteo.com$forecast"
    logged+=$'\n'"${get:0:233}"
  fi
  # The run's last request: the forecast's, or the search's when no forecast may follow.
  last=${forecast:-$search}
  lines=$(wc -l < "$log")
  tunnels=$(grep -cF "CONNECT geocoding-api.open-meteo.com:443 " "$work/squid/access.log")
  before=$(grep -cF -- "$last" "$log")
  start_tarsel
  # F5 refreshes from the current source.
  xdotool windowfocus --sync "$wid"
  refresh_sent=$(date +%s%N)
  xdotool key F5
  await_run "$log" "$before" "$last"
  # The log line comes a moment after the reply's file is gone; a slow run gets more time.
  for _ in 1 2 3 4; do
    got=$(log_page)
    [ "$got" = "$logged" ] && break
    close_settings
    sleep 0.5
  done
  shot root "place-$how-${typed//[^A-Za-z]/}"
  close_settings
  close_tarsel
  [ "$got" = "$logged" ] || fail "$typed: the log says '$got', not '$logged'"
  [ "$(field statusText)" = "$status" ] ||
    fail "$typed: the refresh ended '$(field statusText)', not '$status', after $ms ms"
  # What nginx was asked, in its order, over TLS: through squid too, whose tunnel passes the
  # program's own requests on as they are.
  expected="https geocoding-api.open-meteo.com \"GET $search HTTP/1.0\" $answer"
  [ -n "$forecast" ] && expected+=$'\n'"https api.open-meteo.com \"GET $forecast HTTP/1.0\" 200"
  got=$(tail -n +$((lines + 1)) "$log")
  [ "$got" = "$expected" ] || fail "$typed: nginx was asked"$'\n'"$got"$'\n'"not"$'\n'"$expected"
  if [ "$how" = squid ]; then
    [ "$(grep -cF "CONNECT geocoding-api.open-meteo.com:443 " "$work/squid/access.log")" -gt "$tunnels" ] ||
      fail "$typed: the search did not tunnel through squid"
  fi
  if [ -n "$forecast" ]; then
    diff <(stored_days) <("$bin/tarsel-parse" 0 "$forecast_reply") >"$work/days.diff" ||
      fail "$typed: the stored days are not the forecast's: $(cat "$work/days.diff")"
  else
    [ "$(stored_days)" = "$days_before" ] || fail "$typed: the failed refresh changed the stored days"
  fi
  [ "$ms" -lt 700 ] || fail "$typed: the refresh took $ms ms"
  [ -z "$(ls "$work/tmp")" ] || fail "$typed: left behind: $(ls "$work/tmp")"
  ok "$typed, $how: $status in $ms ms; nginx was asked: $(tr '\n' ' ' <<<"$got")"
}

# The typed places: how the program reaches nginx, the text typed, the status it ends with,
# the name as the search's request line must carry it, the search's HTTP status, the position
# found ("-": none), and the log's line. The qualifier after the comma is not sent: it
# chooses among the search's results.
while IFS='|' read -r how typed status name answer position logged <&3; do
  place_case "$how" "$typed" "$status" "$name" "$answer" "$position" "$logged"
done 3<<'EOF'
direct|Berlin|Done.|Berlin|200|52.5244,13.4105|Berlin: Berlin, Land Berlin, Germany (52.5244, 13.4105)
squid|São Paulo|Done.|S%C3%A3o%20Paulo|200|-23.5475,-46.6361|São Paulo: São Paulo, São Paulo, Brazil (-23.5475, -46.6361)
direct|Berlin, Maryland|Done.|Berlin|200|38.3226,-75.2177|Berlin, Maryland: Berlin, Maryland, United States (38.3226, -75.2177)
direct|Xyzzy|Error.|Xyzzy|200|-|No place called "Xyzzy" was found
squid|Error 400|Error.|Error%20400|400|-|Place search failed: HTTP/1.1 400 Bad Request: "Parameter count must be between 1 and 100."
EOF
echo "real servers: 10 passed, 0 failed"
