// The rule that tells a URL from a position and a place. It only looks at the text: a URL
// is still fetched as it stands, a position or a place goes through Open-Meteo.
#include "net/sourcefield.h"

#include <charconv>
#include <string.h>

#include "core/texts.h"

namespace {


bool Digit(char c) { return c >= '0' && c <= '9'; }

bool HostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || Digit(c) || c == '-' || c == '.';
}


void CopyPart(char *out, const char *begin, const char *end) {
  size_t n = (size_t)(end - begin);
  if (n >= FIELD_TEXT_SIZE) n = FIELD_TEXT_SIZE - 1;
  memcpy(out, begin, n);
  out[n] = '\0';
}

// One word of host-name characters with at least one '.', and perhaps a port after it:
// "wttr.in", "192.168.1.2", "example.org:8080". Whatever follows the ':' up to the end of the
// word counts as the port, so that "example.org:80x" is taken for a URL and its port is
// refused for what it is.
bool LooksLikeHost(const char *begin, const char *end) {
  const char *p = begin;
  bool dot = false;
  while (p < end && HostCharacter(*p)) dot |= *p++ == '.';
  if (!dot || p == begin || *begin == '.') return false;
  if (p < end && *p == ':')
    while (++p < end)
      if (IsBlank(*p) || *p == ',') return false;
  return p == end;
}

// A decimal number as people write a coordinate: a sign, digits, a point and more digits
// ("52.52", "-0.1", "13"). The C library's readers follow the locale's decimal sign, which
// under de_DE is a comma; from_chars always reads a point.
bool Coordinate(const char *begin, const char *end, double *out) {
  TrimSpan(&begin, &end);
  const char *p = begin;
  if (p < end && (*p == '+' || *p == '-')) ++p;
  int count = 0;
  while (p < end && Digit(*p)) ++p, ++count;
  if (p < end && *p == '.')
    for (++p; p < end && Digit(*p); ++p) ++count;
  if (count == 0 || p != end) return false;
  const char *from = *begin == '+' ? begin + 1 : begin;
  auto [stop, error] = std::from_chars(from, end, *out);
  return error == std::errc() && stop == end;
}

} // namespace

int ReadSourceField(const char *text, SourceField *field) {
  memset(field, 0, sizeof(*field));
  const char *begin = text, *end = text + strnlen(text, FIELD_TEXT_SIZE - 1);
  TrimSpan(&begin, &end);
  if (begin == end) return field->kind = FIELD_EMPTY;

  if (memchr(begin, '/', (size_t)(end - begin)) || LooksLikeHost(begin, end))
    return field->kind = FIELD_URL;

  const char *comma = (const char *)memchr(begin, ',', (size_t)(end - begin));
  double latitude, longitude;
  if (comma && Coordinate(begin, comma, &latitude) && Coordinate(comma + 1, end, &longitude)) {
    field->latitude = latitude;
    field->longitude = longitude;
    field->inRange = latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
    return field->kind = FIELD_POSITION;
  }

  const char *nameEnd = comma ? comma : end;
  const char *nameBegin = begin;
  TrimSpan(&nameBegin, &nameEnd);
  CopyPart(field->name, nameBegin, nameEnd);
  if (comma) {
    const char *qualifierBegin = comma + 1, *qualifierEnd = end;
    TrimSpan(&qualifierBegin, &qualifierEnd);
    CopyPart(field->qualifier, qualifierBegin, qualifierEnd);
  }
  return field->kind = FIELD_PLACE;
}
