#!/bin/sh
# Runs a test in its own network and mount namespaces: loopback only, port 80 free to bind,
# and a resolver pointed at a name server on loopback that the test itself provides (or not).
# Exits 77 (skipped) where namespaces cannot be made.
conf=$(mktemp) || exit 77
trap 'rm -f "$conf"' EXIT
printf 'nameserver 127.0.0.1\noptions timeout:30 attempts:1\n' > "$conf"
unshare -mn true 2>/dev/null || { echo "no private namespaces here: skipped"; exit 77; }
TARSEL_PRIVATE_NET=1 unshare -mn sh -c '
  ip link set lo up || exit 77
  mount --bind "$0" /etc/resolv.conf || exit 77
  exec "$@"' "$conf" "$@"
