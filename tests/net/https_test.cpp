// https sources end to end inside the process, against Debian's nginx with certificates
// from a test authority and squid in front of it (tls_servers.sh starts them and names the
// authority in SSL_CERT_FILE): the real main window procedure, the real socket and TLS
// modules, real TLS over loopback.
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "refreshfixture.h"

namespace {

using namespace refreshtest;

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines nginx logged from `before` bytes of its log on.
std::string NginxLogSince(size_t before) {
  std::string log = ReadFile(nettest::Env("TARSEL_TLS_LOG"));
  return before < log.size() ? log.substr(before) : "";
}
size_t NginxLogSize() { return ReadFile(nettest::Env("TARSEL_TLS_LOG")).size(); }

// Whether this process has a TLS library mapped.
bool TlsLibraryMapped() {
  return ReadFile("/proc/self/maps").find("libssl.so") != std::string::npos;
}

// A listener on loopback that takes each connection and then, by `mode`, closes it at once
// or holds it without a word until it is stopped.
class LoopbackServer {
 public:
  enum Mode { kCloseAtOnce, kSilent };
  explicit LoopbackServer(Mode mode) : mode_(mode) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, (sockaddr *)&sa, sizeof(sa));
    socklen_t len = sizeof(sa);
    getsockname(listener_, (sockaddr *)&sa, &len);
    port_ = ntohs(sa.sin_port);
    listen(listener_, 4);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    for (int fd : held_) close(fd);
    close(listener_);
  }
  int port() const { return port_; }

 private:
  void Serve() {
    for (;;) {
      int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      if (mode_ == kCloseAtOnce)
        close(fd);
      else
        held_.push_back(fd);
    }
  }
  Mode mode_;
  int listener_ = -1, port_ = 0;
  std::vector<int> held_;
  std::thread thread_;
};

class Https : public Refresh {
 protected:
  void SetUp() override {
    if (nettest::Env("TARSEL_TLS_WWW").empty())
      GTEST_SKIP() << "runs under tls_servers.sh, with nginx and squid";
    Refresh::SetUp();
  }

  void ViaSquid(int source, const std::string &url) { Configure(source, url, "127.0.0.1", 3128); }
  // Source `source` fetches `url` through squid, or directly.
  void Route(int source, const std::string &url, bool squid) {
    if (squid)
      ViaSquid(source, url);
    else
      Configure(source, url);
  }

  // A refresh that must end "Done." with ten days, logging `log`; its time in milliseconds.
  qint64 ExpectGoodRun(int source, const std::string &log) {
    Mark();
    QElapsedTimer timer;
    timer.start();
    RunRefresh(source);
    qint64 ms = timer.elapsed();
    EXPECT_EQ(StatusText(window), "Done.");
    EXPECT_EQ(NewLogTexts(), std::vector<std::string>{log});
    EXPECT_EQ(DayCount(), 10);
    EXPECT_FALSE(ModulesLoaded()) << "every module is released at the end of the run";
    EXPECT_TRUE(TempFiles().empty());
    return ms;
  }

  ForecastTable Forecast() {
    LockSettings();
    ForecastTable f = settings.forecast;
    UnlockSettings();
    return f;
  }

  // The days of source 0's page, fetched over plain http from the same nginx.
  ForecastTable PlainDays() {
    Configure(0, "http://127.0.0.1:8080/source0.html");
    ExpectGoodRun(0, "GET http://127.0.0.1:8080/source0.html");
    return Forecast();
  }
};

// The tests that need no server but their own: the TLS module over loopback sockets.
class HttpsLoopback : public Refresh {};

// An http refresh maps no TLS library; the first https refresh loads it.
TEST_F(Https, TheTlsLibraryIsLoadedOnlyForHttps) {
  ASSERT_FALSE(TlsLibraryMapped()) << "nothing before this test may have loaded it";
  PlainDays();
  EXPECT_FALSE(TlsLibraryMapped()) << "an http refresh loaded a TLS library";
  Configure(0, "https://localhost/source0.html");
  ExpectGoodRun(0, "GET https://localhost/source0.html");
  EXPECT_TRUE(TlsLibraryMapped());
}

