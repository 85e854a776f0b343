// The string table: every text with its exact bytes and length, and nothing in the gaps.
#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <string>

#include "os2.h"
#include "res/resids.h"

namespace {

struct StringCase {
  ULONG id;
  const char *text;
  size_t length; // as the catalogue counts it, so a slip in the text shows up twice
};

const StringCase kStrings[] = {
    {1, "WinInitialize() failed!", 23},
    {2, "WinCreateMsgQueue() failed!", 27},
    {3, "Could Not Create Main Window", 28},
    {4, "Could Not Create Config Window", 30},
    {10, "No TCP/IP installed", 19},
    {11, "Unable to find %s procedure in %s.Dll", 37},
    {12, "Bad host lookup: rc = %d", 24},
    {13, "socket() error: rc = %d", 23},
    {14, "bind() error: rc = %d", 21},
    {15, "connect() error: rc = %d", 24},
    {16, "send() error: rc = %d", 21},
    {17, "recv() error: rc = %d", 21},
    {20, "DosCreateThread() error: rc = %lu", 33},
    {30, "fopen() error: rc = %d", 22},
    {31, "Not enough memory", 17},
    {32, "DosQueryCtryInfo() error: rc = %lu", 34},
    {33, "Could not load string from resource", 35},
    {34, "Don't allocate memory for a container record: rc=%d", 51},
    {35, "Settings not saved to %s: rc = %lu", 34},
    {40, "Bad reply: header longer than %d bytes", 38},
    {41, "Bad reply: malformed or contradictory Content-Length", 52},
    {42, "Bad reply: malformed chunked body", 33},
    {43, "Reply cut short: the connection closed after %d bytes of the body", 65},
    {44, "The page held no forecast days", 30},
    {45, "Bad port in URL %s: a port is a number from 1 to 65535", 54},
    {46, "Not an http or https URL: %s", 28},
    {47, "No host in URL %s", 17},
    {60, "Sun Mon Tue Wed Thu Fri Sat", 27},
    {61, "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", 47},
    {62, "%s, %s %d, %02d:%02d", 20},
    {63, "Forecast of %s", 14},
    {64, "The forecast is out of date", 27},
    {80,
     "GET %s HTTP/1.0\r\nUser-Agent: Wget/1.5.3\r\n%sConnection: Keep-Alive\r\nHost: %s:%d\r\n"
     "Accept: */*\r\n\r\n",
     95},
    {81, "Connecting...", 13},
    {82, "Loading...", 10},
    {83, "Parsing...", 10},
    {100, "<!--BEGIN DAY %hd-->", 20},
    {101, "<!--BEGIN DAY %hd FORECAST-->", 29},
    {102, "<!--BEGIN DAY %hd FORECAST ICON-->", 34},
    {103, "<!--BEGIN DAY %hd HIGH F-->", 27},
    {104, "<!--BEGIN DAY %hd LOW F-->", 26},
    {105, "f.gif", 5},
    {110, "<!---========================= Forecast ====================================--->", 80},
    {111, "<!---========================= /Forecast ===================================--->", 80},
    {112, "<span class=\"FSnBSmDk12\">", 25},
    {113, "<IMG ALT=\"", 10},
    {114, "<!---========================= /Highs ==================================--->", 76},
    {115, "<!---========================= Highs ===================================--->", 76},
    {116, "<span class=\"redtemps\">", 23},
    {117, "<!---========================= /Lows ===================================--->", 76},
    {118, "<!---========================= Lows ====================================--->", 76},
    {119, "<span class=\"greytemps\">", 24},
    {120, "<td bgcolor=\"#eeeeee\">&nbsp;</td>", 33},
    {121, "</b><br>", 8},
    {122, "align=center>", 13},
    {123, "alt=\"", 5},
    {150, "No TLS installed: https sources need the TLS32DLL module", 56},
    {151, "TLS could not be set up for %s", 30},
    {152, "TLS handshake with %s failed: %s", 32},
    {153, "%s closed the connection during the TLS handshake", 49},
    {154, "The certificate of %s has expired: it was valid until %s", 56},
    {155, "The certificate of %s is not valid yet: it is valid from %s", 59},
    {156, "The certificate of %s is not trusted: %s", 40},
    {157, "The certificate of %s is for another name: %s", 45},
    {158, "The certificate of %s was refused: %s", 37},
    {159, "%s closed the connection without ending TLS", 43},
    {160, "TLS error from %s: %s", 21},
    {161, "CONNECT %s:%d HTTP/1.0\r\nUser-Agent: Wget/1.5.3\r\nHost: %s:%d\r\n\r\n", 63},
    {162, "The proxy refused the tunnel to %s:%d: %s", 41},
    {163, "Redirect from https to http refused: %s", 39},
    {164, "Redirect loop: %s was fetched before", 36},
    {165, "More than %d redirects: the next was to %s", 42},
    {166, "Redirect to a URL that cannot be fetched: %s", 44},
};

// The default page URLs: the host is each source's own web server, the path is fixed.
struct UrlCase {
  ULONG id;
  const char *domain; // the site the hosts page names for the source
  const char *path;
};
const UrlCase kUrls[] = {
    {IDS_URL0, "usatoday.com", "/weather/basemaps/europe/nw260630.htm"},
    {IDS_URL1, "cnn.com", "/WEATHER/eu/Russia/St.PetersburgULLL.html"},
    {IDS_URL2, "rambler.ru", "/db/weather/index.html?id=248"},
};

std::string Load(ULONG id, LONG *returned) {
  char buf[256];
  memset(buf, 0x55, sizeof buf);
  *returned = WinLoadString(NULLHANDLE, NULLHANDLE, id, sizeof buf, buf);
  return std::string(buf, strnlen(buf, sizeof buf));
}

TEST(StringTable, EveryTextIsExactAndFitsTheBuffer) {
  for (const StringCase &c : kStrings) {
    SCOPED_TRACE("string " + std::to_string(c.id));
    ASSERT_EQ(strlen(c.text), c.length) << "the expected text itself is off";
    LONG n = 0;
    std::string got = Load(c.id, &n);
    EXPECT_EQ(n, (LONG)c.length);
    EXPECT_EQ(got, c.text);
    EXPECT_LT(got.size(), 256u);
  }
}

TEST(StringTable, MarkerRunsOfEqualSignsHaveTheirExactLengths) {
  // 25 signs after "<!---", then the run after the word, each run right before "--->".
  struct Run {
    ULONG id;
    const char *word;
    size_t after;
  } runs[] = {{110, "Forecast", 36}, {111, "/Forecast", 35}, {114, "/Highs", 34},
              {115, "Highs", 35},    {117, "/Lows", 35},     {118, "Lows", 36}};
  for (const Run &r : runs) {
    SCOPED_TRACE("string " + std::to_string(r.id));
    LONG n;
    std::string expected = "<!---" + std::string(25, '=') + " " + r.word + " " +
                           std::string(r.after, '=') + "--->";
    EXPECT_EQ(Load(r.id, &n), expected);
  }
}

TEST(StringTable, RequestTemplateEndsInAnEmptyLine) {
  LONG n;
  std::string req = Load(IDS_REQUEST, &n);
  ASSERT_EQ(n, 95);
  EXPECT_EQ(req.substr(req.size() - 4), "\r\n\r\n");
  // An empty second argument must leave a plain connection header.
  EXPECT_NE(req.find("\r\n%sConnection: Keep-Alive\r\n"), std::string::npos);
  char out[512];
  snprintf(out, sizeof out, req.c_str(), "/x", "", "host", 80);
  EXPECT_STREQ(out,
               "GET /x HTTP/1.0\r\nUser-Agent: Wget/1.5.3\r\nConnection: Keep-Alive\r\n"
               "Host: host:80\r\nAccept: */*\r\n\r\n");
}

TEST(StringTable, DefaultUrlsNameEachSourcesServerAndPath) {
  for (const UrlCase &c : kUrls) {
    SCOPED_TRACE("string " + std::to_string(c.id));
    LONG n;
    std::string url = Load(c.id, &n);
    ASSERT_EQ(n, (LONG)url.size());
    ASSERT_EQ(url.rfind("http://", 0), 0u) << url;
    std::string rest = url.substr(7);
    size_t slash = rest.find('/');
    ASSERT_NE(slash, std::string::npos);
    std::string host = rest.substr(0, slash);
    EXPECT_EQ(rest.substr(slash), c.path);
    // The host is the site itself or one of its servers.
    std::string domain = c.domain;
    EXPECT_TRUE(host == domain || (host.size() > domain.size() &&
                                   host.compare(host.size() - domain.size() - 1, std::string::npos,
                                                "." + domain) == 0))
        << host;
    EXPECT_EQ(url.find_first_of(" \t\r\n"), std::string::npos);
  }
}

TEST(StringTable, IdsBetweenTheListedOnesLoadNothing) {
  std::set<ULONG> listed = {IDS_URL0, IDS_URL1, IDS_URL2};
  for (const StringCase &c : kStrings) listed.insert(c.id);
  for (ULONG id = 0; id <= 1000; ++id) {
    if (listed.count(id)) continue;
    SCOPED_TRACE("string " + std::to_string(id));
    char buf[256];
    memset(buf, 'x', sizeof buf);
    EXPECT_EQ(WinLoadString(NULLHANDLE, NULLHANDLE, id, sizeof buf, buf), 0);
  }
}

} // namespace
