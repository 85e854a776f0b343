// The refresh end to end inside the process: the real main window procedure, the real
// modules and the page server over loopback sockets.
#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/mainwnd.h"
#include "app/tarsel.h"
#include "config/config.h"
#include "core/dates.h"
#include "core/eventlog.h"
#include "core/settings.h"
#include "core/settingsfile.h"
#include "app/refresh.h"
#include "net/tcpip.h"
#include "nettest.h"
#include "platform/dos/modinit.h"
#include "platform/testseam.h"
#include "pmtest.h"
#include "pmtest_container.h"
#include "pmtest_nls.h"
#include "refreshfixture.h"
#include "res/resids.h"

namespace {

using nettest::PageServer;
using nettest::TempDir;
using namespace refreshtest;

const char kUrl0[] = "http://www.usatoday.com/weather/basemaps/europe/nw260630.htm";
const char kUrl1[] = "http://www.cnn.com/WEATHER/eu/Russia/St.PetersburgULLL.html";
const char kUrl2[] = "http://weather.rambler.ru/db/weather/index.html?id=248";


// ---- the request ---------------------------------------------------------------------------

TEST_F(Refresh, ProxyRequestBytesAndNoCredentials) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  ViaProxy(proxy, 1, kUrl1);
  LockSettings();
  strcpy(settings.proxyUser, "alice");
  strcpy(settings.proxyPassword, "s3cret");
  UnlockSettings();
  RunRefresh(1);
  std::string req = proxy.Requests();
  EXPECT_EQ(req, Request("GET http://www.cnn.com/WEATHER/eu/Russia/St.PetersburgULLL.html HTTP/1.0",
                         "Proxy-", "www.cnn.com:80"));
  EXPECT_EQ(req.find("alice"), std::string::npos);
  EXPECT_EQ(req.find("s3cret"), std::string::npos);
  EXPECT_EQ(StatusText(window), "Done.");
}

TEST_F(Refresh, DirectRequestBytes) {
  PageServer origin;
  if (!origin.Start({}, 80)) GTEST_SKIP() << "port 80 cannot be bound here (needs root or a private network namespace)";
  Configure(2, "http://127.0.0.1/source2/index.html?id=248");
  RunRefresh(2);
  EXPECT_EQ(origin.Requests(),
            Request("GET /source2/index.html?id=248 HTTP/1.0", "", "127.0.0.1:80"));
  EXPECT_EQ(NewLogTexts(),
            std::vector<std::string>{"GET http://127.0.0.1/source2/index.html?id=248"});
  EXPECT_EQ(StatusText(window), "Done.");
}

struct SplitCase {
  bool proxy;
  const char *url;
  const char *requestLine;
  const char *host;
};

TEST_F(Refresh, UrlSplitThroughTheProxy) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  const SplitCase cases[] = {
      // without a scheme the URL still goes whole, as stored
      {true, "www.example.test/db/index.html?id=248", "GET www.example.test/db/index.html?id=248",
       "www.example.test:80"},
      {true, "HTTP://Weather.Example.test/source0", "GET HTTP://Weather.Example.test/source0",
       "Weather.Example.test:80"},
      {true, "http://www.example.test", "GET http://www.example.test", "www.example.test:80"},
      // the Host line carries the URL's port, or the scheme's own
      {true, "http://www.example.test:8080/x", "GET http://www.example.test:8080/x",
       "www.example.test:8080"},
      {true, "http://www.example.test:/x", "GET http://www.example.test:/x",
       "www.example.test:80"},
      {true, "www.example.test:81/x?q=1", "GET www.example.test:81/x?q=1", "www.example.test:81"},
  };
  for (const SplitCase &c : cases) {
    SCOPED_TRACE(c.url);
    proxy.ClearRequests();
    ViaProxy(proxy, 0, c.url);
    RunRefresh(0);
    EXPECT_EQ(proxy.Requests(), Request((std::string(c.requestLine) + " HTTP/1.0").c_str(),
                                        "Proxy-", c.host));
    EXPECT_EQ(StatusText(window), "Done.");
  }
}

TEST_F(Refresh, DirectUrlSplit) {
  PageServer origin;
  if (!origin.Start({}, 80)) GTEST_SKIP() << "port 80 cannot be bound here (needs root or a private network namespace)";
  const SplitCase cases[] = {
      {false, "HTTP://127.0.0.1/source0?id=248&x=1", "GET /source0?id=248&x=1", "127.0.0.1:80"},
      {false, "hTtP://127.0.0.1/", "GET /", "127.0.0.1:80"},
      {false, "http://127.0.0.1", "GET /", "127.0.0.1:80"},
      {false, "127.0.0.1/source0/page.html", "GET /source0/page.html", "127.0.0.1:80"},
      {false, "127.0.0.1", "GET /", "127.0.0.1:80"},
      {false, "http://127.0.0.1:80/source0", "GET /source0", "127.0.0.1:80"},
  };
  for (const SplitCase &c : cases) {
    SCOPED_TRACE(c.url);
    origin.ClearRequests();
    Configure(0, c.url);
    RunRefresh(0);
    EXPECT_EQ(origin.Requests(), Request((std::string(c.requestLine) + " HTTP/1.0").c_str(), "",
                                         c.host));
    EXPECT_EQ(StatusText(window), "Done.");
  }
}

// The resolver's answer for `name`, through the real module on this thread.
int HostErrorFor(const char *name) {
  TcpIpBinding stack;
  memset(&stack, 0, sizeof(stack));
  char failure[256];
  if (!LoadTcpIp(&stack, failure, sizeof(failure))) return -1;
  int code = stack.procs.gethostbyname(name) ? 0 : stack.procs.tcp_h_errno();
  FreeTcpIp(&stack);
  return code;
}

// What the log adds to a resolver's code.
std::string HostWords(int code) {
  switch (code) {
  case 1: return " (host not found)";
  case 2: return " (timed out, try again)";
  case 3: return " (name server failure)";
  case 4: return " (no address for this name)";
  default: return " (unknown error)";
  }
}

// Without a proxy the refresh connects to the port the URL names, and says it in the Host
// line; no port 80 is needed for that.
TEST_F(Refresh, DirectUrlWithAPort) {
  PageServer origin;
  ASSERT_TRUE(origin.Start());
  const std::string port = std::to_string(origin.port());
  const std::string urls[] = {"http://127.0.0.1:" + port + "/source0",
                              "127.0.0.1:" + port + "/source0?x=1",
                              "HTTP://localhost:" + port};
  const char *lines[] = {"GET /source0 HTTP/1.0", "GET /source0?x=1 HTTP/1.0", "GET / HTTP/1.0"};
  const std::string hosts[] = {"127.0.0.1:" + port, "127.0.0.1:" + port, "localhost:" + port};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(urls[i]);
    origin.ClearRequests();
    Configure(0, urls[i]);
    Mark();
    RunRefresh(0);
    EXPECT_EQ(origin.Requests(), Request(lines[i], "", hosts[i]));
    EXPECT_EQ(NewLogTexts(), std::vector<std::string>{"GET " + urls[i]});
    EXPECT_EQ(StatusText(window), "Done.");
    EXPECT_EQ(DayCount(), 10);
  }
}