// Directly, by name and by address, and through squid's tunnel: "Done." well under a second,
// with the days of the page nginx served, and the request nginx saw.
TEST_F(Https, DirectAndThroughSquid) {
  ForecastTable plain = PlainDays();
  struct Case {
    const char *url;
    bool squid;
    const char *nginxLine; // what nginx logged of the request
  } cases[] = {
      {"https://localhost/source0.html", false,
       "443 \"GET /source0.html HTTP/1.0\" host=localhost:443 connection=Keep-Alive "
       "proxy-connection=-"},
      {"https://127.0.0.1:8443/source0.html", false,
       "8443 \"GET /source0.html HTTP/1.0\" host=127.0.0.1:8443 connection=Keep-Alive "
       "proxy-connection=-"},
      // Inside the tunnel the request names the path alone, with a plain connection line.
      {"https://localhost/source0.html", true,
       "443 \"GET /source0.html HTTP/1.0\" host=localhost:443 connection=Keep-Alive "
       "proxy-connection=-"},
      {"HTTPS://localhost:8443/source0.html", true,
       "8443 \"GET /source0.html HTTP/1.0\" host=localhost:8443 connection=Keep-Alive "
       "proxy-connection=-"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.url) + (c.squid ? " through squid" : " directly"));
    Route(0, c.url, c.squid);
    size_t before = NginxLogSize();
    qint64 ms = ExpectGoodRun(0, std::string("GET ") + c.url);
    EXPECT_LT(ms, 700) << "nginx keeps the connection open; the reply ends at its length";
    ForecastTable got = Forecast();
    EXPECT_EQ(memcmp(&plain, &got, sizeof(plain)), 0) << "the days are not those of the page";
    EXPECT_EQ(NginxLogSince(before), std::string(c.nginxLine) + "\n");
  }
  std::string squid = ReadFile(nettest::Env("TARSEL_SQUID_LOG"));
  EXPECT_NE(squid.find("CONNECT localhost:443"), std::string::npos) << squid;
  EXPECT_NE(squid.find("CONNECT localhost:8443"), std::string::npos) << squid;
}

// Each fault of a certificate, or of the server, ends "Error." with its reason, directly and
// through the tunnel alike.
TEST_F(Https, CertificateFaultsSayWhy) {
  struct Case {
    std::string url;
    std::string log; // a pattern
  } cases[] = {
      {"https://localhost:4431/source0.html",
       "The certificate of localhost has expired: it was valid until Dec 31 00:00:00 2020 GMT"},
      {"https://localhost:4436/source0.html",
       "The certificate of localhost is not valid yet: it is valid from Jan  1 00:00:00 2090 GMT"},
      {"https://localhost:4432/source0.html",
       "The certificate of localhost is for another name: wrong\\.example, www\\.wrong\\.example"},
      {"https://127.0.0.1:4432/source0.html",
       "The certificate of 127\\.0\\.0\\.1 is for another name: wrong\\.example, "
       "www\\.wrong\\.example"},
      {"https://localhost:4433/source0.html",
       "The certificate of localhost is not trusted: it is self-signed"},
      {"https://localhost:4434/source0.html",
       "The certificate of localhost is not trusted: issued by an unknown authority: "
       "Nobody's Authority"},
      // TLS 1.1 at most: refused by the program's floor of TLS 1.2.
      {"https://localhost:4435/source0.html", "TLS handshake with localhost failed: .+"},
      // Plain http where TLS was expected.
      {"https://127.0.0.1:8080/source0.html", "TLS handshake with 127\\.0\\.0\\.1 failed: .+"},
      // Names that would write lines of their own into the log: their control bytes become
      // '?', as in a status line.
      {"https://localhost:4437/source0.html",
       "The certificate of localhost is not trusted: issued by an unknown authority: "
       "Evil\\?GET http://fake/\\?\\[31m\\?"},
      {"https://localhost:4438/source0.html",
       "The certificate of localhost is for another name: evil\\?GET http://fake/"},
      {"https://localhost:4440/source0.html",
       "The certificate of localhost is for another name: Line\\?GET http://fake/\\?\\[2J\\?"},
  };
  for (int squid = 0; squid < 2; ++squid) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.url + (squid ? " through squid" : " directly"));
      Route(0, c.url, squid);
      Mark();
      RunRefresh(0);
      ExpectFailedRunLike(c.log, 2);
    }
  }
}

// The trust store is the system's, or the one SSL_CERT_FILE or SSL_CERT_DIR names, read as
// each https refresh starts.
TEST_F(Https, TrustStoreFromTheEnvironment) {
  const std::string file = nettest::Env("SSL_CERT_FILE");
  Configure(0, "https://localhost/source0.html");
  unsetenv("SSL_CERT_FILE");
  Mark();
  RunRefresh(0);
  ExpectFailedRun("The certificate of localhost is not trusted: issued by an unknown authority: "
                  "Tarsel Test Authority",
                  2);

  setenv("SSL_CERT_DIR", nettest::Env("TARSEL_TLS_CADIR").c_str(), 1);
  ExpectGoodRun(0, "GET https://localhost/source0.html");
  unsetenv("SSL_CERT_DIR");
  setenv("SSL_CERT_FILE", file.c_str(), 1);
  ExpectGoodRun(0, "GET https://localhost/source0.html");
}

