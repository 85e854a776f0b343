# Debian's nginx and squid, each started as a child of the caller from a configuration, logs
# and temporary folders under a folder of the caller's own. Source it; then:
#   start_nginx DIR WWW [MORE...]
#                          nginx on 127.0.0.1:80 serving the files in WWW, with Debian's stock
#                          keep-alive time (75 s); its pid in $nginx_pid, its log DIR/access.log;
#                          each file MORE is included in its http block (more servers)
#   nginx_tls_server CONF CERTS WWW
#                          writes to CONF, a file for start_nginx's MORE, a server for https
#                          on 127.0.0.1:443 serving the files in WWW with the certificate that
#                          tls_certs.sh made in CERTS for localhost
#   start_squid DIR NAME [RULES]
#                          squid on 127.0.0.1:3128, caching nothing, waiting until it passes
#                          on a request for http://127.0.0.1/NAME; its pid in $squid_pid; RULES,
#                          when given, are lines of its configuration that come before its
#                          access lines
# Port 80 needs a network namespace of one's own (tests/net/private_net.sh). Each returns 1,
# with the server's last log lines on stderr, when the server does not come up; start_squid
# returns as soon as squid has ended, with the reason from its log.

# As root, nginx's workers and squid change to another user, which needs a way into DIR.
servers_as_root() { [ "$(id -u)" = 0 ]; }

start_nginx() {
  local dir=$1 www=$2 more= file user=
  for file in "${@:3}"; do more+="include $file; "; done
  mkdir -p "$dir/tmp"
  if servers_as_root; then
    user="user $(id -un) $(id -gn);"
  fi
  cat > "$dir/nginx.conf" <<EOF
$user
worker_processes 1;
daemon off;
pid $dir/nginx.pid;
error_log $dir/error.log;
events { worker_connections 64; }
http {
  access_log $dir/access.log;
  client_body_temp_path $dir/tmp/body;
  proxy_temp_path $dir/tmp/proxy;
  fastcgi_temp_path $dir/tmp/fastcgi;
  uwsgi_temp_path $dir/tmp/uwsgi;
  scgi_temp_path $dir/tmp/scgi;
  keepalive_timeout 75s;
  default_type text/html;
  server {
    listen 127.0.0.1:80;
    root $www;
  }
  $more
}
EOF
  nginx -c "$dir/nginx.conf" -e "$dir/error.log" >/dev/null 2>&1 &
  nginx_pid=$!
  for _ in $(seq 100); do
    curl -s -o /dev/null http://127.0.0.1/ && return 0
    sleep 0.05
  done
  tail -3 "$dir/error.log" >&2
  return 1
}

nginx_tls_server() {
  cat > "$1" <<EOF
  server {
    listen 127.0.0.1:443 ssl;
    ssl_certificate $2/good.pem;
    ssl_certificate_key $2/good.key;
    root $3;
  }
EOF
}

start_squid() {
  local dir=$1 name=$2 rules=${3:-} user=
  mkdir -p "$dir"
  if servers_as_root; then
    # squid will not run as root.
    user="cache_effective_user nobody"
    chown nobody "$dir"
  fi
  cat > "$dir/squid.conf" <<EOF
http_port 127.0.0.1:3128
cache deny all
$rules
http_access allow localhost
http_access deny all
$user
pid_filename $dir/squid.pid
cache_log $dir/cache.log
access_log stdio:$dir/access.log
cache_store_log none
netdb_filename none
coredump_dir $dir
pinger_enable off
shutdown_lifetime 0 seconds
EOF
  squid -N -f "$dir/squid.conf" >"$dir/squid.out" 2>&1 &
  squid_pid=$!
  for _ in $(seq 200); do
    curl -s -o /dev/null --proxy 127.0.0.1:3128 "http://127.0.0.1/$name" && return 0
    kill -0 "$squid_pid" 2>/dev/null || break
    sleep 0.05
  done
  squid_failed "$dir"
  return 1
}

# Why squid in DIR did not come up, on stderr: its FATAL and ERROR lines (the reason comes
# before the lines of its shutdown), or its last lines when it wrote none, and what it said
# on stderr before its log was open.
squid_failed() {
  local dir=$1
  if kill -0 "$squid_pid" 2>/dev/null; then
    echo "squid is running but does not pass requests on" >&2
  else
    wait "$squid_pid" 2>/dev/null
    echo "squid ended with exit code $?" >&2
  fi
  grep -E 'FATAL|ERROR' "$dir/cache.log" >&2 2>/dev/null || tail -5 "$dir/cache.log" >&2 2>/dev/null
  [ -s "$dir/squid.out" ] && tail -5 "$dir/squid.out" >&2
  return 0
}