// A URL that cannot be fetched as written fails before anything is sent, directly or through
// the proxy, with the reason and the URL in the log.
TEST_F(Refresh, UnfetchableUrlsSendNothing) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  const char *badPort = ": a port is a number from 1 to 65535";
  struct Case {
    std::string url;
    std::string log;
  } cases[] = {
      {"http://127.0.0.1:0/source0", "Bad port in URL http://127.0.0.1:0/source0" + std::string(badPort)},
      {"http://127.0.0.1:65536/source0", "Bad port in URL http://127.0.0.1:65536/source0" + std::string(badPort)},
      {"http://127.0.0.1:80x/source0", "Bad port in URL http://127.0.0.1:80x/source0" + std::string(badPort)},
      {"127.0.0.1:-1", "Bad port in URL 127.0.0.1:-1" + std::string(badPort)},
      {"https://www.example.test:99999/", "Bad port in URL https://www.example.test:99999/" + std::string(badPort)},
      {"ftp://www.example.test/source0", "Not an http or https URL: ftp://www.example.test/source0"},
      {"http:///source0", "No host in URL http:///source0"},
      {"http://", "No host in URL http://"},
      // 100 letters from 0x80 up fit the field, but not its 256 bytes once each is sent as
      // percent-encoded UTF-8; the URL is not cut and sent.
      {"http://127.0.0.1/" + std::string(100, '\x81'),
       "URL too long once encoded for the request: http://127.0.0.1/" + std::string(100, '\x81')},
      // An empty field sends nothing at all, where it once sent "GET  HTTP/1.0".
      {"", "The source has no URL or place"},
      {"  ", "The source has no URL or place"},
  };
  for (int viaProxy = 0; viaProxy < 2; ++viaProxy) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.url + (viaProxy ? " through the proxy" : " directly"));
      if (viaProxy)
        ViaProxy(proxy, 0, c.url);
      else
        Configure(0, c.url);
      Mark();
      RunRefresh(0);
      ExpectFailedRun(c.log, 1);
    }
  }
  EXPECT_EQ(proxy.Requests(), "");
}

TEST_F(Refresh, DottedAddressesNeedNoLookup) {
  // A stack whose resolver is down: only a dotted proxy address can work.
  TempDir modules;
  modules.Link(nettest::BinDir() + "/SO32DLL.so", "SO32DLL.so");
  modules.Link(nettest::BinDir() + "/../tests/modules/resolver_down/TCP32DLL.so", "TCP32DLL.so");
  dos::SetModuleDirectory(modules.path().c_str());
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());

  Configure(0, "http://www.example.test/source0", "127.0.0.1", (uint32_t)proxy.port());
  RunRefresh(0);
  EXPECT_EQ(StatusText(window), "Done.");
  EXPECT_EQ(NewLogTexts(), std::vector<std::string>{"GET http://www.example.test/source0"});

  logBefore = LogLines().size();
  events.clear();
  Configure(0, "http://www.example.test/source0", "localhost", (uint32_t)proxy.port());
  RunRefresh(0);
  ExpectFailedRun("Bad host lookup: rc = 3 (name server failure)", 2);
}

// ---- failures --------------------------------------------------------------------------

TEST_F(Refresh, MissingModulesAndExports) {
  struct Case {
    const char *so32;   // where SO32DLL.so comes from: "" none, "bin", or a variant
    const char *tcp32;
    const char *text;
  } cases[] = {
      {"", "", "No TCP/IP installed"},
      {"bin", "", "No TCP/IP installed"},
      {"", "bin", "No TCP/IP installed"},
      {"SOCK_INIT", "bin", "Unable to find SOCK_INIT procedure in SO32DLL.Dll"},
      {"RECV", "bin", "Unable to find RECV procedure in SO32DLL.Dll"},
      {"SOCK_ERRNO", "bin", "Unable to find SOCK_ERRNO procedure in SO32DLL.Dll"},
      {"bin", "GETHOSTBYNAME", "Unable to find GETHOSTBYNAME procedure in TCP32DLL.Dll"},
      {"bin", "BSWAP", "Unable to find BSWAP procedure in TCP32DLL.Dll"},
      {"bin", "TCP_H_ERRNO", "Unable to find TCP_H_ERRNO procedure in TCP32DLL.Dll"},
  };
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text + std::string(" / ") + c.so32 + " / " + c.tcp32);
    TempDir modules;
    auto place = [&](const char *from, const char *name) {
      if (!*from) return;
      std::string dir = std::string(from) == "bin" ? nettest::BinDir() : nettest::VariantDir(from);
      modules.Link(dir + "/" + name, name);
    };
    place(c.so32, "SO32DLL.so");
    place(c.tcp32, "TCP32DLL.so");
    dos::SetModuleDirectory(modules.path().c_str());
    ViaProxy(proxy, 0, kUrl0);
    logBefore = LogLines().size();
    events.clear();
    RunRefresh(0);
    ExpectFailedRun(c.text, 1);
  }
  EXPECT_EQ(proxy.Requests(), "") << "no run got as far as the network";
}

TEST_F(Refresh, NetworkFailures) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  int lookup = HostErrorFor("no-such-host.invalid");
  ASSERT_GT(lookup, 0);
  struct Case {
    const char *proxyHost;
    int port;
    const char *url;
    std::string text;
    size_t statuses;
  } cases[] = {
      {"no-such-host.invalid", proxy.port(), kUrl0,
       "Bad host lookup: rc = " + std::to_string(lookup) + HostWords(lookup), 2},
      {"127.0.0.1", nettest::ClosedPort(), kUrl0, "connect() error: rc = 111 (connection refused)",
       2},
      // the server resets the connection instead of answering
      {"127.0.0.1", proxy.port(), "http://www.example.test/reset", "recv() error: rc = 104 (connection reset by the server)", 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    Configure(0, c.url, c.proxyHost, (uint32_t)c.port);
    logBefore = LogLines().size();
    events.clear();
    RunRefresh(0);
    ExpectFailedRun(c.text, c.statuses);
  }
}

TEST_F(Refresh, FailuresAfterTheConnection) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  struct Case {
    const char *inject;
    ULONG code;
    uint32_t charset;
    const char *text;
  } cases[] = {
      {"DosCreateTempFile", 5, 0, "fopen() error: rc = 13 (permission denied)"},
      {"DosQueryCtryInfo", 396, 1251, "DosQueryCtryInfo() error: rc = 396 (no country information)"},
      // A parser that cannot load a marker makes the run fail, not end "Done."
      {"WinLoadString:110", 0, 0, "Could not load string from resource"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.inject);
    ViaProxy(proxy, 1, kUrl1);
    LockSettings();
    settings.charsetCodepage = c.charset;
    UnlockSettings();
    logBefore = LogLines().size();
    events.clear();
    pmtest::FailNext(c.inject, c.code);
    RunRefresh(1);
    pmtest::ClearFailures();
    EXPECT_EQ(NewLogTexts(), std::vector<std::string>{c.text});
    EXPECT_EQ(StatusText(window), "Error.");
    EXPECT_EQ(DayCount(), 0);
    EXPECT_EQ(ShownDays(), 0u);
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_FALSE(ModulesLoaded());
  }
  LockSettings();
  settings.charsetCodepage = 0;
  UnlockSettings();
}

