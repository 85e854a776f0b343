// The URL split and the resolution of redirect locations, as tables of texts.
#include <gtest/gtest.h>
#include <arpa/inet.h>

#include <string>

#include "net/url.h"

namespace {

struct SplitCase {
  const char *url;
  int outcome;
  int scheme;
  const char *host;
  int portGiven;
  int port;
  const char *path;
};

const SplitCase kSplits[] = {
    // Schemes, in any case; none is http.
    {"http://example.com/a/b.html", URL_OK, URL_HTTP, "example.com", 0, 80, "/a/b.html"},
    {"https://example.com/a", URL_OK, URL_HTTPS, "example.com", 0, 443, "/a"},
    {"HTTP://Example.COM/A", URL_OK, URL_HTTP, "Example.COM", 0, 80, "/A"},
    {"HtTpS://example.com/", URL_OK, URL_HTTPS, "example.com", 0, 443, "/"},
    {"example.com/x", URL_OK, URL_HTTP, "example.com", 0, 80, "/x"},
    {"ftp://example.com/x", URL_BAD_SCHEME, URL_HTTP, "", 0, 80, "/"},
    {"httpx://example.com/x", URL_BAD_SCHEME, URL_HTTP, "", 0, 80, "/"},
    // Ports.
    {"http://example.com:8080/x", URL_OK, URL_HTTP, "example.com", 1, 8080, "/x"},
    {"https://example.com:8443", URL_OK, URL_HTTPS, "example.com", 1, 8443, "/"},
    {"https://example.com:443/", URL_OK, URL_HTTPS, "example.com", 1, 443, "/"},
    {"http://127.0.0.1:1/", URL_OK, URL_HTTP, "127.0.0.1", 1, 1, "/"},
    {"http://127.0.0.1:65535/", URL_OK, URL_HTTP, "127.0.0.1", 1, 65535, "/"},
    {"http://h:00080/", URL_OK, URL_HTTP, "h", 1, 80, "/"},
    {"example.com:8080/x", URL_OK, URL_HTTP, "example.com", 1, 8080, "/x"},
    {"localhost:81", URL_OK, URL_HTTP, "localhost", 1, 81, "/"},
    {"http://h:/x", URL_OK, URL_HTTP, "h", 0, 80, "/x"},
    {"https://h:?q", URL_OK, URL_HTTPS, "h", 0, 443, "/?q"},
    // Malformed and out-of-range ports.
    {"http://h:0/", URL_BAD_PORT, URL_HTTP, "h", 1, 80, "/"},
    {"http://h:65536/", URL_BAD_PORT, URL_HTTP, "h", 1, 80, "/"},
    {"http://h:99999999999999999999/", URL_BAD_PORT, URL_HTTP, "h", 1, 80, "/"},
    {"http://h:80a/", URL_BAD_PORT, URL_HTTP, "h", 1, 80, "/"},
    {"http://h:-1/", URL_BAD_PORT, URL_HTTP, "h", 1, 80, "/"},
    {"http://h: 80/", URL_BAD_PORT, URL_HTTP, "h", 1, 80, "/"},
    {"http://h:80:81/", URL_BAD_PORT, URL_HTTP, "h", 1, 80, "/"},
    {"https://h:0x1bb/", URL_BAD_PORT, URL_HTTPS, "h", 1, 443, "/"},
    // Missing paths, queries, fragments.
    {"http://example.com", URL_OK, URL_HTTP, "example.com", 0, 80, "/"},
    {"http://example.com?id=248", URL_OK, URL_HTTP, "example.com", 0, 80, "/?id=248"},
    {"http://h/db/index.html?id=248&x=/y", URL_OK, URL_HTTP, "h", 0, 80,
     "/db/index.html?id=248&x=/y"},
    {"http://h:8080?q=1", URL_OK, URL_HTTP, "h", 1, 8080, "/?q=1"},
    {"http://h/page#today", URL_OK, URL_HTTP, "h", 0, 80, "/page"},
    {"http://h#top", URL_OK, URL_HTTP, "h", 0, 80, "/"},
    // No host.
    {"", URL_NO_HOST, URL_HTTP, "", 0, 80, "/"},
    {"http:///x", URL_NO_HOST, URL_HTTP, "", 0, 80, "/x"},
    {"https://:443/x", URL_NO_HOST, URL_HTTPS, "", 1, 443, "/x"},
};

TEST(UrlSplit, Table) {
  for (const SplitCase &c : kSplits) {
    SCOPED_TRACE(c.url);
    UrlParts parts;
    EXPECT_EQ(SplitUrlText(c.url, &parts), c.outcome);
    EXPECT_EQ(parts.scheme, c.scheme);
    if (c.outcome == URL_BAD_SCHEME) continue;
    EXPECT_STREQ(parts.host, c.host);
    EXPECT_EQ(parts.portGiven, c.portGiven);
    if (c.outcome == URL_BAD_PORT) continue;
    EXPECT_EQ(parts.port, c.port);
    EXPECT_STREQ(parts.path, c.path);
  }
}

// Host and path are cut to their buffers, never past them.
TEST(UrlSplit, LongPartsAreCut) {
  std::string host(400, 'h');
  std::string path = "/" + std::string(1200, 'p');
  UrlParts parts;
  ASSERT_EQ(SplitUrlText(("http://" + host + ":8080" + path).c_str(), &parts), URL_OK);
  EXPECT_EQ(std::string(parts.host), host.substr(0, URL_PART_SIZE - 1));
  EXPECT_EQ(parts.port, 8080);
  EXPECT_EQ(std::string(parts.path), path.substr(0, URL_PATH_SIZE - 1));
}

TEST(UrlFormat, WritesThePortOnlyWhenNamed) {
  const struct {
    const char *url;
    const char *whole;
  } cases[] = {
      {"example.com/x?y", "http://example.com/x?y"},
      {"HTTPS://h:8443", "https://h:8443/"},
      {"https://h:443/a", "https://h:443/a"},
      {"http://h/a#b", "http://h/a"},
  };
  for (const auto &c : cases) {
    UrlParts parts;
    ASSERT_EQ(SplitUrlText(c.url, &parts), URL_OK);
    char out[URL_PART_SIZE * 2 + 32];
    ASSERT_TRUE(FormatUrl(&parts, out, sizeof(out)));
    EXPECT_STREQ(out, c.whole) << c.url;
  }
  UrlParts parts;
  SplitUrlText("http://example.com/x", &parts);
  char tiny[10];
  EXPECT_FALSE(FormatUrl(&parts, tiny, sizeof(tiny)));
}

struct ResolveCase {
  const char *base;
  const char *location;
  const char *resolved; // nullptr: refused
};

const ResolveCase kResolves[] = {
    // Absolute locations stand as they are.
    {"http://a/b/c", "https://other.example/x", "https://other.example/x"},
    {"http://a/b/c", "HTTPS://other:8443/x?y", "HTTPS://other:8443/x?y"},
    // Any other scheme is refused whatever follows its colon, and so is an http URL without
    // its host.
    {"http://a/b/c", "ftp://a/x", nullptr},
    {"http://a/b/c", "javascript:30013/x", nullptr},
    {"http://a/b/c", "http:30013/x", nullptr},
    // Scheme-relative, root-relative and query-only.
    {"https://a/b/c", "//other/x", "https://other/x"},
    {"http://a:8080/b/c", "/x/y", "http://a:8080/x/y"},
    {"https://a/b/c?old", "?new=1", "https://a/b/c?new=1"},
    {"http://a/b/c", "#here", "http://a/b/c"},
    // Relative to the base's folder, with dot segments.
    {"http://a/b/c/d?q", "g", "http://a/b/c/g"},
    {"http://a/b/c/d", "./g", "http://a/b/c/g"},
    {"http://a/b/c/d", "g/", "http://a/b/c/g/"},
    {"http://a/b/c/d", "../g", "http://a/b/g"},
    {"http://a/b/c/d", "../..", "http://a/"},
    {"http://a/b/c/d", "../../../../g", "http://a/g"},
    {"http://a/b/c/d", "/./g/../h", "http://a/h"},
    {"http://a/b/c/d", "g?x=../y", "http://a/b/c/g?x=../y"},
    {"http://a", "g", "http://a/g"},
    {"a.example/b/c", "d", "http://a.example/b/d"},
    // Nothing to go to.
    {"http://a/b", "", nullptr},
};

TEST(UrlResolve, Table) {
  for (const ResolveCase &c : kResolves) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.location);
    UrlParts base;
    ASSERT_EQ(SplitUrlText(c.base, &base), URL_OK);
    char out[URL_PART_SIZE * 2 + 32];
    int ok = ResolveUrl(&base, c.location, out, sizeof(out));
    if (!c.resolved) {
      EXPECT_FALSE(ok);
      continue;
    }
    ASSERT_TRUE(ok);
    EXPECT_STREQ(out, c.resolved);
  }
}

