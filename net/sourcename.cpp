// Naming the sources by what their URLs fetch, so that the Refresh submenu and the hosts page
// say what each pick fetches once a source points somewhere else than its own site, tell two
// sources on one host apart, and give each a mnemonic of its own.
#include "net/sourcename.h"

#include <stdio.h>
#include <string.h>

#include "core/texts.h"
#include "net/sourcefield.h"
#include "net/url.h"
#include "res/resids.h"

namespace {

struct Source {
  bool custom;  // named after its field, not by its own name
  bool isUrl;   // the field is a URL; `parts` holds it split
  UrlParts parts;
  char base[SOURCE_NAME_SIZE]; // the host, or the place or position as typed; no "~"
  char name[SOURCE_NAME_SIZE - 1]; // the name as shown, with room left for its "~"
};

// The `length` bytes of `text` without any "~" of their own, cut to `size`.
void CopyWithoutTilde(char *out, size_t size, const char *text, size_t length) {
  size_t n = 0;
  for (size_t i = 0; i < length && text[i] && n + 1 < size; ++i)
    if (text[i] != '~') out[n++] = text[i];
  out[n] = '\0';
}

// Upper-case by the process code page, so that 'a' and 'A' (or a Cyrillic letter and its
// capital) are one mnemonic, as the keyboard makes them.
char UpperLetter(char c) {
  char one[2] = {c, '\0'};
  COUNTRYCODE country = {0, 0};
  DosMapCase(1, &country, one);
  return one[0];
}

// A byte that can carry a mnemonic: an ASCII letter or digit, or a letter of the code page's
// upper half; punctuation and blanks cannot.
bool CanBeMnemonic(unsigned char c) {
  if (c >= 0x80) return true;
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Appends `text` to the text in `out` (`size` bytes), as much of it as fits.
void Append(char *out, size_t size, const char *text) {
  size_t n = strlen(out);
  while (*text && n + 1 < size) out[n++] = *text++;
  out[n] = '\0';
}

bool SameText(const char *a, const char *b) {
  for (; *a && *b; ++a, ++b)
    if (UpperLetter(*a) != UpperLetter(*b)) return false;
  return *a == *b;
}

// What a source's field names, without its mnemonic; false when the source's own name
// stands: its default URL, an empty field, or a URL without a host.
bool ReadBase(int source, const char *url, Source *s) {
  char defaultUrl[STRING_SIZE];
  if (LoadStr(IDS_URL0 + (ULONG)source, defaultUrl) && strcmp(url, defaultUrl) == 0) return false;
  SourceField field;
  int kind = ReadSourceField(url, &field);
  if (kind == FIELD_EMPTY) return false;
  if (kind != FIELD_URL) {
    // A place or a position is named as the user typed it, without the blanks around it.
    const char *begin = url, *end = url + strlen(url);
    TrimSpan(&begin, &end);
    CopyWithoutTilde(s->base, sizeof(s->base), begin, (size_t)(end - begin));
    return s->base[0] != '\0';
  }
  // The host as a refresh finds it: after an optional "http://" or "https://", up to the
  // first '/'; the port, a query or a fragment written straight after it is no part of the
  // name.
  size_t scheme;
  ReadUrlScheme(url, &scheme);
  const char *host = url + scheme;
  CopyWithoutTilde(s->base, sizeof(s->base), host, strcspn(host, "/:?#"));
  if (s->base[0] == '\0') return false;
  s->isUrl = SplitUrlText(url, &s->parts) == URL_OK;
  return true;
}

// The value of `key` in the query of `path` ("?a=1&key=value&..."), up to the next '&';
// null when the query holds no such key.
const char *QueryValue(const char *path, const char *key, size_t *length) {
  const char *query = strchr(path, '?');
  size_t keyLength = strlen(key);
  for (const char *p = query; p; p = strchr(p + 1, '&')) {
    if (strncmp(p + 1, key, keyLength) == 0 && p[1 + keyLength] == '=') {
      const char *value = p + 2 + keyLength;
      *length = strcspn(value, "&");
      return value;
    }
  }
  return nullptr;
}

// The place a URL asks about, as its text names it: a position given as latitude and
// longitude in its query, else the last part of its path ("Moscow" of wttr.in/Moscow).
// Empty when the path is "/" alone.
void UrlPlace(const UrlParts *parts, char *out, size_t size) {
  size_t latLength, lonLength;
  const char *lat = QueryValue(parts->path, "latitude", &latLength);
  const char *lon = QueryValue(parts->path, "longitude", &lonLength);
  if (lat && lon && latLength > 0 && lonLength > 0) {
    snprintf(out, size, "%.*s, %.*s", (int)latLength, lat, (int)lonLength, lon);
    return;
  }
  size_t end = strcspn(parts->path, "?");
  while (end > 0 && parts->path[end - 1] == '/') --end;
  size_t start = end;
  while (start > 0 && parts->path[start - 1] != '/') --start;
  CopyWithoutTilde(out, size, parts->path + start, end - start);
}

bool SameAddress(const UrlParts *a, const UrlParts *b) {
  return a->scheme == b->scheme && a->port == b->port;
}

// The name of source i when others read the same as it (`alike`, a bit per source): the
// first of its place, its port or its path that sets it apart from every one of them.
void TellApart(Source *sources, int i, unsigned alike) {
  Source &s = sources[i];
  char place[SOURCE_NAME_SIZE];
  UrlPlace(&s.parts, place, sizeof(place));
  bool byPlace = place[0] != '\0', byPort = true, byPath = true;
  for (int j = 0; j < SOURCE_COUNT; ++j) {
    if (!(alike & (1u << j)) || !sources[j].isUrl) continue;
    char other[SOURCE_NAME_SIZE];
    UrlPlace(&sources[j].parts, other, sizeof(other));
    if (SameText(place, other)) byPlace = false;
    if (SameAddress(&s.parts, &sources[j].parts)) byPort = false;
    if (strcmp(s.parts.path, sources[j].parts.path) == 0) byPath = false;
  }
  char port[8];
  snprintf(port, sizeof(port), ":%d", s.parts.port & 0xFFFF);
  if (byPlace) {
    s.name[0] = '\0';
    Append(s.name, sizeof(s.name), place);
    Append(s.name, sizeof(s.name), " (");
    Append(s.name, sizeof(s.name), s.base);
    Append(s.name, sizeof(s.name), ")");
  } else if (byPort) {
    Append(s.name, sizeof(s.name), port);
  } else if (byPath) {
    Append(s.name, sizeof(s.name), s.parts.path);
  }
}

// "~" before the first letter of `name` whose capital is not in `used`, which then takes it;
// the name as it stands when it has no such letter.
void MarkMnemonic(const char *name, char *out, size_t size, char *used, size_t usedSize) {
  size_t n = 0;
  bool marked = false;
  for (size_t i = 0; name[i] && n + 2 < size; ++i) {
    char upper = UpperLetter(name[i]);
    if (!marked && CanBeMnemonic((unsigned char)name[i]) && !strchr(used, upper)) {
      out[n++] = '~';
      marked = true;
      size_t u = strlen(used);
      if (u + 1 < usedSize) {
        used[u] = upper;
        used[u + 1] = '\0';
      }
    }
    out[n++] = name[i];
  }
  out[n] = '\0';
}

} // namespace

char MnemonicLetter(const char *text) {
  const char *tilde = text ? strchr(text, '~') : nullptr;
  return tilde && tilde[1] ? UpperLetter(tilde[1]) : '\0';
}

unsigned NameSources(const char *const urls[SOURCE_COUNT], const char *const own[SOURCE_COUNT],
                     const char *taken, char (*names)[SOURCE_NAME_SIZE]) {
  Source sources[SOURCE_COUNT];
  memset(sources, 0, sizeof(sources));
  // The letters taken: what else is shown, then the mnemonics of the sources' own names.
  char used[STRING_SIZE];
  snprintf(used, sizeof(used), "%s", taken ? taken : "");
  unsigned custom = 0;
  for (int i = 0; i < SOURCE_COUNT; ++i) {
    Source &s = sources[i];
    s.custom = urls[i] && ReadBase(i, urls[i], &s);
    if (s.custom) {
      custom |= 1u << i;
      snprintf(s.name, sizeof(s.name), "%s", s.base);
    } else {
      CopyWithoutTilde(s.base, sizeof(s.base), own[i], strlen(own[i]));
      char letter = MnemonicLetter(own[i]);
      size_t u = strlen(used);
      if (letter && u + 1 < sizeof(used)) {
        used[u] = letter;
        used[u + 1] = '\0';
      }
    }
  }
  for (int i = 0; i < SOURCE_COUNT; ++i) {
    if (!sources[i].custom || !sources[i].isUrl) continue;
    unsigned alike = 0;
    for (int j = 0; j < SOURCE_COUNT; ++j)
      if (j != i && SameText(sources[i].base, sources[j].base)) alike |= 1u << j;
    if (alike) TellApart(sources, i, alike);
  }
  for (int i = 0; i < SOURCE_COUNT; ++i) {
    if (sources[i].custom)
      MarkMnemonic(sources[i].name, names[i], SOURCE_NAME_SIZE, used, sizeof(used));
    else
      snprintf(names[i], SOURCE_NAME_SIZE, "%s", own[i]);
  }
  return custom;
}