TEST_F(Refresh, ThreadThatCannotStart) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  ViaProxy(proxy, 2, kUrl2);
  WinSetDlgItemText(window, IDC_STATUS, "earlier text");
  pmtest::FailNext("DosCreateThread", 164);
  Command(IDM_SOURCE2);
  EXPECT_FALSE(Running()) << "no refresh runs, at once";
  pmtest::RunUntilIdle();
  EXPECT_EQ(NewLogTexts(), std::vector<std::string>{"DosCreateThread() error: rc = 164 (too many threads)"});
  EXPECT_TRUE(events.empty()) << "no UM_SHOW_STATUS follows";
  EXPECT_EQ(StatusText(window), "earlier text");
  LockSettings();
  EXPECT_STREQ(refreshStatus.text, "");
  EXPECT_EQ((int)refreshStatus.failed, 1);
  EXPECT_EQ((int)forecast.dayCount, 0);
  EXPECT_EQ((int)settings.source, 2);
  UnlockSettings();
  EXPECT_TRUE(pmtest::TakeMessageBoxes().empty());

  // The next command is accepted.
  RunRefresh(2);
  EXPECT_EQ(StatusText(window), "Done.");
  EXPECT_EQ(NewLogTexts().size(), 2u);
}

// ---- good runs -------------------------------------------------------------------------

std::string TodayLabel(int source) {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  static const char *week[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char *month[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[32];
  if (source == 0)
    snprintf(buf, sizeof(buf), "%s, %s %d", week[t.tm_wday], month[t.tm_mon], t.tm_mday);
  else
    snprintf(buf, sizeof(buf), "%s %d/%d", week[t.tm_wday], t.tm_mon + 1, t.tm_mday);
  return buf;
}

TEST_F(Refresh, EachSourceShowsItsDaysThroughTheProxy) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  const char *urls[] = {kUrl0, kUrl1, kUrl2};
  const char *order[] = {"Connecting...", "Loading...", "Parsing...", "Done."};
  for (int source = 0; source < 3; ++source) {
    SCOPED_TRACE(source);
    ViaProxy(proxy, source, urls[source]);
    logBefore = LogLines().size();
    events.clear();
    RunRefresh(source);

    EXPECT_EQ(NewLogTexts(), std::vector<std::string>{std::string("GET ") + urls[source]});
    // Four status posts and the forecast last. What each status showed depends on how far
    // the worker had got when it was handled, but never goes backwards.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[4].msg, (ULONG)UM_SHOW_FORECAST);
    int last = -1;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(events[i].msg, (ULONG)UM_SHOW_STATUS);
      int at = -1;
      for (int k = 0; k < 4; ++k)
        if (events[i].status == order[k]) at = k;
      EXPECT_GE(at, last) << events[i].status;
      last = at;
    }
    EXPECT_EQ(events[3].status, "Done.");
    EXPECT_EQ(DayCount(), 10);
    EXPECT_EQ(ShownDays(), 10u);
    LockSettings();
    Forecast f = forecast;
    EXPECT_EQ((int)refreshStatus.failed, 0);
    EXPECT_EQ((int)settings.source, source);
    UnlockSettings();
    if (source != 2) {
      EXPECT_EQ(std::string(f.days[0].label), TodayLabel(source));
    }
    for (int i = 0; i < 10; ++i) {
      EXPECT_GT(strlen(f.days[i].condition), 0u) << i;
      EXPECT_GT((float)f.days[i].high, (float)f.days[i].low) << i;
      EXPECT_GT((float)f.days[i].high, -45.0f);
      EXPECT_LT((float)f.days[i].high, 45.0f);
    }
    EXPECT_TRUE(TempFiles().empty());
  }

  // A failed run after good ones keeps the last good days shown.
  Configure(0, kUrl0, "127.0.0.1", (uint32_t)nettest::ClosedPort());
  RunRefresh(0);
  EXPECT_EQ(StatusText(window), "Error.");
  EXPECT_EQ(DayCount(), 10);
  EXPECT_EQ(ShownDays(), 10u);
}

// ---- the live services' replies ------------------------------------------------------------

const char kOpenMeteo[] = "http://api.open-meteo.com/v1/forecast?latitude=52.52&longitude=13.41"
                          "&daily=weather_code,temperature_2m_max,temperature_2m_min"
                          "&timezone=auto&forecast_days=10";
const char kWttrIn[] = "http://wttr.in/Moscow?format=j1";

// Any source pointed at either service shows that service's days, dated from today, each
// with the icon of its code.
TEST_F(Refresh, ServiceForecastsFromAnySource) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  struct Case {
    std::string url;
    int days;
  } cases[] = {
      {kOpenMeteo, 10},
      {std::string(kOpenMeteo) + "&temperature_unit=fahrenheit", 10},
      {"http://api.open-meteo.com/v1/forecast?latitude=52.52&longitude=13.41"
       "&daily=weathercode,temperature_2m_max,temperature_2m_min&forecast_days=16", 10},
      {kWttrIn, 3},
      // a JSON reply after an interim reply is still the service's
      {std::string(kOpenMeteo) + "&interim=1", 10},
      {std::string(kWttrIn) + "&interim=1", 3},
  };
  for (const Case &c : cases) {
    for (int source = 0; source < 3; ++source) {
      SCOPED_TRACE(c.url + " as source " + std::to_string(source));
      ViaProxy(proxy, source, c.url);
      Mark();
      RunRefresh(source);
      EXPECT_EQ(NewLogTexts(), std::vector<std::string>{"GET " + c.url});
      EXPECT_EQ(StatusText(window), "Done.");
      ASSERT_EQ(DayCount(), c.days);
      EXPECT_EQ(ShownDays(), (size_t)c.days);
      LockSettings();
      Forecast f = forecast;
      UnlockSettings();
      // A service's days are dated, and named by their date where they are shown.
      char label[16];
      ASSERT_TRUE(FormatDayLabel(f.days[0].date, label, sizeof label));
      EXPECT_EQ(std::string(label), TodayLabel(0));
      EXPECT_STREQ(f.days[0].label, "");
      std::set<int> classes;
      for (int i = 0; i < c.days; ++i) {
        const Day &d = f.days[i];
        EXPECT_NE(d.weatherCode, WEATHER_CODE_NONE) << i;
        EXPECT_GE((float)d.high, (float)d.low) << i;
        EXPECT_GT((float)d.high, -45.0f) << i;
        EXPECT_LT((float)d.high, 45.0f) << i << ": the figures are in Celsius";
        classes.insert(+d.conditionClass);
      }
      EXPECT_GE(classes.size(), 3u) << "the days run through several icons";
      EXPECT_TRUE(TempFiles().empty());
    }
  }
}

// The services' error replies end "Error." with the service's reason in the log.
TEST_F(Refresh, ServiceErrorRepliesFail) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  struct Case {
    std::string url;
    std::string log;
  } cases[] = {
      {"http://api.open-meteo.com/v1/forecast?latitude=152.52&longitude=13.41&daily=weather_code",
       "HTTP/1.1 400 Bad Request: \"Latitude must be in range of -90 to 90\xf8. Given: 152.52.\""},
      {"http://wttr.in/Nowhere?format=j1", "HTTP/1.1 404 Not Found"},
      {"http://wttr.in/Unknown?format=j1", "Unknown location; please try ~55.7522,37.6156"},
      {std::string(kOpenMeteo) + "&size=1048577", "JSON reply too large: over 1 MB"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.url);
    ViaProxy(proxy, 1, c.url);
    Mark();
    RunRefresh(1);
    ExpectFailedRun(c.log, 4);
  }
}

