// The shared reading and copying rules of the page parsers.
#include "parsers/linereader.h"

#include <charconv>
#include <math.h>
#include <string.h>

void LineReaderInit(LineReader *reader, FILE *file) {
  reader->file = file;
  reader->pos = 0;
  reader->len = 0;
  reader->nextCr = reader->nextSub = reader->nextNul = reader->nextLoneCr = 0;
  reader->specialValid = false;
  reader->loneCrValid = false;
  reader->ended = false;
  reader->buf[0] = '\0';
}

static bool Fill(LineReader *reader) {
  reader->pos = 0;
  reader->len = fread(reader->buf, 1, sizeof reader->buf, reader->file);
  reader->specialValid = false;
  reader->loneCrValid = false;
  return reader->len > 0;
}

static size_t Next(const LineReader *reader, size_t cached, char c) {
  if (reader->specialValid && cached >= reader->pos) return cached;
  const char *at = (const char *)memchr(reader->buf + reader->pos, c, reader->len - reader->pos);
  return at ? (size_t)(at - reader->buf) : reader->len;
}

// The first byte at or after pos that the plain copy must stop at: CR, 0x1A or NUL.
static size_t NextSpecial(LineReader *reader) {
  reader->nextCr = Next(reader, reader->nextCr, '\r');
  reader->nextSub = Next(reader, reader->nextSub, '\x1a');
  reader->nextNul = Next(reader, reader->nextNul, '\0');
  reader->specialValid = true;
  size_t s = reader->nextCr;
  if (reader->nextSub < s) s = reader->nextSub;
  if (reader->nextNul < s) s = reader->nextNul;
  return s;
}

int ReadLine(LineReader *reader, char *line) {
  if (reader->ended) return -1;
  size_t n = 0;
  long firstNul = -1;
  for (;;) {
    if (reader->pos == reader->len && !Fill(reader)) {
      reader->ended = true;
      break;
    }
    const char *p = reader->buf + reader->pos;
    size_t special = NextSpecial(reader);
    size_t room = LINE_SIZE - 1 - n;
    size_t clean = special - reader->pos;
    if (clean > room) clean = room;
    const char *lf = (const char *)memchr(p, '\n', clean);
    if (lf) {
      size_t k = (size_t)(lf - p) + 1;
      memcpy(line + n, p, k);
      n += k;
      reader->pos += k;
      break;
    }
    memcpy(line + n, p, clean);
    n += clean;
    reader->pos += clean;
    if (n == LINE_SIZE - 1) break;
    if (reader->pos == reader->len) continue;
    char c = reader->buf[reader->pos++];
    if (c == '\r') {
      // The common CR LF ends the piece here and saves a round of the loop.
      if (reader->pos < reader->len && reader->buf[reader->pos] == '\n') {
        line[n++] = '\n';
        reader->pos++;
        break;
      }
      continue;
    }
    if (c == '\x1a') {
      reader->ended = true;
      break;
    }
    // A NUL byte of the page: kept, as the C library keeps it, but it ends the line's text.
    if (firstNul < 0) firstNul = (long)n;
    line[n++] = '\0';
    if (n == LINE_SIZE - 1) break;
  }
  if (n == 0) return -1;
  line[n] = '\0';
  return firstNul >= 0 ? (int)firstNul : (int)n;
}

// The end of the stretch from pos on in which the raw bytes match as the pieces do: up to the
// next 0x1A, NUL or lone CR. A CR right before its LF drops out of the piece without joining
// anything that was apart, since no marker holds a line feed; a CR at the end of the buffer
// may be either, so it ends the stretch.
static size_t CleanEnd(LineReader *reader) {
  NextSpecial(reader);
  if (!reader->loneCrValid || reader->nextLoneCr < reader->pos) {
    size_t from = reader->nextCr;
    reader->nextLoneCr = reader->len;
    while (from < reader->len) {
      const char *cr = (const char *)memchr(reader->buf + from, '\r', reader->len - from);
      if (!cr) break;
      size_t at = (size_t)(cr - reader->buf);
      if (at + 1 < reader->len && reader->buf[at + 1] == '\n') {
        from = at + 2;
        continue;
      }
      reader->nextLoneCr = at;
      break;
    }
    reader->loneCrValid = true;
  }
  size_t end = reader->nextSub < reader->nextNul ? reader->nextSub : reader->nextNul;
  return reader->nextLoneCr < end ? reader->nextLoneCr : end;
}

