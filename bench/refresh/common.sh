# Shared by the refresh benchmarks: the median of numbers one a line on standard input, and a
# page server to refresh from.
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# Sets work to a fresh folder, removed at exit, with the environment the program wants there
# (the offscreen platform, its temporary files and runtime folder in the folder), starts
# $build/bin/pagesrv with the arguments given, and sets port to its port.
start_pagesrv() {
  make_work
  run_pagesrv "$@"
}

# The same, the page server answering a CONNECT with TLS as in the demo: the demo's
# certificates are made in $work, and SSL_CERT_FILE names their authority to the program.
start_tls_pagesrv() {
  make_work
  sh "$(dirname "${BASH_SOURCE[0]}")/../../scripts/democerts.sh" "$work/certs"
  export SSL_CERT_FILE=$work/certs/demo-ca.pem
  run_pagesrv --tls-cert "$work/certs/pagesrv.pem" --tls-key "$work/certs/pagesrv.key" "$@"
}

make_work() {
  work=$(mktemp -d)
  server=
  trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
  mkdir -m 700 "$work/runtime"
  export QT_QPA_PLATFORM=offscreen TMPDIR="$work" XDG_RUNTIME_DIR="$work/runtime"
}

run_pagesrv() {
  "$build/bin/pagesrv" "$@" > "$work/port" &
  server=$!
  for _ in $(seq 50); do grep -q PORT "$work/port" 2>/dev/null && break; sleep 0.1; done
  port=$(awk '/PORT/ {print $2}' "$work/port")
}