// The services' days must be consecutive dates from the first on, and not all past: a reply
// that breaks either fails with its reason, and the last good forecast stays, on screen, in
// the record and with its date.
TEST_F(Refresh, ServiceDaysOutOfOrderOrPastFail) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  const std::string broken = "The service's days are not consecutive dates in ascending order: ";
  const std::string om = kOpenMeteo, wttr = kWttrIn;
  struct Case {
    std::string url;
    std::string log; // a pattern
  } cases[] = {
      {om + "&dates=reversed", broken + R"(\d{4}-\d\d-\d\d follows \d{4}-\d\d-\d\d)"},
      {om + "&dates=gap", broken + R"(\d{4}-\d\d-\d\d follows \d{4}-\d\d-\d\d)"},
      {wttr + "&dates=reversed", broken + R"(\d{4}-\d\d-\d\d follows \d{4}-\d\d-\d\d)"},
      {om + "&dates=past", "The service's forecast is out of date"},
      {wttr + "&dates=past", "The service's forecast is out of date"},
  };
  ViaProxy(proxy, 2, kOpenMeteo);
  RunRefresh(2);
  ASSERT_EQ(StatusText(window), "Done.");
  LockSettings();
  Forecast good = forecast;
  UnlockSettings();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.url);
    ViaProxy(proxy, 2, c.url);
    Mark();
    RunRefresh(2);
    ExpectFailedRunLike(c.log, 4);
    LockSettings();
    EXPECT_EQ(memcmp(&forecast, &good, sizeof(good)), 0) << "days, dates and age kept";
    UnlockSettings();
  }
}

// ---- places and positions -----------------------------------------------------------------

// A place or a position is looked up over https: through the proxy, a tunnel to each of
// Open-Meteo's two hosts, which the page server opens and answers with TLS itself, with the
// demo's certificate, as in the demo. The demo's authority is trusted for these tests alone.
class Places : public Refresh {
 protected:
  void SetUp() override {
    std::string certs = nettest::DemoCertificates();
    ASSERT_FALSE(certs.empty()) << "the demo's certificates could not be made";
    setenv("SSL_CERT_FILE", (certs + "/demo-ca.pem").c_str(), 1);
    Refresh::SetUp();
    ASSERT_TRUE(proxy.StartWithTls());
  }
  void TearDown() override {
    Refresh::TearDown();
    unsetenv("SSL_CERT_FILE");
  }
  PageServer proxy;
};

// The forecast URL for a position with 4 decimals, as the refresh writes it.
std::string ForecastUrl(const char *latitude, const char *longitude) {
  return std::string("https://api.open-meteo.com/v1/forecast?latitude=") + latitude +
         "&longitude=" + longitude +
         "&daily=weather_code,temperature_2m_max,temperature_2m_min,precipitation_sum,"
         "precipitation_probability_max,wind_speed_10m_max,wind_direction_10m_dominant,"
         "sunrise,sunset&hourly=temperature_2m,precipitation_probability,precipitation,"
         "weather_code,wind_speed_10m,wind_direction_10m&current=temperature_2m,"
         "apparent_temperature,weather_code,wind_speed_10m,wind_direction_10m,"
         "relative_humidity_2m,is_day&timezone=auto&forecast_days=10";
}

// The log line of a good run that fetched `url`, as the log holds it: a line of the log is
// cut to 256 bytes with its time stamp, and a place's forecast URL is longer than that.
std::string LoggedGet(const std::string &url) {
  const size_t kLogTextRoom = 256 - 2 - strlen("04/01/2027 09:00:00: ");
  return ("GET " + url).substr(0, kLogTextRoom);
}

// The request lines of an exchange through the proxy's tunnel: the CONNECT, then the GET
// inside it, which names only the path.
std::vector<std::string> TunnelLines(const std::string &host, const std::string &path) {
  return {"CONNECT " + host + ":443 HTTP/1.0", "GET " + path + " HTTP/1.0"};
}

std::vector<std::string> SearchLines(const std::string &encodedName) {
  return TunnelLines("geocoding-api.open-meteo.com",
                     "/v1/search?name=" + encodedName + "&count=10&language=en&format=json");
}

