// What the header of a stored reply said, as the network read it once when the reply
// arrived: the status, the media type, how the body was framed and where it starts. The
// readers of a reply decide from it which reader runs and how a failure reads.
#pragma once
#include <stdint.h>

// How the body ends, once the header has said so.
#define REPLY_FRAMING_UNKNOWN 0 // the header has not ended yet
#define REPLY_NO_HEADER 1       // no status line: the whole reply is the page, to the close
#define REPLY_BY_LENGTH 2       // at its Content-Length
#define REPLY_CHUNKED 3         // at its last chunk
#define REPLY_TO_CLOSE 4        // when the server closes
#define REPLY_NO_BODY 5         // never: a 204, a 304 or a length of zero

struct ReplyHeader {
  char statusLine[256];     // the first line, without its line end; "" for no header
  int status;               // its status code; 0 when there is none
  char mediaType[128];      // Content-Type's type/subtype in small letters; "" for none
  int framing;              // REPLY_FRAMING_UNKNOWN until the header has ended
  uint64_t bodyStart;       // where the body starts in the saved page (interim replies and
                            // the final header come before it)
};
