#!/usr/bin/env bash
# The real binary against Debian's own servers: nginx with keep-alive on serves the sample
# pages on 127.0.0.1:80, and over TLS on port 443 with a certificate from a test authority
# made with openssl (named to the program in SSL_CERT_FILE), and squid stands in front of it.
# A direct refresh, and one through squid, over http and over https, each end "Done." well
# under a second, with the days of the page nginx served.
# Both servers keep the connection open after their reply, so a worker that reads until the
# server closes would sit at "Loading..." for nginx's keep-alive time.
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

# The pages, as pagesrv makes them for today, become nginx's files.
mkdir -p "$work/www"
for s in 0 1 2; do
  curl -s -o "$work/www/source$s.html" --proxy "127.0.0.1:$port" "http://www.example.test/source$s" ||
    fail "no page $s from pagesrv"
done

source "$(dirname "$0")/servers.sh"
sh "$(dirname "$0")/tls_certs.sh" "$work/certs" || fail "no test certificates"
cat > "$work/tls.conf" <<EOF
  server {
    listen 127.0.0.1:443 ssl;
    ssl_certificate $work/certs/good.pem;
    ssl_certificate_key $work/certs/good.key;
    root $work/www;
  }
EOF
# As root the servers run as other users, who need a way in.
servers_as_root && chmod 711 "$work" && chmod 755 "$work/www" "$work/certs" &&
  chmod 644 "$work"/certs/*
start_nginx "$work/nginx" "$work/www" "$work/tls.conf" || fail "nginx did not start"
# The program's folder gets the TLS module; the test authority is the only one it trusts.
cp "$bin/TLS32DLL.so" "$app/"
export SSL_CERT_FILE=$work/certs/ca.pem
pids+=("$nginx_pid")
start_squid "$work/squid" source0.html || fail "squid did not start"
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

# A refresh of source $1 from nginx, directly or through squid ($2: direct or squid), from
# URL $3, which nginx logs as the request for path $4 (the page's own path when not given).
refresh_case() {
  local s=$1 how=$2 url=$3 logged=${4:-/source$1.html} log before left ms
  if [ "$how" = direct ]; then
    "$bin/tarsel-ini" "$ini" set "url[$s]=$url" proxyHost= >/dev/null
  else
    "$bin/tarsel-ini" "$ini" set "url[$s]=$url" proxyHost=127.0.0.1 proxyPort=3128 >/dev/null
  fi
  log=$work/nginx/access.log
  before=$(grep -c "GET $logged " "$log")
  start_tarsel
  refresh_from "$s"
  # The run has ended when nginx has logged the request and the reply's file is gone.
  for _ in $(seq 1000); do
    left=$(ls "$work/tmp")
    [ "$(grep -c "GET $logged " "$log")" -gt "$before" ] && [ -z "$left" ] && break
    sleep 0.005
  done
  ms=$(( ($(date +%s%N) - refresh_sent) / 1000000 ))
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
echo "real servers: 5 passed, 0 failed"
