// Reading an HTTP reply as it arrives: header fields, Content-Length and chunked bodies.
#include "net/reply.h"

#include <string.h>

#include "core/texts.h"

namespace {

enum Phase {
  kPrefix,        // the first bytes, until they are known to start "HTTP/" or not
  kStatusLine,
  kField,         // a header field, or the empty line that ends the header
  kBodyByLength,
  kBodyToClose,   // also the whole of a reply without a header
  kChunkSize,     // a chunk's size line, with any extension
  kChunkData,
  kChunkDataEnd,  // the line end after a chunk's data
  kTrailer,       // fields after the last chunk, up to an empty line
  kDone,
};

const char kHttp[] = "HTTP/";

// The largest size the reader takes: a length or a chunk beyond it is not a real page.
const uint64_t kMaxSize = (uint64_t)1 << 60;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }


int NameIs(const char *name, size_t length, const char *wanted) {
  if (strlen(wanted) != length) return 0;
  for (size_t i = 0; i < length; ++i)
    if (Lower(name[i]) != wanted[i]) return 0;
  return 1;
}

// The held part of the line, without the CR of a CR LF; 0 when the line ran past the buffer.
int HeldLine(ReplyReader *r, const char **begin, const char **end) {
  size_t n = r->lineLength;
  int whole = n < sizeof(r->line);
  if (!whole) n = sizeof(r->line);
  if (whole && n > 0 && r->line[n - 1] == '\r') --n;
  *begin = r->line;
  *end = r->line + n;
  return whole;
}

void Hold(ReplyReader *r, char c) {
  if (r->lineLength < sizeof(r->line)) r->line[r->lineLength] = c;
  ++r->lineLength;
}

// Content-Type's media type, without its parameters, in small letters; one too long for any
// real type is no type.
void TakeMediaType(ReplyReader *r, const char *begin, const char *end) {
  TrimSpan(&begin, &end);
  const char *p = begin;
  while (p < end && *p != ';' && !IsBlank(*p)) ++p;
  size_t n = (size_t)(p - begin);
  if (n >= sizeof(r->mediaType)) n = 0;
  for (size_t i = 0; i < n; ++i) r->mediaType[i] = Lower(begin[i]);
  r->mediaType[n] = '\0';
}

// A redirect's Location, as the server wrote it, for the worker to resolve; one with a control
// byte in it, or too long for the line buffer, is no location.
void TakeLocation(ReplyReader *r, const char *begin, const char *end) {
  TrimSpan(&begin, &end);
  size_t n = (size_t)(end - begin);
  r->location[0] = '\0';
  if (n >= sizeof(r->location)) return;
  for (size_t i = 0; i < n; ++i)
    if ((unsigned char)begin[i] < 0x20 || begin[i] == 0x7F) return;
  memcpy(r->location, begin, n);
  r->location[n] = '\0';
}