TEST(UrlResolve, RefusesWhatDoesNotFit) {
  UrlParts base;
  ASSERT_EQ(SplitUrlText("http://a/b", &base), URL_OK);
  std::string longPath(600, 'x');
  char out[URL_PART_SIZE];
  EXPECT_FALSE(ResolveUrl(&base, ("/" + longPath).c_str(), out, sizeof(out)));
  EXPECT_FALSE(ResolveUrl(&base, longPath.c_str(), out, sizeof(out)));
  EXPECT_FALSE(ResolveUrl(&base, ("http://h/" + longPath).c_str(), out, sizeof(out)));
}

// The scheme test that the splitter, the refresh and the source names share.
TEST(UrlScheme, Table) {
  const struct {
    const char *url;
    int scheme;
    size_t length;
  } cases[] = {
      {"http://h/", URL_HTTP, 7},          {"HTTP://h/", URL_HTTP, 7},
      {"https://h/", URL_HTTPS, 8},        {"hTTpS://h", URL_HTTPS, 8},
      {"h/x", URL_NO_SCHEME, 0},           {"host:8080/x", URL_NO_SCHEME, 0},
      {"http:/h", URL_NO_SCHEME, 0},       {"", URL_NO_SCHEME, 0},
      {"ftp://h/", URL_OTHER_SCHEME, 0},   {"httpx://h/", URL_OTHER_SCHEME, 0},
      {"http+s://h", URL_OTHER_SCHEME, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.url);
    size_t length = 99;
    EXPECT_EQ(ReadUrlScheme(c.url, &length), c.scheme);
    EXPECT_EQ(length, c.length);
  }
}

