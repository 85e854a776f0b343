#!/bin/sh
# Runs a test in its own network and mount namespaces: loopback only, port 80 free to bind,
# a resolver pointed at a name server on loopback that the test itself provides (or not), and
# a /dev/shm of its own: squid keeps shared memory there under fixed names, so a squid
# elsewhere on the machine (the system's own, or another test's) would otherwise stop the
# test's squid from starting. Inside, loopback also carries an address from outside the
# private ranges, named in TARSEL_PUBLIC_ADDRESS, for a server that stands in for one on the
# Internet; and TARSEL_SMALL_DISK names a folder on a file system of 1 MB, for a full disk.
# Exits 77 (skipped) where namespaces cannot be made.
conf=$(mktemp) || exit 77
small=$(mktemp -d) || exit 77
trap 'rm -f "$conf"; rmdir "$small"' EXIT
printf 'nameserver 127.0.0.1\noptions timeout:30 attempts:1\n' > "$conf"
unshare -mn true 2>/dev/null || { echo "no private namespaces here: skipped"; exit 77; }
TARSEL_PRIVATE_NET=1 unshare -mn sh -c '
  ip link set lo up || exit 77
  mount --bind "$0" /etc/resolv.conf || exit 77
  mount -t tmpfs -o mode=1777 tarsel-shm /dev/shm || exit 77
  # TEST-NET-2, an address no private range holds.
  ip addr add 198.51.100.7/32 dev lo && export TARSEL_PUBLIC_ADDRESS=198.51.100.7
  mount -t tmpfs -o size=1m tarsel-small "$1" && export TARSEL_SMALL_DISK="$1"
  shift
  exec "$@"' "$conf" "$small" "$@"