// The status line is kept for the log, cut to its buffer, with control bytes made harmless.
void TakeStatusLine(ReplyReader *r) {
  const char *begin, *end;
  HeldLine(r, &begin, &end);
  CopyPeerText(r->statusLine, sizeof(r->statusLine), begin, (size_t)(end - begin));
  // "HTTP/1.1 404 Not Found": the three digits after the first blank.
  const char *p = strchr(r->statusLine, ' ');
  r->status = 0;
  if (p && p[1] >= '1' && p[1] <= '5' && p[2] >= '0' && p[2] <= '9' && p[3] >= '0' &&
      p[3] <= '9' && (p[4] == '\0' || p[4] == ' '))
    r->status = (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
}

// A Content-Length value: digits, or a list of the same digits ("42, 42"), which some
// servers send when fields are merged.
int TakeLength(ReplyReader *r, const char *begin, const char *end) {
  for (;;) {
    const char *comma = (const char *)memchr(begin, ',', (size_t)(end - begin));
    const char *itemEnd = comma ? comma : end;
    const char *item = begin;
    TrimSpan(&item, &itemEnd);
    if (item == itemEnd) return REPLY_BAD_LENGTH;
    uint64_t value = 0;
    for (const char *p = item; p < itemEnd; ++p) {
      if (*p < '0' || *p > '9') return REPLY_BAD_LENGTH;
      value = value * 10 + (uint64_t)(*p - '0');
      if (value > kMaxSize) return REPLY_BAD_LENGTH;
    }
    if (r->lengthKnown && value != r->contentLength) return REPLY_BAD_LENGTH;
    r->lengthKnown = 1;
    r->contentLength = value;
    if (!comma) return REPLY_MORE;
    begin = comma + 1;
  }
}

// Transfer codings are listed in the order they were applied; only a last "chunked" frames
// the body. Any other coding leaves the body to end at the close.
void TakeTransferEncoding(ReplyReader *r, const char *begin, const char *end) {
  const char *last = end;
  while (last > begin && last[-1] != ',') --last;
  TrimSpan(&last, &end);
  r->transferEncoding = 1;
  r->chunked = NameIs(last, (size_t)(end - last), "chunked");
}

int TakeField(ReplyReader *r) {
  const char *begin, *end;
  int whole = HeldLine(r, &begin, &end);
  const char *colon = (const char *)memchr(begin, ':', (size_t)(end - begin));
  if (!colon) return REPLY_MORE;
  const char *value = colon + 1;
  if (NameIs(begin, (size_t)(colon - begin), "content-length")) {
    if (!whole) return REPLY_BAD_LENGTH;
    return TakeLength(r, value, end);
  }
  if (NameIs(begin, (size_t)(colon - begin), "transfer-encoding") && whole)
    TakeTransferEncoding(r, value, end);
  if (NameIs(begin, (size_t)(colon - begin), "content-type") && whole)
    TakeMediaType(r, value, end);
  if (NameIs(begin, (size_t)(colon - begin), "location"))
    TakeLocation(r, value, whole ? end : value);
  return REPLY_MORE;
}

// The empty line: the header says how the body ends.
int EndOfHeader(ReplyReader *r) {
  // An interim reply ("100 Continue") is followed by the real one, header and all.
  if (r->status >= 100 && r->status <= 199) {
    r->phase = kPrefix;
    r->lengthKnown = r->transferEncoding = r->chunked = 0;
    r->mediaType[0] = '\0';
    r->location[0] = '\0';
    return REPLY_MORE;
  }
  // These never carry a body, whatever their fields say.
  if (r->status == 204 || r->status == 304 || (!r->transferEncoding && r->lengthKnown &&
                                               r->contentLength == 0)) {
    r->framing = REPLY_NO_BODY;
    return REPLY_COMPLETE;
  }
  if (r->transferEncoding) {
    r->phase = r->chunked ? kChunkSize : kBodyToClose;
    r->framing = r->chunked ? REPLY_CHUNKED : REPLY_TO_CLOSE;
  } else if (r->lengthKnown) {
    r->left = r->contentLength;
    r->phase = kBodyByLength;
    r->framing = REPLY_BY_LENGTH;
  } else {
    r->phase = kBodyToClose;
    r->framing = REPLY_TO_CLOSE;
  }
  return REPLY_MORE;
}

// A chunk's size line: hexadecimal digits, then optionally blanks and ";extension".
int TakeChunkSize(ReplyReader *r) {
  const char *begin, *end;
  if (!HeldLine(r, &begin, &end)) return REPLY_BAD_CHUNK;
  uint64_t size = 0;
  const char *p = begin;
  for (; p < end; ++p) {
    char c = Lower(*p);
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) break;
    size = size * 16 + (uint64_t)digit;
    if (size > kMaxSize) return REPLY_BAD_CHUNK;
  }
  if (p == begin) return REPLY_BAD_CHUNK;
  while (p < end && IsBlank(*p)) ++p;
  if (p < end && *p != ';') return REPLY_BAD_CHUNK;
  if (size == 0) {
    r->phase = kTrailer;
  } else {
    r->left = size;
    r->phase = kChunkData;
  }
  return REPLY_MORE;
}

