// Reading an HTTP reply as it arrives, in whatever pieces the network hands out.
//
// The status line and the header fields come first; they are kept as they are, because the
// parsers read the saved page from its first byte. The body then ends at its Content-Length,
// at the end of a chunked body (which is de-chunked, so the parsers see the plain body), or
// when the server closes, in that order of preference. A reply that does not begin with
// "HTTP/" has no header at all and ends when the server closes.
//
// The header is read here and nowhere else: what it says (the status, the media type, how
// the body is framed, where the body starts in the saved page) stays in the reader for the
// steps after it.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "core/replyheader.h"

// A header (status line and fields up to the empty line) longer than this is refused.
#define REPLY_HEADER_LIMIT 65536

// What ReplyTake and ReplyAtClose report.
#define REPLY_MORE 0           // the reply goes on: read more
#define REPLY_COMPLETE 1       // the reply has ended: stop reading
#define REPLY_HEADER_TOO_LONG 2
#define REPLY_BAD_LENGTH 3     // a Content-Length that is malformed or contradicts another
#define REPLY_BAD_CHUNK 4      // a chunked body that breaks its own framing
#define REPLY_CUT_SHORT 5      // the server closed before the end of the body

// The reader of a reply as it arrives; what the header said is its ReplyHeader part.
struct ReplyReader : ReplyHeader {
  int phase;                // where in the reply the next byte falls
  int result;               // REPLY_MORE until the reply has ended or failed
  uint64_t headerBytes;     // of the status line and fields so far
  char line[1024];          // the start of the header line (or chunk line) being read
  size_t lineLength;        // its length so far, which may run past the buffer
  char location[1024];      // the Location field, trimmed; "" for none or one too long
  int lengthKnown;          // a Content-Length field has been read
  uint64_t contentLength;
  int transferEncoding;     // a Transfer-Encoding field has been read
  int chunked;              // ... and its last coding is "chunked"
  uint64_t left;            // body bytes still to come, of the length or of the chunk
  uint64_t bodyBytes;       // body bytes delivered so far
};

void ReplyBegin(ReplyReader *r);

// Takes the next `n` bytes of the reply from `buf` and leaves at its start the bytes that
// belong in the saved page (the header as it came, the body without chunk framing); `*keep`
// gets their count. Bytes after the end of the reply are dropped. Returns REPLY_MORE,
// REPLY_COMPLETE, or a failure, which then stays.
int ReplyTake(ReplyReader *r, char *buf, size_t n, size_t *keep);

// The server has closed the connection: REPLY_COMPLETE when the reply may end there,
// REPLY_CUT_SHORT when its length or its chunks promised more (or the failure already met).
int ReplyAtClose(const ReplyReader *r);

// Text a peer chose (a status line, a certificate's name) made safe for the log, as the
// status line always is: the first `length` bytes of `text`, up to a NUL and cut to `size`
// bytes, with every control byte (below 0x20, and 0x7F) made a '?', so that no peer can end
// a log line or write a terminal's escapes into it.
void CopyPeerText(char *out, size_t size, const char *text, size_t length);

// True when the reply had a status line with a code from 200 to 299.
int ReplyStatusIsSuccess(const ReplyReader *r);

// Reads the header of a saved page (what ReplyTake kept) into `r`, as it was read when the
// reply arrived, and leaves the stream at its first byte. A page that ends inside its header
// leaves the framing unknown.
void ReplyReadSavedHeader(FILE *page, ReplyReader *r);
