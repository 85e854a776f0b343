// Horspool's search: the byte under the pattern's last position tells how far the pattern may
// move on without passing over a match. Shifts are kept in a byte; a pattern longer than 255
// bytes moves by at most 255, which is still safe.
#include "core/search.h"

#include <string.h>

void SearchPatternInit(SearchPattern *pattern, const char *text) {
  int m = (int)strlen(text);
  pattern->text = text;
  pattern->length = m;
  memset(pattern->skip, m > 255 ? 255 : m, sizeof pattern->skip);
  for (int i = 0; i < m - 1; ++i) {
    int s = m - 1 - i;
    pattern->skip[(unsigned char)text[i]] = (unsigned char)(s > 255 ? 255 : s);
  }
}