std::vector<std::string> ForecastLines(const char *latitude, const char *longitude) {
  const std::string url = ForecastUrl(latitude, longitude);
  return TunnelLines("api.open-meteo.com", url.substr(url.find("/v1/")));
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The request lines the proxy saw, in order, those inside its tunnels too.
std::vector<std::string> RequestLines(const PageServer &server) {
  std::vector<std::string> lines;
  std::istringstream all(server.Requests());
  for (std::string line; std::getline(all, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("GET ", 0) == 0 || line.rfind("CONNECT ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// A reply may store no more body than its limit: 16 MB for a forecast, 1 MB for the place
// search. A body that runs on without end stops at the limit, and a length over it fails at
// once; either way the line names the limit and the temporary file is gone. The place
// search's limit holds while its reply arrives, not after.
TEST_F(Places, BodiesOverTheirLimitStopThere) {
  PageServer endless;
  ASSERT_TRUE(endless.StartWithTls({"--mode", "endless"}));
  struct Case {
    const char *what;
    const PageServer &server;
    std::string field;
    std::string log;
    size_t statuses;
  } cases[] = {
      {"an endless page", proxy, "http://www.example.test/source1/endless",
       "Reply too large: the body is over 16 MB", 3},
      {"a length of 50 MB", proxy, "http://www.example.test/source1/huge",
       "Reply too large: the body is over 16 MB", 3},
      // a name no other test looks up, so that no place is remembered for it
      {"an endless place search", endless, "Moscow", "Reply too large: the body is over 1 MB",
       2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ViaProxy(c.server, 1, c.field);
    Mark();
    QElapsedTimer t;
    t.start();
    RunRefresh(1);
    ExpectFailedRun(c.log, c.statuses);
    EXPECT_LT(t.elapsed(), 10000) << "the limit, not a bound, ended the run";
  }
}

// A place, a qualified place and a position, typed into any source field, give that place's
// ten days: the place search first, then the forecast for what it found. The log names what
// was found; the status line shows the search's own text before the forecast's.
TEST_F(Places, PlacesAndPositionsGiveTheirForecast) {
  ASSERT_TRUE(pmtest::SetProcessCodePage(850));
  struct Case {
    std::string field;
    std::vector<std::string> search, forecast, log;
  } cases[] = {
      {"Berlin", SearchLines("Berlin"), ForecastLines("52.5244", "13.4105"),
       {"Berlin: Berlin, Land Berlin, Germany (52.5244, 13.4105)",
        LoggedGet(ForecastUrl("52.5244", "13.4105"))}},
      {"Springfield, illinois", SearchLines("Springfield"), ForecastLines("39.8017", "-89.6437"),
       {"Springfield, illinois: Springfield, Illinois, United States (39.8017, -89.6437)",
        LoggedGet(ForecastUrl("39.8017", "-89.6437"))}},
      {"paris, US", SearchLines("paris"), ForecastLines("33.6609", "-95.5555"),
       {"paris, US: Paris, Texas, United States (33.6609, -95.5555)",
        LoggedGet(ForecastUrl("33.6609", "-95.5555"))}},
      {"Paris, Ile-de-France",  // the region without its accent
       SearchLines("Paris"), ForecastLines("48.8534", "2.3488"),
       {"Paris, Ile-de-France: Paris, \xd7le-de-France, France (48.8534, 2.3488)",
        LoggedGet(ForecastUrl("48.8534", "2.3488"))}},
      // São Paulo typed in code page 850 goes out as UTF-8, and comes back to the log in 850.
      {"S\xc6o Paulo", SearchLines("S%C3%A3o%20Paulo"), ForecastLines("-23.5475", "-46.6361"),
       {"S\xc6o Paulo: S\xc6o Paulo, S\xc6o Paulo, Brazil (-23.5475, -46.6361)",
        LoggedGet(ForecastUrl("-23.5475", "-46.6361"))}},
      {"10115", SearchLines("10115"), ForecastLines("52.5244", "13.4105"),
       {"10115: Berlin, Land Berlin, Germany (52.5244, 13.4105)",
        LoggedGet(ForecastUrl("52.5244", "13.4105"))}},
      {" 52.52, 13.41 ", {}, ForecastLines("52.5200", "13.4100"),
       {LoggedGet(ForecastUrl("52.5200", "13.4100"))}},
      {"-33.8688,151.2093", {}, ForecastLines("-33.8688", "151.2093"),
       {LoggedGet(ForecastUrl("-33.8688", "151.2093"))}},
  };
  for (const Case &c : cases) {
    for (int source = 0; source < 3; source += 2) {
      SCOPED_TRACE(c.field + " as source " + std::to_string(source));
      ViaProxy(proxy, source, c.field);
      proxy.ClearRequests();
      Mark();
      RunRefresh(source);
      // The second source of the same text takes the place from memory: the forecast alone.
      bool searched = source == 0 && !c.search.empty();
      EXPECT_EQ(RequestLines(proxy), searched ? Joined(c.search, c.forecast) : c.forecast);
      EXPECT_EQ(NewLogTexts(), c.log);
      EXPECT_EQ(StatusText(window), "Done.");
      EXPECT_EQ(DayCount(), 10);
      EXPECT_EQ(ShownDays(), 10u);
      // "Connecting...", "Loading...", "Parsing..." and "Done.", after the search's own text.
      size_t posted = 0;
      for (auto &e : events) posted += e.msg == UM_SHOW_STATUS;
      EXPECT_EQ(posted, searched ? 5u : 4u);
      EXPECT_TRUE(TempFiles().empty());
      EXPECT_FALSE(ModulesLoaded());
    }
  }
  pmtest::SetProcessCodePage(0);
}

// A place found once is taken from memory at its next refresh: one exchange, not two.
TEST_F(Places, APlaceIsSearchedOnce) {
  ViaProxy(proxy, 1, "Frankfurt am Main");
  std::vector<std::string> forecast = ForecastLines("50.1155", "8.6842");
  RunRefresh(1);
  EXPECT_EQ(RequestLines(proxy), Joined(SearchLines("Frankfurt%20am%20Main"), forecast));
  proxy.ClearRequests();
  Mark();
  RunRefresh(1);
  EXPECT_EQ(RequestLines(proxy), forecast);
  EXPECT_EQ(NewLogTexts(),
            (std::vector<std::string>{"Frankfurt am Main: Frankfurt am Main, Hesse, Germany "
                                      "(50.1155, 8.6842)",
                                      LoggedGet(ForecastUrl("50.1155", "8.6842"))}));
  EXPECT_EQ(StatusText(window), "Done.");
  EXPECT_EQ(DayCount(), 10);
  // Another text is another search, even for the same town.
  ViaProxy(proxy, 1, "Frankfurt am Main, Hesse");
  proxy.ClearRequests();
  RunRefresh(1);
  EXPECT_EQ(RequestLines(proxy).size(), 4u);
}

// A place search that finds nothing, or nothing that fits the qualifier, or that the service
// refuses, and a position off the earth: "Error." and one log line that says which.
TEST_F(Places, PlacesThatCannotBeFoundFail) {
  std::string longName(101, 'x');
  struct Case {
    std::string field;
    std::string log;
    size_t searches, statuses;
  } cases[] = {
      {"Xyzzy", "No place called \"Xyzzy\" was found", 1, 2},
      {"Springfield, Narnia", "No place called \"Springfield\" in \"Narnia\" was found", 1, 2},
      {"Paris, DE", "No place called \"Paris\" in \"DE\" was found", 1, 2},
      {longName,
       "Place search failed: HTTP/1.1 400 Bad Request: \"Parameter 'name' must not be longer "
       "than 100 characters.\"",
       1, 2},
      {", Texas", "No place called \"\" was found", 0, 1},
      {"91, 13.41",
       "Position 91, 13.41 is out of range: latitude -90 to 90, longitude -180 to 180", 0, 1},
      {"52.52, -180.5",
       "Position 52.52, -180.5 is out of range: latitude -90 to 90, longitude -180 to 180", 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.field);
    ViaProxy(proxy, 2, c.field);
    proxy.ClearRequests();
    Mark();
    RunRefresh(2);
    ExpectFailedRun(c.log, c.statuses);
    // A search is a CONNECT and the GET inside it.
    EXPECT_EQ(RequestLines(proxy).size(), 2 * c.searches);
  }
  // A failed search is not remembered: the next refresh asks again.
  ViaProxy(proxy, 2, "Xyzzy");
  proxy.ClearRequests();
  RunRefresh(2);
  EXPECT_EQ(RequestLines(proxy), SearchLines("Xyzzy"));
}

// Every URL goes out well-formed: a space, a control byte or a letter from 0x80 up as UTF-8,
// percent-encoded, read in the code page the program runs under; an escape that is there
// stays.
TEST_F(Refresh, UrlsAreSentWellFormed) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  struct Case {
    ULONG codePage;
    std::string field, sent;
  } cases[] = {
      {850, "http://wttr.in/S\xc6o Paulo?format=j1", "http://wttr.in/S%C3%A3o%20Paulo?format=j1"},
      {866, "http://wttr.in/\x8c\xae\xe1\xaa\xa2\xa0?format=j1",
       "http://wttr.in/%D0%9C%D0%BE%D1%81%D0%BA%D0%B2%D0%B0?format=j1"},
      {850, "http://wttr.in/Rio%20de Janeiro?format=j1",
       "http://wttr.in/Rio%20de%20Janeiro?format=j1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.field);
    ASSERT_TRUE(pmtest::SetProcessCodePage(c.codePage));
    ViaProxy(proxy, 0, c.field);
    proxy.ClearRequests();
    Mark();
    RunRefresh(0);
    EXPECT_EQ(RequestLines(proxy), std::vector<std::string>{"GET " + c.sent + " HTTP/1.0"});
    EXPECT_EQ(NewLogTexts(), std::vector<std::string>{"GET " + c.sent});
    EXPECT_EQ(DayCount(), 3);
  }
  pmtest::SetProcessCodePage(0);
}

// The megabyte of body read, and under ThreadSanitizer its shadow memory as well.
#if defined(__SANITIZE_THREAD__)
constexpr long kJsonBodyGrowthLimitKb = 12 * 1024;
#else
constexpr long kJsonBodyGrowthLimitKb = 4 * 1024;
#endif

// A JSON reply of 15 MB, just within a forecast's limit, goes to the temporary file in pieces
// and only its first megabyte is ever read: the peak memory of its refresh is that of a
// refresh of a few kilobytes, side by side, plus at most that megabyte.
TEST_F(Refresh, HugeJsonReplyKeepsMemoryFlat) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  long growth[2];
  const std::string urls[2] = {kOpenMeteo, std::string(kOpenMeteo) + "&size=15000000"};
  for (int i = 0; i < 2; ++i) {
    ViaProxy(proxy, 2, urls[i]);
    Mark();
    ASSERT_TRUE(nettest::ResetPeakRss());
    long before = nettest::RssKb();
    RunRefresh(2);
    growth[i] = nettest::PeakRssKb() - before;
  }
  RecordProperty("peak_growth_small_kb", (int)growth[0]);
  RecordProperty("peak_growth_15mb_kb", (int)growth[1]);
  printf("peak RSS growth of a refresh: small JSON reply %ld KB, 15 MB JSON reply %ld KB\n",
         growth[0], growth[1]);
  EXPECT_LT(growth[1] - growth[0], kJsonBodyGrowthLimitKb);
  EXPECT_EQ(NewLogTexts(), std::vector<std::string>{"JSON reply too large: over 1 MB"});
  EXPECT_EQ(StatusText(window), "Error.");
  EXPECT_TRUE(TempFiles().empty());
}

// A reply that yields no days is a failure that the log explains.
TEST_F(Refresh, RepliesWithoutAForecastFail) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  struct {
    const char *url;
    const char *text;
  } cases[] = {
      {"http://www.example.test/close", "The page held no forecast days"}, // not a byte
      {"http://www.example.test/status/404", "HTTP/1.0 404 Not Found"},
      {"http://www.example.test/status/500", "HTTP/1.0 500 Internal Server Error"},
      {"http://www.example.test/status/200", "The page held no forecast days"}, // another page
      {"http://www.example.test/garbage", "The page held no forecast days"}, // no HTTP at all
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.url);
    ViaProxy(proxy, 1, c.url);
    Mark();
    RunRefresh(1);
    ExpectFailedRun(c.text, 4);
  }
  ViaProxy(proxy, 1, kUrl1);
  RunRefresh(1);
  EXPECT_EQ(StatusText(window), "Done.") << "the next refresh is accepted";
}

// An error status over a page that still has its days: the days are kept, and the log line
// carries the status line as well.
TEST_F(Refresh, ErrorStatusWithDaysKeepsThem) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  const std::string url = "http://www.example.test/status/503/source1";
  ViaProxy(proxy, 1, url);
  Mark();
  RunRefresh(1);
  EXPECT_EQ(StatusText(window), "Done.");
  EXPECT_EQ(DayCount(), 10);
  EXPECT_EQ(NewLogTexts(),
            std::vector<std::string>{"GET " + url + " (HTTP/1.0 503 Service Unavailable)"});
}

TEST_F(Refresh, ChangesConfirmedDuringARunApplyToTheNext) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  const std::string first = "http://www.example.test/source0/drip?drip=1";
  ViaProxy(proxy, 0, first);
  Command(IDM_SOURCE0);
  ASSERT_TRUE(pmtest::RunUntil([](void *w) { return StatusText(*(HWND *)w) == "Loading..."; },
                               &window, 5000));
  Configure(0, "http://www.example.test/source0", "127.0.0.1", (uint32_t)proxy.port());
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(NewLogTexts(), std::vector<std::string>{"GET " + first});
  EXPECT_EQ(DayCount(), 10);
  RunRefresh(0);
  EXPECT_EQ(NewLogTexts().back(), "GET http://www.example.test/source0");
}

TEST_F(Refresh, SecondRefreshDuringARunIsRefused) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  ViaProxy(proxy, 0, "http://www.example.test/hang");
  Command(IDM_SOURCE0);
  ASSERT_TRUE(pmtest::RunUntil([](void *w) { return StatusText(*(HWND *)w) == "Loading..."; },
                               &window, 5000));
  Command(IDM_SOURCE1);
  auto boxes = pmtest::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Refresh is running now!");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].style, 0x4040u);
  EXPECT_EQ(boxes[0].owner, (HWND)HWND_DESKTOP);
  LockSettings();
  EXPECT_EQ((int)settings.source, 0) << "the refused command changes nothing";
  UnlockSettings();
  pmtest::RunFor(100);
  EXPECT_EQ(proxy.Requests(), Request("GET http://www.example.test/hang HTTP/1.0", "Proxy-",
                                      "www.example.test:80"))
      << "exactly one request: no second worker";
  EXPECT_TRUE(Running());
  StopRefresh();
  EXPECT_FALSE(Running());
}

