// Splitting page URLs and resolving the URLs that redirects name.
#include "net/url.h"

#include <stdio.h>
#include <string.h>

#include "core/texts.h"

namespace {

int IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// The length of the scheme at the start of `s` when a ':' follows it ("https:" gives 5), 0
// when the text does not start with one. A scheme is a letter, then letters, digits, '+',
// '-' or '.'.
size_t SchemeLength(const char *s) {
  if (!IsLetter(s[0])) return 0;
  size_t n = 1;
  while (IsLetter(s[n]) || IsDigit(s[n]) || s[n] == '+' || s[n] == '-' || s[n] == '.') ++n;
  return s[n] == ':' ? n : 0;
}

int SameWord(const char *s, size_t n, const char *word) {
  if (strlen(word) != n) return 0;
  for (size_t i = 0; i < n; ++i)
    if (Lower(s[i]) != word[i]) return 0;
  return 1;
}

// The port text between ':' and the path, `n` bytes: digits only, 1 to 65535. Empty means
// the scheme's own port, as for a URL without the ':'.
int ReadPort(const char *s, size_t n, int *port) {
  if (n == 0) return 1;
  long value = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!IsDigit(s[i])) return 0;
    value = value * 10 + (s[i] - '0');
    if (value > 65535) return 0;
  }
  if (value == 0) return 0;
  *port = (int)value;
  return 1;
}

int DefaultPort(int scheme) { return scheme == URL_HTTPS ? URL_HTTPS_PORT : URL_HTTP_PORT; }

// Appends `n` bytes of `src` to the text in `out`; 0 when they do not fit.
int Append(char *out, size_t size, size_t *used, const char *src, size_t n) {
  if (*used + n >= size) return 0;
  memcpy(out + *used, src, n);
  *used += n;
  out[*used] = '\0';
  return 1;
}

// "scheme://host[:port]" of `base`, as FormatUrl writes it.
int AppendOrigin(const UrlParts *base, char *out, size_t size, size_t *used) {
  char origin[URL_PART_SIZE + 32];
  if (base->portGiven)
    snprintf(origin, sizeof(origin), "%s://%s:%d", UrlSchemeName(base->scheme), base->host,
             base->port);
  else
    snprintf(origin, sizeof(origin), "%s://%s", UrlSchemeName(base->scheme), base->host);
  return Append(out, size, used, origin, strlen(origin));
}

// Takes the "." and ".." segments out of the path in `path` (up to its query), in place,
// the way a browser does: "/a/b/../c/./d" becomes "/a/c/d", and ".." never climbs above "/".
void RemoveDotSegments(char *path) {
  size_t end = strcspn(path, "?#");
  char query[URL_PATH_SIZE * 2];
  CopyTextPart(query, sizeof(query), path + end, strlen(path + end));
  char out[URL_PATH_SIZE * 2];
  size_t used = 0;
  const char *p = path;
  const char *stop = path + end;
  while (p < stop) {
    // One segment: the '/' in front of it and the text up to the next '/'.
    const char *seg = p + 1;
    const char *next = seg;
    while (next < stop && *next != '/') ++next;
    size_t len = (size_t)(next - seg);
    int last = next >= stop;
    if (len == 1 && seg[0] == '.') {
      if (last) out[used++] = '/';
    } else if (len == 2 && seg[0] == '.' && seg[1] == '.') {
      while (used > 0 && out[used - 1] != '/') --used;
      if (used > 0) --used;
      if (last) out[used++] = '/';
    } else {
      out[used++] = '/';
      memcpy(out + used, seg, len);
      used += len;
    }
    p = next;
  }
  if (used == 0) out[used++] = '/';
  out[used] = '\0';
  snprintf(path, URL_PATH_SIZE * 2, "%s%s", out, query);
}

} // namespace

int ReadUrlScheme(const char *url, size_t *length) {
  *length = 0;
  size_t scheme = SchemeLength(url);
  if (!scheme || url[scheme + 1] != '/' || url[scheme + 2] != '/') return URL_NO_SCHEME;
  int found = SameWord(url, scheme, "https")  ? URL_HTTPS
              : SameWord(url, scheme, "http") ? URL_HTTP
                                              : URL_OTHER_SCHEME;
  if (found != URL_OTHER_SCHEME) *length = scheme + 3;
  return found;
}

int ReadLocationScheme(const char *location) {
  size_t n = SchemeLength(location);
  if (n == 0) return URL_NO_SCHEME;
  if (SameWord(location, n, "https")) return URL_HTTPS;
  if (SameWord(location, n, "http")) return URL_HTTP;
  return URL_OTHER_SCHEME;
}