// A server that closes at once during the handshake, and one that accepts and then says
// nothing, which is bounded like any silent server.
TEST_F(HttpsLoopback, ServersThatBreakOffOrSayNothing) {
  LoopbackServer closing(LoopbackServer::kCloseAtOnce);
  Configure(0, "https://localhost:" + std::to_string(closing.port()) + "/");
  Mark();
  RunRefresh(0);
  ExpectFailedRunLike("(localhost closed the connection during the TLS handshake|"
                      "recv\\(\\) error: rc = 104 \\(connection reset by the server\\))",
                      2);

  LoopbackServer silent(LoopbackServer::kSilent);
  Configure(0, "https://127.0.0.1:" + std::to_string(silent.port()) + "/");
  Mark();
  QElapsedTimer timer;
  timer.start();
  RunRefreshWithin(0, 300, REFRESH_TIME_LIMIT_MS);
  qint64 ms = timer.elapsed();
  ExpectFailedRun("recv() error: rc = 110 (timed out)", 2);
  EXPECT_GE(ms, 250);
  EXPECT_LT(ms, 3000);
}

// The window closed during a silent TLS handshake: the worker stops within a second.
TEST_F(HttpsLoopback, ClosingDuringASilentHandshake) {
  LoopbackServer silent(LoopbackServer::kSilent);
  Configure(0, "https://127.0.0.1:" + std::to_string(silent.port()) + "/");
  Command(IDM_SOURCE0);
  pmtest::RunFor(300);
  ASSERT_TRUE(Running());
  QElapsedTimer timer;
  timer.start();
  StopRefresh();
  EXPECT_FALSE(Running());
  EXPECT_LT(timer.elapsed(), 1000);
  EXPECT_TRUE(TempFiles().empty());
}

// Redirects: http to https followed, directly and through squid; relative and absolute
// locations of every kind followed up to five; https to http, a loop and a sixth refused.
// The stored URL never changes.
TEST_F(Https, Redirects) {
  struct Good {
    const char *url;
    bool squid;
    const char *log;
  } good[] = {
      {"http://127.0.0.1:8080/to-https", false, "GET https://localhost/source0.html"},
      {"http://127.0.0.1:8080/to-https", true, "GET https://localhost/source0.html"},
      {"https://localhost/hop5", false, "GET https://localhost/source0.html"},
      {"https://localhost/hop5", true, "GET https://localhost/source0.html"},
  };
  for (const Good &c : good) {
    SCOPED_TRACE(std::string(c.url) + (c.squid ? " through squid" : " directly"));
    Route(0, c.url, c.squid);
    ExpectGoodRun(0, c.log);
    LockSettings();
    EXPECT_STREQ(settings.url[0], c.url);
    UnlockSettings();
  }

  struct Bad {
    const char *url;
    const char *log;
    size_t statuses;
  } bad[] = {
      {"https://localhost/to-http",
       "Redirect from https to http refused: http://127.0.0.1:8080/source0.html", 3},
      {"https://localhost/loop-a", "Redirect loop: https://localhost/loop-a was fetched before",
       4},
      {"https://localhost/hop6",
       "More than 5 redirects: the next was to https://localhost/source0.html", 8},
  };
  for (int squid = 0; squid < 2; ++squid) {
    for (const Bad &c : bad) {
      SCOPED_TRACE(std::string(c.url) + (squid ? " through squid" : " directly"));
      Route(0, c.url, squid);
      Mark();
      RunRefresh(0);
      ExpectFailedRun(c.log, c.statuses);
      LockSettings();
      EXPECT_STREQ(settings.url[0], c.url);
      UnlockSettings();
    }
  }
}

// A URL with a port, directly and through squid: nginx sees the port in the Host line.
TEST_F(Https, UrlWithAPortDirectAndThroughSquid) {
  for (int squid = 0; squid < 2; ++squid) {
    SCOPED_TRACE(squid ? "through squid" : "directly");
    const char url[] = "http://127.0.0.1:8080/source0.html";
    if (squid)
      ViaSquid(0, url);
    else
      Configure(0, url);
    size_t before = NginxLogSize();
    ExpectGoodRun(0, std::string("GET ") + url);
    std::string line = NginxLogSince(before);
    EXPECT_NE(line.find("8080 \"GET /source0.html HTTP/1."), std::string::npos) << line;
    EXPECT_NE(line.find(" host=127.0.0.1:8080 "), std::string::npos) << line;
  }
}