// ---- how a reply ends ------------------------------------------------------------------

// Servers that keep the connection open after the reply: it ends at its length or its last
// chunk, at once, and the chunked page is the same page once de-chunked.
TEST_F(Refresh, RepliesEndAtTheirLengthOrLastChunk) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  for (int source = 0; source < 3; ++source) {
    Forecast closed{};
    for (const char *how : {"close", "keepalive", "chunked"}) {
      std::string url = "http://www.example.test/source" + std::to_string(source) +
                        (std::string(how) == "close" ? "" : std::string("/") + how) +
                        "?size=100000";
      SCOPED_TRACE(url);
      ViaProxy(proxy, source, url);
      Mark();
      QElapsedTimer t;
      t.start();
      RunRefresh(source);
      EXPECT_LT(t.elapsed(), 1000) << "the server holds the connection for ever";
      EXPECT_EQ(NewLogTexts(), std::vector<std::string>{"GET " + url});
      EXPECT_EQ(StatusText(window), "Done.");
      EXPECT_EQ(DayCount(), 10);
      EXPECT_TRUE(TempFiles().empty());
      LockSettings();
      Forecast got = forecast;
      UnlockSettings();
      if (std::string(how) == "close")
        closed = got;
      else
        EXPECT_EQ(memcmp(&got.days, &closed.days, sizeof(got.days)), 0)
            << "the same days as the plain reply";
    }
  }
}

// A body shorter than its length would parse as fewer days: the run fails, and the next one
// is accepted at once.
TEST_F(Refresh, ABodyCutShortFails) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  ViaProxy(proxy, 1, "http://www.example.test/source1/short");
  Mark();
  RunRefresh(1);
  ExpectFailedRunLike("Reply cut short: the connection closed after [1-9][0-9]* bytes of the body", 3);

  ViaProxy(proxy, 1, kUrl1);
  Mark();
  RunRefresh(1);
  EXPECT_EQ(StatusText(window), "Done.");
  EXPECT_EQ(DayCount(), 10);
}


// A full disk fails the refresh with its reason as soon as a write fails, rather than when a
// bound runs out. Needs the small file system of private_net.sh.
TEST_F(Refresh, FullDiskNamesItsReason) {
  std::string small = nettest::Env("TARSEL_SMALL_DISK");
  if (small.empty()) GTEST_SKIP() << "runs under private_net.sh, with a file system of 1 MB";
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  ViaProxy(proxy, 1, "http://www.example.test/source1/endless");
  std::string temp = nettest::Env("TMPDIR");
  setenv("TMPDIR", small.c_str(), 1);
  Mark();
  QElapsedTimer t;
  t.start();
  RunRefresh(1);
  qint64 ms = t.elapsed();
  setenv("TMPDIR", temp.c_str(), 1);
  ExpectFailedRun("fopen() error: rc = 28 (no space left on device)", 3);
  EXPECT_LT(ms, 10000);
  std::vector<std::string> left;
  if (DIR *d = opendir(small.c_str())) {
    while (struct dirent *e = readdir(d))
      if (e->d_name[0] != '.') left.push_back(e->d_name);
    closedir(d);
  }
  EXPECT_TRUE(left.empty()) << "the temporary file is removed";
}

// ---- redirects -----------------------------------------------------------------------------

