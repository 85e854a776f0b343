// URLs as they go on the wire. A URL is typed in the program's code page; a request line
// carries only printable ASCII, so the rest travels as UTF-8, percent-encoded.
#pragma once
#include <stddef.h>

#include "os2.h"

// Copies `url`, written in code page `codePage`, into `out` (`size` bytes) in a form fit for
// a request line: a space, a control byte or a byte from 0x80 up becomes its character in
// UTF-8, percent-encoded ("S\xC6o Paulo" under 850 gives "S%C3%A3o%20Paulo"); every other
// byte, a '%' and so an escape that is already there among them, stays as it is. 0 when the
// result does not fit, and then `out` holds "".
int MendUrl(const char *url, ULONG codePage, char *out, size_t size);

// Percent-encodes a UTF-8 text for a query value: every byte but the letters, the digits and
// "-._~" becomes %XX. 0 when the result does not fit, and then `out` holds "".
int PercentEncode(const char *text, char *out, size_t size);
