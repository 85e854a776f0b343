// Mending and encoding URLs for the request line.
#include "net/urltext.h"

#include <string.h>

#include "core/texts.h"

namespace {

// Appends the bytes of `text` to `out` at *used, each as %XX; false when they do not fit.
bool AppendEscaped(const unsigned char *text, size_t length, char *out, size_t size,
                   size_t *used) {
  static const char hex[] = "0123456789ABCDEF";
  if (*used + 3 * length >= size) return false;
  for (size_t i = 0; i < length; ++i) {
    out[(*used)++] = '%';
    out[(*used)++] = hex[text[i] >> 4];
    out[(*used)++] = hex[text[i] & 0x0F];
  }
  return true;
}

bool AppendByte(char c, char *out, size_t size, size_t *used) {
  if (*used + 1 >= size) return false;
  out[(*used)++] = c;
  return true;
}

int Finish(bool fits, char *out, size_t size, size_t used) {
  if (size == 0) return 0;
  out[fits ? used : 0] = '\0';
  return fits ? 1 : 0;
}

} // namespace

int MendUrl(const char *url, ULONG codePage, char *out, size_t size) {
  size_t used = 0;
  bool fits = size > 0;
  for (const char *p = url; fits && *p; ++p) {
    unsigned char b = (unsigned char)*p;
    if (b <= 0x20 || b == 0x7F) {
      fits = AppendEscaped(&b, 1, out, size, &used);
    } else if (b >= 0x80) {
      // The byte's character in UTF-8; a code page the platform cannot read leaves the
      // byte itself, still escaped, so the line stays well-formed.
      char one[2] = {(char)b, '\0'}, utf8[8];
      if (!WinCpTranslateString(hab, codePage, one, CP_UTF8, sizeof(utf8), utf8)) {
        utf8[0] = (char)b;
        utf8[1] = '\0';
      }
      fits = AppendEscaped((const unsigned char *)utf8, strlen(utf8), out, size, &used);
    } else {
      fits = AppendByte(*p, out, size, &used);
    }
  }
  return Finish(fits, out, size, used);
}

int PercentEncode(const char *text, char *out, size_t size) {
  size_t used = 0;
  bool fits = size > 0;
  for (const char *p = text; fits && *p; ++p) {
    char c = *p;
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~';
    fits = plain ? AppendByte(c, out, size, &used)
                 : AppendEscaped((const unsigned char *)p, 1, out, size, &used);
  }
  return Finish(fits, out, size, used);
}