struct RedirectCase {
  std::string url;
  std::string log;   // the run's one line: "GET ..." for a redirect followed
  bool followed;
  size_t requests = 1; // sent when the redirect is refused: none to where it pointed
};

class Redirects : public Refresh {
 protected:
  // Runs each case through source 0: a redirect followed ends "Done." with the page's days,
  // one refused sends nothing to where it pointed.
  void Expect(const std::vector<RedirectCase> &cases, const PageServer &server,
              const std::string &proxyHost) {
    for (const RedirectCase &c : cases) {
      SCOPED_TRACE(c.url + (proxyHost.empty() ? " directly" : " through the proxy"));
      Configure(0, c.url, proxyHost, proxyHost.empty() ? 0 : (uint32_t)server.port());
      server.ClearRequests();
      Mark();
      RunRefresh(0);
      if (c.followed) {
        EXPECT_EQ(NewLogTexts(), std::vector<std::string>{c.log});
        EXPECT_EQ(StatusText(window), "Done.");
        EXPECT_EQ(DayCount(), 10);
      } else {
        ExpectFailedRun(c.log, 2 + c.requests);
        EXPECT_EQ(RequestLines(server).size(), c.requests)
            << "nothing is sent where the redirect pointed";
      }
    }
  }
};

std::string RedirectTo(const std::string &from, const std::string &to) {
  return from + "/redirect?to=" + to;
}

// Through a proxy, which resolves the names itself: an address in the URL is judged as it
// stands, "localhost" is this host, and any other name is a host on the Internet. A location
// with another scheme is refused whatever follows its colon.
TEST_F(Redirects, ThroughTheProxy) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  const std::string web = "http://www.example.test";
  const std::string refused = "Redirect from the Internet to a private address refused: ";
  Expect({
      {RedirectTo(web, "http://127.0.0.1:8080/source0"),
       refused + "http://127.0.0.1:8080/source0 (127.0.0.1)", false},
      {RedirectTo(web, "http://192.168.0.1/source0"),
       refused + "http://192.168.0.1/source0 (192.168.0.1)", false},
      {RedirectTo(web, "http://LocalHost/source0"),
       refused + "http://LocalHost/source0 (LocalHost)", false},
      {RedirectTo(web, "http://printer.localhost/source0"),
       refused + "http://printer.localhost/source0 (printer.localhost)", false},
      {RedirectTo(web, "http://localhost./source0"),
       refused + "http://localhost./source0 (localhost.)", false},
      {RedirectTo(web, "http://0x7f000001/source0"),
       refused + "http://0x7f000001/source0 (0x7f000001)", false},
      {RedirectTo(web, "javascript:30013/source0"),
       "Redirect to a URL that is not http or https refused: javascript:30013/source0", false},
      {RedirectTo(web, "http:30013/source0"),
       "Redirect to a URL that cannot be fetched: http:30013/source0", false},
      {RedirectTo(web, "/source0"), "GET " + web + "/source0", true},
      {RedirectTo(web, "http://other.example.test/source0"),
       "GET http://other.example.test/source0", true},
      {RedirectTo("http://127.0.0.1", "http://localhost/source0"), "GET http://localhost/source0",
       true},
      {RedirectTo("http://10.0.0.1", "http://127.0.0.1/source0"), "GET http://127.0.0.1/source0",
       true},
      {RedirectTo("http://127.0.0.1", "http://www.example.test/source0"),
       "GET http://www.example.test/source0", true},
  }, proxy, "127.0.0.1");
}

// Directly, the check is on the address the connection goes to, after the look-up: a name
// that resolves to loopback is loopback. The server on the address outside the private
// ranges that private_net.sh puts on loopback stands in for one on the Internet.
TEST_F(Redirects, DirectFromThePublicAddress) {
  std::string publicAddress = nettest::Env("TARSEL_PUBLIC_ADDRESS");
  if (publicAddress.empty()) GTEST_SKIP() << "runs under private_net.sh, with a public address";
  PageServer server;
  ASSERT_TRUE(server.Start({"--bind", "0.0.0.0"}));
  const std::string port = ":" + std::to_string(server.port());
  const std::string web = "http://" + publicAddress + port;
  const std::string local = "http://127.0.0.1" + port;
  const std::string refused = "Redirect from the Internet to a private address refused: ";
  Expect({
      {RedirectTo(web, local + "/source0"), refused + local + "/source0 (127.0.0.1)", false},
      {RedirectTo(web, "http://localhost" + port + "/source0"),
       refused + "http://localhost" + port + "/source0 (127.0.0.1)", false},
      {RedirectTo(web, "http://10.1.2.3" + port + "/source0"),
       refused + "http://10.1.2.3" + port + "/source0 (10.1.2.3)", false},
      {RedirectTo(web, "/source0"), "GET " + web + "/source0", true},
      {RedirectTo(local, local + "/source0"), "GET " + local + "/source0", true},
      {RedirectTo(local, web + "/source0"), "GET " + web + "/source0", true},
  }, server, "");
  // A chain that goes out to the Internet and back is refused on its way back.
  Expect({{RedirectTo(local, RedirectTo(web, local + "/source0")),
           refused + local + "/source0 (127.0.0.1)", false, 2}},
         server, "");
}

// ---- bounded waits ---------------------------------------------------------------------

// A listening socket on loopback whose queue is full, so a further connect is never
// answered: the first connection waits unaccepted in a queue of one.
class DeafListener {
 public:
  DeafListener() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, (struct sockaddr *)&sa, sizeof(sa));
    listen(listener_, 0);
    socklen_t len = sizeof(sa);
    getsockname(listener_, (struct sockaddr *)&sa, &len);
    port_ = ntohs(sa.sin_port);
    filler_ = socket(AF_INET, SOCK_STREAM, 0);
    connect(filler_, (struct sockaddr *)&sa, sizeof(sa));
  }
  ~DeafListener() {
    close(filler_);
    close(listener_);
  }
  int port() const { return port_; }

 private:
  int listener_ = -1, filler_ = -1, port_ = 0;
};

// Each wait without progress fails its step as a time-out, and so does a server that keeps
// dripping past the run's whole bound; the next refresh is accepted at once.
TEST_F(Refresh, WaitsThatRunOutFailTheirStep) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  DeafListener deaf;
  struct Case {
    const char *what;
    int port;
    const char *url;
    ULONG waitMs, totalMs;
    std::string text;
    size_t statuses;
  } cases[] = {
      {"a connect never answered", deaf.port(), kUrl0, 300, 5000,
       "connect() error: rc = 110 (timed out)", 2},
      {"a silent server", proxy.port(), "http://www.example.test/hang", 300, 5000,
       "recv() error: rc = 110 (timed out)", 3},
      {"a stall mid-body", proxy.port(), "http://www.example.test/source0/stall", 300, 5000,
       "recv() error: rc = 110 (timed out)", 3},
      // a byte every 5 ms is progress, but the whole run is bounded
      {"a drip past the whole bound", proxy.port(), "http://www.example.test/source2/drip?drip=5",
       2000, 400, "recv() error: rc = 110 (timed out)", 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Configure(0, c.url, "127.0.0.1", (uint32_t)c.port);
    Mark();
    QElapsedTimer t;
    t.start();
    RunRefreshWithin(0, c.waitMs, c.totalMs);
    qint64 ms = t.elapsed();
    ExpectFailedRun(c.text, c.statuses);
    EXPECT_GE(ms, (qint64)std::min(c.waitMs, c.totalMs) - 20);
    EXPECT_LT(ms, (qint64)std::min(c.waitMs, c.totalMs) + 1000);

    ViaProxy(proxy, 0, kUrl0);
    Mark();
    RunRefresh(0);
    EXPECT_EQ(StatusText(window), "Done.") << "the next refresh is accepted";
  }
}

