#!/usr/bin/env bash
# Black-box test: the real binary, in Xvfb, keeps the chunks of its settings file that it does
# not know. After the record and TRSX the file holds a chunk of another tag, a later version
# of TRSX and then a damaged chunk; a start and a close (with the window moved, so the record
# is written anew) keep the first two byte for byte after the program's own TRSX and drop the
# damaged one. Then the forecast's values: a file with TRSO and TRSW (the weather now and
# hours from two hours ago on) has them again after a start and a close, less the two hours
# that are past.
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

# TRSW of the weather now and 26 hours by the local clock, from two hours before this one.
# Prints "FIRST LAST" of the hours not past at times $2 and $3 (UTC seconds), as tarsel-ini
# shows an hour's date and time, when $1 is "expect"; writes the chunk otherwise.
weather() {
  python3 -c '
import datetime, struct, sys, zlib
now = datetime.datetime.now().replace(minute=0, second=0, microsecond=0)
hours = [now - datetime.timedelta(hours=2) + datetime.timedelta(hours=i) for i in range(26)]
if sys.argv[1] == "expect":
    for t in sys.argv[2:]:
        at = datetime.datetime.fromtimestamp(int(t))
        first = next(h for h in hours if h + datetime.timedelta(hours=1) > at)
        print(first.strftime("%Y-%m-%d %H:%M"), end=" ")
    sys.exit()
body = struct.pack("<HH", 0, len(hours))
body += struct.pack("<Bbqfffffi", 1, 1, 1766586720, 3.5, 1.0, 12.0, 270.0, 81.0, 61)
for h in hours:
    body += struct.pack("<Ihfffffi", h.year * 10000 + h.month * 100 + h.day, h.hour * 60,
                        float(h.hour), 0.5, 80.0, 10.0, float("nan"), 61)
head = b"TRSW" + struct.pack("<HH", 1, len(body) + 4) + body
sys.stdout.buffer.write(head + struct.pack("<I", zlib.crc32(head)))' "$@"
}
"$bin/tarsel-ini" "$ini" set rainHours=6 windUnit=4 >/dev/null || fail "tarsel-ini set failed"
head -c $((1706 + 18)) "$ini" >"$work/ini"
weather write >>"$work/ini"
cp "$work/ini" "$ini"
[ "$(field hourCount)" = 26 ] && [ "$(field now.time)" = 1766586720 ] ||
  fail "tarsel-ini does not read the TRSW made here: $("$bin/tarsel-ini" "$ini" | grep -v '^day\|^url')"
before=$(date +%s)
start_tarsel
shot "$wid" 2-started-with-trsw
close_tarsel
after=$(date +%s)
[ "$(field rainHours)" = 6 ] && [ "$(field windUnit)" = 4 ] || fail "the options are not kept"
[ "$(field now.known)" = 1 ] && [ "$(field now.time)" = 1766586720 ] && [ "$(field now.humidity)" = 81 ] ||
  fail "the weather now is not there after the restart"
first=$(field 'hour[0]' | cut -d' ' -f1-2)
expected=$(weather expect "$before" "$after")
case " $expected" in *" $first "*) ;; *) fail "the first hour kept is $first, not the one of now ($expected)" ;; esac
count=$(field hourCount)
[ "$count" = 24 ] || [ "$count" = 23 ] || fail "$count hours kept, not the 24 from this one on"
field "hour[$((count - 1))]" | grep -q ' windDirection nan weatherCode 61$' ||
  fail "the last hour is not as stored: $(field "hour[$((count - 1))]")"
ok "the options, the weather now and the hours from this one on are there again after a restart"
echo "e2e chunks: 2 passed, 0 failed"