// One byte of a line of the header, a chunk line or the trailer. Returns REPLY_MORE or
// how the reply ended; `*keep` says whether the byte belongs in the saved page.
int TakeLineByte(ReplyReader *r, char c, int *keep) {
  *keep = r->phase == kPrefix || r->phase == kStatusLine || r->phase == kField;
  if (*keep) ++r->bodyStart;
  if (r->phase != kChunkSize && r->phase != kChunkDataEnd) {
    if (++r->headerBytes > REPLY_HEADER_LIMIT) return REPLY_HEADER_TOO_LONG;
  }
  if (r->phase == kPrefix) {
    if (c != kHttp[r->lineLength]) {
      // No status line: the whole reply is the page, to the close.
      r->phase = kBodyToClose;
      r->framing = REPLY_NO_HEADER;
      r->lineLength = 0;
      r->headerBytes = 0;
      r->bodyStart = 0;
      *keep = 1;
      return REPLY_MORE;
    }
    Hold(r, c);
    if (r->lineLength == sizeof(kHttp) - 1) r->phase = kStatusLine;
    return REPLY_MORE;
  }
  if (r->phase == kChunkDataEnd) {
    // Only CR LF (or a bare LF) may follow a chunk's data.
    if (c == '\r' && r->lineLength == 0) {
      Hold(r, c);
      return REPLY_MORE;
    }
    if (c != '\n') return REPLY_BAD_CHUNK;
    r->lineLength = 0;
    r->phase = kChunkSize;
    return REPLY_MORE;
  }
  if (c != '\n') {
    // A size line is short; one that runs on is not a chunked body.
    if (r->phase == kChunkSize && r->lineLength >= sizeof(r->line)) return REPLY_BAD_CHUNK;
    Hold(r, c);
    return REPLY_MORE;
  }
  int result = REPLY_MORE;
  const char *begin, *end;
  int empty = HeldLine(r, &begin, &end) && begin == end;
  switch (r->phase) {
  case kStatusLine:
    TakeStatusLine(r);
    r->phase = kField;
    break;
  case kField:
    result = empty ? EndOfHeader(r) : TakeField(r);
    break;
  case kChunkSize:
    result = TakeChunkSize(r);
    break;
  case kTrailer:
    if (empty) result = REPLY_COMPLETE;
    break;
  }
  r->lineLength = 0;
  return result;
}

} // namespace

void CopyPeerText(char *out, size_t size, const char *text, size_t length) {
  if (size == 0) return;
  size_t n = 0;
  for (; n < length && n + 1 < size && text[n] != '\0'; ++n) {
    unsigned char c = (unsigned char)text[n];
    out[n] = c < 0x20 || c == 0x7F ? '?' : (char)c;
  }
  out[n] = '\0';
}

void ReplyBegin(ReplyReader *r) {
  memset(r, 0, sizeof(*r));
  r->phase = kPrefix;
  r->result = REPLY_MORE;
}

int ReplyTake(ReplyReader *r, char *buf, size_t n, size_t *keep) {
  size_t in = 0, out = 0;
  while (in < n && r->result == REPLY_MORE) {
    if (r->phase == kBodyToClose || r->phase == kBodyByLength || r->phase == kChunkData) {
      size_t take = n - in;
      if (r->phase != kBodyToClose && take > r->left) take = (size_t)r->left;
      memmove(buf + out, buf + in, take);
      in += take;
      out += take;
      r->bodyBytes += take;
      if (r->phase == kBodyToClose) continue;
      r->left -= take;
      if (r->left == 0) {
        if (r->phase == kBodyByLength) r->result = REPLY_COMPLETE;
        else r->phase = kChunkDataEnd;
      }
      continue;
    }
    int kept;
    char c = buf[in++];
    int result = TakeLineByte(r, c, &kept);
    if (kept) buf[out++] = c;
    if (result != REPLY_MORE) r->result = result;
  }
  if (r->result == REPLY_COMPLETE) r->phase = kDone;
  *keep = out;
  return r->result;
}

int ReplyAtClose(const ReplyReader *r) {
  if (r->result != REPLY_MORE) return r->result;
  switch (r->phase) {
  case kBodyToClose:
  case kDone:
    return REPLY_COMPLETE;
  case kPrefix:
    // Nothing at all is an empty page; a few bytes of "HTTP/" are a header cut short.
    return r->lineLength == 0 ? REPLY_COMPLETE : REPLY_CUT_SHORT;
  default:
    return REPLY_CUT_SHORT;
  }
}

int ReplyStatusIsSuccess(const ReplyReader *r) { return r->status >= 200 && r->status <= 299; }

void ReplyReadSavedHeader(FILE *page, ReplyReader *r) {
  ReplyBegin(r);
  char piece[4096];
  size_t n;
  while (r->framing == REPLY_FRAMING_UNKNOWN && r->result == REPLY_MORE &&
         (n = fread(piece, 1, sizeof(piece), page)) > 0) {
    size_t keep;
    ReplyTake(r, piece, n, &keep);
  }
  rewind(page);
}
