// The program's one text search: a pattern with its skip table (Horspool's), built once and
// used on many texts. The page markers and the condition keywords are found with it.
#pragma once
#include <string.h>

struct SearchPattern {
  const char *text; // must stay valid and unchanged while the pattern is used
  int length;
  unsigned char skip[256];
};

void SearchPatternInit(SearchPattern *pattern, const char *text);
// The first occurrence of the pattern in the `length` bytes at `text`, or null; an empty
// pattern is found at the start. Inline: the page readers call it for every line.
inline const char *SearchFind(const SearchPattern *pattern, const char *text, int length) {
  int m = pattern->length;
  if (m == 0) return text;
  if (m > length) return nullptr;
  const unsigned char *s = (const unsigned char *)text;
  const unsigned char last = (unsigned char)pattern->text[m - 1];
  int i = m - 1;
  while (i < length) {
    unsigned char c = s[i];
    if (c == last && memcmp(s + i - (m - 1), pattern->text, (size_t)(m - 1)) == 0)
      return text + i - (m - 1);
    i += pattern->skip[c];
  }
  return nullptr;
}

