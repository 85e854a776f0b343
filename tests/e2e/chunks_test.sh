#!/usr/bin/env bash
# Black-box test: the real binary, in Xvfb, keeps the chunks of its settings file that it does
# not know. After the record and TRSX the file holds a chunk of another tag, a later version
# of TRSX and then a damaged chunk; a start and a close (with the window moved, so the record
# is written anew) keep the first two byte for byte after the program's own TRSX and drop the
# damaged one.
# Usage: chunks_test.sh BIN_DIR SCREENSHOT_DIR XCLOSE
source "$(dirname "$0")/session.sh" "$@"

# A chunk: tag, version, the length of the payload and CRC, the payload, the CRC-32 of it all.
chunk() {
  python3 -c '
import struct, sys, zlib
tag, version, payload = sys.argv[1].encode(), int(sys.argv[2]), sys.argv[3].encode()
head = tag + struct.pack("<HH", version, len(payload) + 4) + payload
sys.stdout.buffer.write(head + struct.pack("<I", zlib.crc32(head)))' "$@"
}

"$bin/tarsel-ini" "$ini" set refreshInterval=0 >/dev/null || fail "tarsel-ini set failed"
[ "$(stat -c %s "$ini")" = 1706 ] || fail "the file is not the record and TRSX"
chunk WIND 1 "north-east, 12 km/h" >"$work/wind"
chunk TRSX 2 "a later program's fields" >"$work/later"
chunk HOUR 1 "damaged" >"$work/damaged"
printf 'X' | dd of="$work/damaged" bs=1 seek=9 conv=notrunc status=none
cat "$work/wind" "$work/later" >"$work/kept"
cat "$ini" "$work/kept" "$work/damaged" >"$work/ini" && cp "$work/ini" "$ini"
"$bin/tarsel-ini" "$ini" | grep -qx "chunk\[0\] WIND version 1, 31 bytes: not known, kept as it is" ||
  fail "tarsel-ini does not list the unknown chunk: $("$bin/tarsel-ini" "$ini")"

start_tarsel
shot "$wid" 1-started
xdotool windowmove "$wid" 150 170
sleep 0.5
close_tarsel
[ "$(field windowX)" != 0 ] || fail "the close did not write the record anew"
size=$(stat -c %s "$ini")
want=$((1706 + $(stat -c %s "$work/kept")))
[ "$size" = "$want" ] || fail "the file is $size bytes, not $want: the kept chunks after TRSX"
tail -c +1707 "$ini" | cmp -s - "$work/kept" || fail "the chunks after TRSX are not those of the file"
head -c 1686 "$ini" | tail -c 8 | od -An -c | tr -s ' ' | grep -q 'T R S X 001 \\0 024 \\0' ||
  fail "TRSX version 1 is not the first chunk"
ok "the unknown chunk and the later TRSX kept byte for byte through a start and a close; the damaged one dropped"
echo "e2e chunks: 1 passed, 0 failed"