int SkipToMarker(LineReader *reader, char *line, const Marker *marker) {
  for (;;) {
    if (reader->ended) return -1;
    if (reader->pos == reader->len && !Fill(reader)) {
      reader->ended = true;
      return -1;
    }
    size_t end = CleanEnd(reader);
    const char *base = reader->buf + reader->pos;
    size_t span = end - reader->pos;
    const char *hit = FindMarker(marker, base, (int)span);
    // Whole lines before the hit (or before the stretch's last line feed) hold no marker and
    // none of their pieces can: they are passed over. The rest is read piece by piece.
    const char *limit = hit ? hit : base + span;
    const char *resume = base;
    for (const char *q = limit; q > base; --q)
      if (q[-1] == '\n') {
        resume = q;
        break;
      }
    reader->pos += (size_t)(resume - base);
    int n = ReadLine(reader, line);
    if (n < 0) return -1;
    if (FindMarker(marker, line, n)) return n;
  }
}

void RewindPage(LineReader *reader) {
  fseek(reader->file, 0, SEEK_SET);
  clearerr(reader->file);
  reader->pos = reader->len = 0;
  reader->specialValid = false;
  reader->loneCrValid = false;
  reader->ended = false;
}

void LineReaderFinish(LineReader *reader) {
  if (reader->pos < reader->len)
    fseek(reader->file, -(long)(reader->len - reader->pos), SEEK_CUR);
  reader->pos = reader->len = 0;
  reader->specialValid = false;
  reader->loneCrValid = false;
}

void CopyDayLabel(char *dayName, const char *field) {
  // strncpy, not a plain bounded copy: the rest of the field is zeroed as it always was.
  strncpy(dayName, field, sizeof(Day::label) - 1);
  dayName[sizeof(Day::label) - 1] = '\0';
  char *lt = strchr(dayName, '<');
  if (lt) *lt = '\0';
}

void CopyCondition(char *condition, const char *field, char stop) {
  strncpy(condition, field, sizeof(Day::condition) - 1);
  condition[sizeof(Day::condition) - 1] = '\0';
  char *cut = strchr(condition, stop);
  if (cut) *cut = '\0';
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as the C library's string-to-double conversion reads it in the "C"
// locale, whatever locale the process runs under: white space, a sign, digits with an
// optional point, an optional exponent; anything else reads as 0.0.
double ReadNumber(const char *field) {
  const char *s = field;
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (!IsDigit(*s) && !(*s == '.' && IsDigit(s[1]))) return 0.0;

  const char *e = s;
  const char *firstSignificant = nullptr;
  long intDigits = 0; // digits before the point, from the first significant one on
  long leadingZerosAfterPoint = 0;
  while (IsDigit(*e)) {
    if (!firstSignificant && *e != '0') firstSignificant = e;
    if (firstSignificant) ++intDigits;
    ++e;
  }
  if (*e == '.') {
    ++e;
    while (IsDigit(*e)) {
      if (!firstSignificant) {
        if (*e != '0')
          firstSignificant = e;
        else
          ++leadingZerosAfterPoint;
      }
      ++e;
    }
  }
  long exponent = 0;
  if (*e == 'e' || *e == 'E') {
    const char *x = e + 1;
    bool expNegative = false;
    if (*x == '+' || *x == '-') expNegative = *x++ == '-';
    if (IsDigit(*x)) {
      while (IsDigit(*x)) {
        if (exponent < 100000) exponent = exponent * 10 + (*x - '0');
        ++x;
      }
      if (expNegative) exponent = -exponent;
      e = x;
    }
  }

  double value = 0.0;
  std::from_chars_result r = std::from_chars(s, e, value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large gives infinity and too small gives zero, as the C library does.
    long magnitude = intDigits > 0 ? intDigits + exponent : exponent - leadingZerosAfterPoint;
    value = (firstSignificant && magnitude > 0) ? HUGE_VAL : 0.0;
  } else if (r.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