// The scheme of a redirect's location: any scheme and its colon, whatever follows.
TEST(UrlScheme, OfALocation) {
  const struct {
    const char *location;
    int scheme;
  } cases[] = {
      {"http://h/", URL_HTTP},           {"HTTPS://h/", URL_HTTPS},
      {"http:x", URL_HTTP},              {"javascript:30013/x", URL_OTHER_SCHEME},
      {"ftp://h/", URL_OTHER_SCHEME},    {"data:text/html,x", URL_OTHER_SCHEME},
      {"h:8080/x", URL_OTHER_SCHEME},    {"/x", URL_NO_SCHEME},
      {"x/y:z", URL_NO_SCHEME},          {"?a:b", URL_NO_SCHEME},
      {"//h:80/x", URL_NO_SCHEME},       {"1h:80", URL_NO_SCHEME},
  };
  for (const auto &c : cases) EXPECT_EQ(ReadLocationScheme(c.location), c.scheme) << c.location;
}

// The addresses a redirect from the Internet may not lead to.
TEST(LocalAddress, Ranges) {
  const struct {
    const char *address;
    int local;
  } cases[] = {
      {"127.0.0.1", 1},      {"127.255.255.254", 1}, {"0.0.0.0", 1},        {"10.0.0.1", 1},
      {"10.255.255.255", 1}, {"172.16.0.1", 1},      {"172.31.255.255", 1}, {"192.168.1.1", 1},
      {"169.254.1.1", 1},    {"172.15.255.255", 0},  {"172.32.0.0", 0},     {"192.169.0.1", 0},
      {"11.0.0.1", 0},       {"128.0.0.1", 0},       {"198.51.100.7", 0},   {"8.8.8.8", 0},
      {"169.255.0.1", 0},    {"1.0.0.0", 0},
  };
  for (const auto &c : cases) {
    in_addr a;
    ASSERT_EQ(inet_pton(AF_INET, c.address, &a), 1);
    EXPECT_EQ(IsLocalAddress(a.s_addr), c.local) << c.address;
  }
}

} // namespace