// A name server on loopback that never answers: a socket bound to port 53 that nobody reads.
// Only inside private_net.sh, whose resolver asks there; -1 when the port cannot be had.
int SilentNameServer() {
  int dns = socket(AF_INET, SOCK_DGRAM, 0);
  struct sockaddr_in sa;
  memset(&sa, 0, sizeof(sa));
  sa.sin_family = AF_INET;
  sa.sin_port = htons(53);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(dns, (struct sockaddr *)&sa, sizeof(sa)) == 0) return dns;
  close(dns);
  return -1;
}

// Needs a name server that never answers: runs under private_net.sh, like the close during
// a name look-up below.
TEST_F(Refresh, NameLookupThatRunsOutFails) {
  if (nettest::Env("TARSEL_PRIVATE_NET").empty())
    GTEST_SKIP() << "runs under private_net.sh, with a silent name server";
  int dns = SilentNameServer();
  ASSERT_GE(dns, 0);
  {
    Configure(0, kUrl0, "proxy.example.test", 8080);
    QElapsedTimer t;
    t.start();
    RunRefreshWithin(0, 300, 5000);
    EXPECT_LT(t.elapsed(), 1300);
    ExpectFailedRun("Bad host lookup: rc = 2 (timed out, try again)", 2);
  }
  close(dns);
}

// ---- hostile servers -------------------------------------------------------------------

TEST_F(Refresh, ClosingDuringASilentServerEndsWithinASecond) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  ViaProxy(proxy, 0, "http://www.example.test/hang");
  Command(IDM_SOURCE0);
  ASSERT_TRUE(pmtest::RunUntil([](void *w) { return StatusText(*(HWND *)w) == "Loading..."; },
                               &window, 5000));
  pmtest::RunFor(100);
  EXPECT_EQ(TempFiles().size(), 1u) << "the reply's file exists while the worker waits";
  events.clear();

  QElapsedTimer t;
  t.start();
  WinSendMsg(window, WM_CLOSE, 0, 0);
  qint64 closeMs = t.elapsed();
  EXPECT_LT(closeMs, 1000);
  EXPECT_TRUE(pmtest::RunUntil([](void *) { return !Running(); }, nullptr, 1000));
  pmtest::RunFor(50);
  RecordProperty("close_ms", (int)closeMs);
  EXPECT_TRUE(events.empty()) << "a stopped worker posts nothing";
  EXPECT_TRUE(NewLogTexts().empty());
  EXPECT_TRUE(TempFiles().empty()) << "its temporary file is deleted";
  EXPECT_FALSE(ModulesLoaded());
  struct stat st;
  ASSERT_EQ(stat(settingsPath, &st), 0) << "the settings were saved";
  EXPECT_EQ(st.st_size, (off_t)SETTINGS_FILE_SIZE);
}

TEST_F(Refresh, HugeReplyKeepsMemoryFlat) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  // 15 MB, just within a forecast's limit.
  ViaProxy(proxy, 1, "http://www.example.test/source1?size=15000000");
  long before = nettest::RssKb();
  static long peak;
  peak = before;
  Command(IDM_SOURCE1);
  ASSERT_TRUE(pmtest::RunUntil([](void *) {
    long now = nettest::RssKb();
    if (now > peak) peak = now;
    return !Running();
  }, nullptr, 60000));
  pmtest::RunUntilIdle();
  RecordProperty("rss_growth_kb", (int)(peak - before));
  EXPECT_LT(peak - before, 16 * 1024) << "15 MB passed through in 2 KB pieces";
  EXPECT_EQ(StatusText(window), "Done.");
  EXPECT_EQ(DayCount(), 10);
  EXPECT_TRUE(TempFiles().empty());
}

// A sanitizer build runs everything several times slower, the event loop included.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr qint64 kStallLimitMs = 150;
#else
constexpr qint64 kStallLimitMs = 50;
#endif

TEST_F(Refresh, SlowDripKeepsTheWindowResponsive) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  ViaProxy(proxy, 2, "http://www.example.test/source2/drip?drip=1");
  // The longest gap between two ticks of a 5 ms timer while the run goes on.
  QElapsedTimer clock;
  qint64 lastTick = 0, worst = 0;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    qint64 now = clock.elapsed();
    if (now - lastTick > worst) worst = now - lastTick;
    lastTick = now;
  });
  Command(IDM_SOURCE2);
  clock.start();
  timer.start();
  ASSERT_TRUE(pmtest::RunUntil([](void *) { return !Running(); }, nullptr, 60000));
  timer.stop();
  qint64 ranMs = clock.elapsed();
  pmtest::RunUntilIdle();
  RecordProperty("worst_gap_ms", (int)worst);
  RecordProperty("run_ms", (int)ranMs);
  EXPECT_GT(ranMs, 500) << "the drip is slow enough to matter";
  EXPECT_LT(worst, kStallLimitMs);
  EXPECT_EQ(StatusText(window), "Done.");
  EXPECT_EQ(DayCount(), 10);
}

// Needs a name server that never answers: private_net.sh runs this test in its own network
// and mount namespaces with one on loopback (it binds it here, port 53).
TEST_F(Refresh, ClosingDuringANameLookup) {
  if (nettest::Env("TARSEL_PRIVATE_NET").empty())
    GTEST_SKIP() << "runs under private_net.sh, with a silent name server";
  int dns = SilentNameServer();
  ASSERT_GE(dns, 0);

  Configure(0, kUrl0, "proxy.example.test", 8080);
  Command(IDM_SOURCE0);
  ASSERT_TRUE(pmtest::RunUntil([](void *w) { return StatusText(*(HWND *)w) == "Connecting..."; },
                               &window, 5000));
  pmtest::RunFor(300); // well inside the look-up
  ASSERT_TRUE(Running());
  events.clear();
  QElapsedTimer t;
  t.start();
  WinSendMsg(window, WM_CLOSE, 0, 0);
  qint64 closeMs = t.elapsed();
  RecordProperty("close_ms", (int)closeMs);
  EXPECT_LT(closeMs, 1000);
  EXPECT_TRUE(pmtest::RunUntil([](void *) { return !Running(); }, nullptr, 1000));
  pmtest::RunFor(50);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(NewLogTexts().empty());
  EXPECT_FALSE(ModulesLoaded());
  close(dns);
}

// The configuration dialog confirmed again and again while runs go on: the worker, the
// dialog and the view refills meet on the record (the sanitizer build watches this one).
TEST_F(Refresh, ConfigurationOkDuringRuns) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  ViaProxy(proxy, 2, "http://www.example.test/source2/drip?drip=1");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Command(IDM_SOURCE2);
    int oks = 0;
    while (Running() && oks < 20) {
      QTimer::singleShot(0, qApp, [] {
        HWND dlg = pmtest::ParentOf(pmtest::ParentOf(hwndHostsPage));
        WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), 0);
      });
      Command(IDM_SETTINGS);
      ++oks;
      pmtest::RunFor(50);
    }
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(StatusText(window), "Done.");
    EXPECT_EQ(ShownDays(), 10u);
  }
}

} // namespace