// A proxy that refuses the tunnel: "Error." with its status line.
TEST_F(Https, RefusedTunnel) {
  ViaSquid(0, "https://localhost:4439/source0.html");
  Mark();
  RunRefresh(0);
  ExpectFailedRun("The proxy refused the tunnel to localhost:4439: HTTP/1.1 403 Forbidden", 2);
}

// Without the TLS module an https refresh fails with the reason, and sends nothing, not even
// to the proxy.
TEST_F(HttpsLoopback, WithoutTheTlsModule) {
  TempDir modules;
  modules.Link(nettest::BinDir() + "/SO32DLL.so", "SO32DLL.so");
  modules.Link(nettest::BinDir() + "/TCP32DLL.so", "TCP32DLL.so");
  dos::SetModuleDirectory(modules.path().c_str());
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  for (int viaProxy = 0; viaProxy < 2; ++viaProxy) {
    SCOPED_TRACE(viaProxy ? "through the proxy" : "directly");
    if (viaProxy)
      ViaProxy(proxy, 0, "https://www.example.test/source0");
    else
      Configure(0, "https://127.0.0.1:" + std::to_string(proxy.port()) + "/source0");
    Mark();
    RunRefresh(0);
    ExpectFailedRun("No TLS installed: https sources need the TLS32DLL module", 2);
  }
  EXPECT_EQ(proxy.Requests(), "");
}

// The demo's page server as the proxy of an https source: it opens the tunnel itself and
// speaks TLS with the demo's certificate. A page comes through whole, chunked and kept alive;
// a host the certificate is not for, an authority the program does not trust and a page
// server given no certificate each fail with the reason, the last one before any TLS.
TEST_F(HttpsLoopback, TheDemoPageServerTunnels) {
  const std::string certs = nettest::DemoCertificates();
  ASSERT_FALSE(certs.empty()) << "the demo's certificates could not be made";
  const std::string demoAuthority = certs + "/demo-ca.pem";
  const std::string trustBefore = nettest::Env("SSL_CERT_FILE");
  PageServer demo, plain;
  ASSERT_TRUE(demo.StartWithTls());
  ASSERT_TRUE(plain.Start());
  const std::string forecast =
      "https://api.open-meteo.com/v1/forecast?latitude=52.52&longitude=13.41"
      "&daily=weather_code,temperature_2m_max,temperature_2m_min&timezone=auto&forecast_days=10";
  struct Case {
    const PageServer *proxy;
    bool trusted; // the demo's authority in SSL_CERT_FILE
    std::string url, failure; // "" for a good run
  } cases[] = {
      {&demo, true, "https://localhost/source0/chunked", ""},
      {&demo, true, forecast, ""},
      {&demo, true, "https://www.example.test/source0",
       "The certificate of www.example.test is for another name: "
       "geocoding-api.open-meteo.com, api.open-meteo.com, wttr.in, localhost"},
      {&demo, false, forecast,
       "The certificate of api.open-meteo.com is not trusted: issued by an unknown authority: "
       "Tarsel Demo Authority"},
      {&plain, true, forecast,
       "The proxy refused the tunnel to api.open-meteo.com:443: HTTP/1.1 501 Not Implemented"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.url + (c.trusted ? "" : ", untrusted"));
    if (c.trusted)
      setenv("SSL_CERT_FILE", demoAuthority.c_str(), 1);
    else
      unsetenv("SSL_CERT_FILE");
    ViaProxy(*c.proxy, 0, c.url);
    c.proxy->ClearRequests();
    Mark();
    RunRefresh(0);
    if (c.failure.empty()) {
      EXPECT_EQ(StatusText(window), "Done.");
      EXPECT_EQ(NewLogTexts(), std::vector<std::string>{"GET " + c.url});
      EXPECT_EQ(DayCount(), 10);
      EXPECT_FALSE(ModulesLoaded());
      EXPECT_TRUE(TempFiles().empty());
    } else {
      ExpectFailedRun(c.failure, 2);
    }
    // The tunnel's request, then the page's inside it, by its path alone.
    std::string host = c.url.substr(8, c.url.find('/', 8) - 8);
    std::string requests = c.proxy->Requests();
    EXPECT_EQ(requests.rfind("CONNECT " + host + ":443 HTTP/1.0\r\n", 0), 0u) << requests;
    size_t inner = requests.find("GET " + c.url.substr(8 + host.size()) + " HTTP/1.0\r\n");
    if (c.failure.empty())
      EXPECT_NE(inner, std::string::npos) << requests;
    else
      EXPECT_EQ(inner, std::string::npos) << "nothing is sent to an unverified server";
  }
  if (trustBefore.empty())
    unsetenv("SSL_CERT_FILE");
  else
    setenv("SSL_CERT_FILE", trustBefore.c_str(), 1);
}

} // namespace
