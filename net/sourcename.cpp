// Naming a source by the host its URL names, so that the Refresh submenu and the hosts page
// say what each pick fetches once a source points somewhere else than its own site.
#include "net/sourcename.h"

#include <string.h>

#include "core/forecast.h"
#include "core/texts.h"
#include "net/sourcefield.h"
#include "net/url.h"
#include "res/resids.h"

// "~" and the `length` bytes of `text`, without any "~" of their own (a second mnemonic
// mark), cut to `size`; false when no byte of the text is left.
static bool MarkName(const char *text, size_t length, char *name, size_t size) {
  size_t n = 0;
  name[n++] = '~';
  for (size_t i = 0; i < length && n + 1 < size; ++i)
    if (text[i] != '~') name[n++] = text[i];
  name[n] = '\0';
  return n > 1;
}

bool SourceHostName(int source, const char *url, char *name, size_t size) {
  char defaultUrl[STRING_SIZE];
  if (source < 0 || source >= SOURCE_COUNT || size < 2) return false;
  if (LoadStr(IDS_URL0 + (ULONG)source, defaultUrl) && strcmp(url, defaultUrl) == 0) return false;
  // A place or a position is named as the user typed it, without the blanks around it.
  SourceField field;
  int kind = ReadSourceField(url, &field);
  if (kind == FIELD_EMPTY) return false;
  if (kind != FIELD_URL) {
    const char *begin = url, *end = url + strlen(url);
    TrimSpan(&begin, &end);
    return MarkName(begin, (size_t)(end - begin), name, size);
  }
  // The host as a refresh finds it: after an optional "http://" or "https://", up to the
  // first '/'; the port, a query or a fragment written straight after it is no part of the
  // name.
  size_t scheme;
  ReadUrlScheme(url, &scheme);
  const char *host = url + scheme;
  return MarkName(host, strcspn(host, "/:?#"), name, size);
}
