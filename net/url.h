// A page URL, split once into what a refresh needs: the scheme, the host, the port and the
// path. Pure functions over texts, with no state, so any step (a look-up, a redirect, the
// request line) reads the same split.
#pragma once
#include <stddef.h>
#include <stdint.h>

#define URL_HTTP 0
#define URL_HTTPS 1

#define URL_HTTP_PORT 80
#define URL_HTTPS_PORT 443

// The host is cut to this size, terminator included, as the request has always cut it.
#define URL_PART_SIZE 256
// The path with its query is cut to this size: room for the forecast query the program builds
// for a place or a position (about 480 characters), which names every value it reads.
#define URL_PATH_SIZE 1024
// A whole URL: scheme, host, port and path.
#define URL_TEXT_SIZE (URL_PART_SIZE + URL_PATH_SIZE + 32)

// What ReadUrlScheme finds besides URL_HTTP and URL_HTTPS.
#define URL_NO_SCHEME (-1)    // the text names no scheme, and so is http
#define URL_OTHER_SCHEME (-2) // a scheme the program cannot fetch ("ftp://")

// The one test of a URL's scheme: URL_HTTP or URL_HTTPS when `url` starts with "http://" or
// "https://" (in any case), with in *length the bytes up to the host; URL_NO_SCHEME when it
// starts with no scheme ("host:8080/x" names a port, not a scheme) and URL_OTHER_SCHEME for
// another, both with *length 0.
int ReadUrlScheme(const char *url, size_t *length);

// What SplitUrlText reports.
#define URL_OK 0
#define URL_BAD_PORT 1   // a port that is not digits, or is 0 or above 65535
#define URL_BAD_SCHEME 2 // a scheme other than http or https
#define URL_NO_HOST 3    // nothing between the scheme and the path

struct UrlParts {
  int scheme;                 // URL_HTTP or URL_HTTPS
  int schemeGiven;            // the text began with its scheme; without one it is http
  char host[URL_PART_SIZE];   // a name or a dotted address, as written
  int portGiven;              // the text named a port
  int port;                   // the port to connect to: the one named, else the scheme's
  char path[URL_PATH_SIZE];   // from the '/' after the host on, query included; at least "/"
};

// Splits `url`: an optional scheme ("http://" or "https://", in any case; none means http),
// the host up to the first '/', '?' or '#', an optional ":port" (an empty one means the
// scheme's own), and the path with its query ("/" when there is none). A fragment ("#..."),
// which names a place inside the page, is not part of what is fetched and is dropped.
// Returns URL_OK or why the text is not a URL the program can fetch; `parts` is filled as
// far as the text went.
int SplitUrlText(const char *url, UrlParts *parts);

// The scheme's name as it goes into a URL: "http" or "https".
const char *UrlSchemeName(int scheme);

// The URL of `parts` written out whole, "scheme://host[:port]/path", the port only when one
// was named; cut to `size` bytes. Returns 0 when it did not fit.
int FormatUrl(const UrlParts *parts, char *out, size_t size);

// The scheme a redirect's Location names: URL_HTTP or URL_HTTPS when it starts "http:" or
// "https:" (in any case), URL_OTHER_SCHEME when it starts with any other scheme and its colon,
// whatever follows ("javascript:30013/x", "ftp://h/"), and URL_NO_SCHEME for a reference
// relative to the page ("/x", "x:y/z" is not one: it names the scheme "x").
int ReadLocationScheme(const char *location);

// The URL that a redirect's Location names, seen from the page at `base`: an absolute
// "http://" or "https://" URL as it stands (a location with any other scheme, or with
// "http:" not followed by "//", is refused), "//host/path" with the base's scheme, "/path" on the base's host and port,
// "?query" on the base's path, and any other text relative to the base path's folder (with
// "." and ".." segments taken out). Writes the result, whole, into `out`; returns 0 when it
// did not fit or `location` is empty.
int ResolveUrl(const UrlParts *base, const char *location, char *out, size_t size);

// True for an IPv4 address (in network byte order, as the stack hands it out) on this host
// or a private network: loopback 127/8, "this network" 0/8 (which reaches this host), the
// private ranges 10/8, 172.16/12 and 192.168/16, and link-local 169.254/16.
int IsLocalAddress(uint32_t address);