int IsLocalAddress(uint32_t address) {
  unsigned char b[4];
  memcpy(b, &address, sizeof(b));
  // The bytes in network order: the first is the top of the address.
  uint32_t a = (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | b[3];
  static const struct {
    uint32_t network, mask;
  } local[] = {
      {0x7F000000UL, 0xFF000000UL}, // 127/8
      {0x00000000UL, 0xFF000000UL}, // 0/8
      {0x0A000000UL, 0xFF000000UL}, // 10/8
      {0xAC100000UL, 0xFFF00000UL}, // 172.16/12
      {0xC0A80000UL, 0xFFFF0000UL}, // 192.168/16
      {0xA9FE0000UL, 0xFFFF0000UL}, // 169.254/16
  };
  for (const auto &range : local)
    if ((a & range.mask) == range.network) return 1;
  return 0;
}

const char *UrlSchemeName(int scheme) { return scheme == URL_HTTPS ? "https" : "http"; }

int SplitUrlText(const char *url, UrlParts *parts) {
  memset(parts, 0, sizeof(*parts));
  parts->scheme = URL_HTTP;
  parts->port = URL_HTTP_PORT;
  parts->path[0] = '/';

  size_t prefix;
  int scheme = ReadUrlScheme(url, &prefix);
  if (scheme == URL_OTHER_SCHEME) return URL_BAD_SCHEME;
  if (scheme != URL_NO_SCHEME) {
    parts->scheme = scheme;
    parts->schemeGiven = 1;
    parts->port = DefaultPort(parts->scheme);
  }
  const char *host = url + prefix;

  size_t authority = strcspn(host, "/?#");
  const char *colon = (const char *)memchr(host, ':', authority);
  size_t hostLength = colon ? (size_t)(colon - host) : authority;
  CopyTextPart(parts->host, sizeof(parts->host), host, hostLength);
  if (colon) {
    parts->portGiven = 1;
    if (!ReadPort(colon + 1, authority - hostLength - 1, &parts->port)) return URL_BAD_PORT;
    if (authority == hostLength + 1) parts->portGiven = 0;
  }

  const char *rest = host + authority;
  size_t pathLength = strcspn(rest, "#");
  if (rest[0] == '/')
    CopyTextPart(parts->path, sizeof(parts->path), rest, pathLength);
  else
    CopyTextPart(parts->path + 1, sizeof(parts->path) - 1, rest, pathLength);
  return hostLength == 0 ? URL_NO_HOST : URL_OK;
}

int FormatUrl(const UrlParts *parts, char *out, size_t size) {
  if (size == 0) return 0;
  out[0] = '\0';
  size_t used = 0;
  return AppendOrigin(parts, out, size, &used) &&
         Append(out, size, &used, parts->path, strlen(parts->path));
}

int ResolveUrl(const UrlParts *base, const char *location, char *out, size_t size) {
  if (size == 0) return 0;
  out[0] = '\0';
  size_t used = 0;
  size_t n = strlen(location);
  if (n == 0) return 0;
  if (SchemeLength(location)) {
    // Only an http or https URL with its host stands as it is; "http:30013/x" names no host.
    size_t prefix;
    if (ReadUrlScheme(location, &prefix) < 0) return 0;
    return Append(out, size, &used, location, n);
  }
  if (location[0] == '/' && location[1] == '/') {
    const char *scheme = UrlSchemeName(base->scheme);
    return Append(out, size, &used, scheme, strlen(scheme)) && Append(out, size, &used, ":", 1) &&
           Append(out, size, &used, location, n);
  }
  if (!AppendOrigin(base, out, size, &used)) return 0;
  size_t baseQuery = strcspn(base->path, "?");
  if (location[0] == '#') return Append(out, size, &used, base->path, strlen(base->path));
  if (location[0] == '?')
    return Append(out, size, &used, base->path, baseQuery) &&
           Append(out, size, &used, location, n);

  // A path: from the root, or from the folder of the base's path.
  char path[URL_PATH_SIZE * 2];
  if (location[0] == '/') {
    CopyTextPart(path, sizeof(path), location, n);
  } else {
    size_t folder = baseQuery;
    while (folder > 0 && base->path[folder - 1] != '/') --folder;
    if (folder + n >= sizeof(path)) return 0;
    memcpy(path, base->path, folder);
    memcpy(path + folder, location, n + 1);
  }
  if (strlen(path) + 1 >= sizeof(path)) return 0;
  RemoveDotSegments(path);
  return Append(out, size, &used, path, strlen(path));
}
