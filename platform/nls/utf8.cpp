// UTF-8 as a code page (1208): translation to and from the byte code pages, character by
// character, through the same Unicode tables as the byte translations. Servers speak UTF-8,
// the program's texts are in its code page; this is where the two meet.
#include <string.h>

#include "nls/nls.h"

namespace nls {
namespace {

size_t EncodeUtf8(char32_t u, unsigned char *out) {
  if (u < 0x80) {
    out[0] = (unsigned char)u;
    return 1;
  }
  if (u < 0x800) {
    out[0] = (unsigned char)(0xC0 | u >> 6);
    out[1] = (unsigned char)(0x80 | (u & 0x3F));
    return 2;
  }
  if (u < 0x10000) {
    out[0] = (unsigned char)(0xE0 | u >> 12);
    out[1] = (unsigned char)(0x80 | (u >> 6 & 0x3F));
    out[2] = (unsigned char)(0x80 | (u & 0x3F));
    return 3;
  }
  out[0] = (unsigned char)(0xF0 | u >> 18);
  out[1] = (unsigned char)(0x80 | (u >> 12 & 0x3F));
  out[2] = (unsigned char)(0x80 | (u >> 6 & 0x3F));
  out[3] = (unsigned char)(0x80 | (u & 0x3F));
  return 4;
}

// The character of one byte of a code page, or of one UTF-8 sequence, at the start of `s`,
// which has `left` bytes before its end; *length its bytes, 0 at the end of the text.
char32_t NextCharacter(ULONG cp, const unsigned char *s, size_t left, size_t *length) {
  if (left == 0) {
    *length = 0;
    return 0;
  }
  if (cp == kUtf8) {
    size_t pos = 0;
    char32_t u = NextUtf8(s, left, &pos);
    *length = pos;
    return u;
  }
  *length = 1;
  return s[0] < 0x80 ? s[0] : ByteToUnicode(cp, s[0]);
}

} // namespace

void AppendUtf8(char32_t u, std::string *out) {
  unsigned char bytes[4];
  out->append((const char *)bytes, EncodeUtf8(u, bytes));
}

bool TranslateWithUtf8(ULONG from, const char *src, ULONG to, char *dst, size_t size) {
  if (size == 0) return false;
  if ((from != kUtf8 && !IsCodePageSupported(from)) || (to != kUtf8 && !IsCodePageSupported(to)))
    return false;
  // The source may be the target: the text is read whole first. A UTF-8 text is no shorter
  // than its byte form, so only a translation into UTF-8 can outgrow its source.
  size_t srcLength = strlen(src);
  unsigned char stackCopy[512];
  unsigned char *copy = srcLength < sizeof stackCopy ? stackCopy : new unsigned char[srcLength + 1];
  memcpy(copy, src, srcLength + 1);

  const unsigned char *s = copy;
  unsigned char *out = (unsigned char *)dst;
  size_t used = 0, length = 0;
  for (;; s += length) {
    char32_t u = NextCharacter(from, s, srcLength - (size_t)(s - copy), &length);
    if (length == 0) break;
    unsigned char bytes[4];
    size_t n;
    if (to == kUtf8) {
      n = EncodeUtf8(u, bytes);
    } else {
      int b = u < 0x80 ? (int)u : UnicodeToByte(to, u);
      bytes[0] = b > 0 ? (unsigned char)b : kSubstitute;
      n = 1;
    }
    // A character that does not fit whole is left out, with everything after it.
    if (used + n + 1 > size) break;
    memcpy(out + used, bytes, n);
    used += n;
  }
  out[used] = '\0';
  if (copy != stackCopy) delete[] copy;
  return true;
}

} // namespace nls
