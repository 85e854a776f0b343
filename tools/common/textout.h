// How the tools print the program's texts and temperatures: texts up to their NUL (or the
// end of the field), escaped byte by byte; floats in the shortest form that reads back the
// same.
#pragma once
#include <charconv>
#include <stddef.h>
#include <string>

namespace textout {

inline std::string Escape(const char *text, size_t size) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size && text[i]; ++i) {
    unsigned char c = (unsigned char)text[i];
    switch (c) {
    case '\\': out += "\\\\"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    default:
      if (c < 0x20 || c >= 0x7F) {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
      } else {
        out += (char)c;
      }
    }
  }
  return out;
}

inline std::string Float(float value) {
  char buf[64];
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

} // namespace textout
