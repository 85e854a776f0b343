// The retrieval worker alone: a request in, a result out, over loopback sockets to the page
// server with the real modules, and nothing else in the program touched on the way.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <regex>
#include <string>
#include <vector>

#include "core/eventlog.h"
#include "core/settings.h"
#include "core/texts.h"
#include "net/fetch.h"
#include "nettest.h"
#include "platform/dos/modinit.h"
#include "platform/testseam.h"
#include "pmtest.h"
#include "res/resids.h"

namespace {

using nettest::PageServer;
using nettest::TempDir;

// The progress ids a window was posted, in order.
std::vector<ULONG> progress;

MRESULT EXPENTRY ProgressProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == UM_SHOW_STATUS) {
    progress.push_back(LONGFROMMP(mp1));
    return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// The run on the worker thread; a thread's parameter is 32 bits, so it is found here.
struct Job {
  const RefreshRequest *request;
  RefreshResult *result;
  int done;
} job;

void APIENTRY WorkerThread(ULONG) {
  RunRefresh(job.request, job.result);
  __atomic_store_n(&job.done, 1, __ATOMIC_RELEASE);
}

bool JobDone(void *) { return __atomic_load_n(&job.done, __ATOMIC_ACQUIRE) != 0; }

int LogSize() {
  int n = 0;
  WalkEventLog([](const char *, void *count) { ++*(int *)count; }, &n);
  return n;
}

class Worker : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hab = pmtest::Init();
    static TempDir temp;
    tempDir = &temp;
    setenv("TMPDIR", temp.path().c_str(), 1);
    CreateEventLog();
  }

  void SetUp() override {
    dos::SetModuleDirectory(nettest::BinDir().c_str());
    // A place is looked up over https, through the page server's tunnel with the demo's
    // certificate; the demo's authority is trusted for these tests alone.
    std::string certs = nettest::DemoCertificates();
    ASSERT_FALSE(certs.empty()) << "the demo's certificates could not be made";
    setenv("SSL_CERT_FILE", (certs + "/demo-ca.pem").c_str(), 1);
    window = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, ProgressProc, NULLHANDLE, IDD_MAIN, nullptr);
    ASSERT_NE(window, NULLHANDLE);
    ASSERT_TRUE(proxy.StartWithTls());
  }

  void TearDown() override {
    WinDestroyWindow(window);
    pmtest::RunUntilIdle();
    dos::SetModuleDirectory(nullptr);
    unsetenv("SSL_CERT_FILE");
  }

  // A request as the main thread makes one: through the page server as the proxy.
  RefreshRequest Request(int source, const std::string &field, int proxyPort = -1) {
    RefreshRequest r;
    memset(&r, 0, sizeof(r));
    r.progressWindow = window;
    r.source = source;
    snprintf(r.fieldText, sizeof(r.fieldText), "%s", field.c_str());
    snprintf(r.proxyHost, sizeof(r.proxyHost), "127.0.0.1");
    r.proxyPort = (USHORT)(proxyPort < 0 ? proxy.port() : proxyPort);
    r.waitLimitMs = REFRESH_WAIT_LIMIT_MS;
    r.timeLimitMs = REFRESH_TIME_LIMIT_MS;
    return r;
  }

  // Runs the request on a worker thread of its own, as the program does, and collects the
  // progress it posts.
  void Run(const RefreshRequest &request, RefreshResult *result) {
    progress.clear();
    job = {&request, result, 0};
    TID tid;
    ASSERT_EQ(DosCreateThread(&tid, WorkerThread, 0, 0, 0xFFFF), (APIRET)NO_ERROR);
    ASSERT_TRUE(pmtest::RunUntil(JobDone, nullptr, 20000));
    DosWaitThread(&tid, DCWW_WAIT);
    pmtest::RunUntilIdle();
  }

  static TempDir *tempDir;
  HWND window = NULLHANDLE;
  PageServer proxy;
};
TempDir *Worker::tempDir;

const char kPage1[] = "http://www.cnn.com/WEATHER/eu/Russia/St.PetersburgULLL.html";
const char kOpenMeteo[] = "http://api.open-meteo.com/v1/forecast?latitude=52.52&longitude=13.41"
                          "&daily=weather_code,temperature_2m_max,temperature_2m_min"
                          "&timezone=auto&forecast_days=10";

// Each request gives its outcome, its log lines, its days and its progress texts; the
// settings, the extension block and the event log stay exactly as they were.
TEST_F(Worker, RequestsGiveTheirResults) {
  const std::vector<ULONG> fetched = {IDS_CONNECTING, IDS_LOADING, IDS_PARSING};
  const std::vector<ULONG> searched = {IDS_FINDINGPLACE, IDS_CONNECTING, IDS_LOADING, IDS_PARSING};
  struct Case {
    const char *what;
    RefreshRequest request;
    int outcome;
    std::string logLine; // a regular expression
    std::string placeLine;
    int days;
    bool dated;
    std::vector<ULONG> progress;
  } cases[] = {
      {"a page layout", Request(1, kPage1), REFRESH_DONE, std::string("GET ") + kPage1, "", 10,
       false, fetched},
      {"a live service, dated", Request(1, kOpenMeteo), REFRESH_DONE,
       "GET http://api\\.open-meteo\\.com/v1/forecast\\?.*", "", 10, true, fetched},
      {"a place, searched first", Request(0, "Berlin"), REFRESH_DONE,
       "GET https?://api\\.open-meteo\\.com/v1/forecast\\?latitude=52\\.5244&longitude=13\\.4105.*",
       "Berlin: Berlin, Land Berlin, Germany (52.5244, 13.4105)", 10, true, searched},
      {"a source out of range reads no days", Request(SOURCE_COUNT, kPage1), REFRESH_FAILED,
       "The page held no forecast days", "", 0, false, fetched},
      {"an error page", Request(1, "http://www.cnn.com/status/503"), REFRESH_FAILED,
       "HTTP/1\\.0 503 Service Unavailable", "", 0, false, fetched},
      {"an empty field", Request(2, "   "), REFRESH_FAILED, "The source has no URL or place", "",
       0, false, {}},
      {"a bad port sends nothing", Request(2, "http://127.0.0.1:0/x"), REFRESH_FAILED,
       "Bad port in URL http://127\\.0\\.0\\.1:0/x: .*", "", 0, false, {}},
      {"no proxy listening", Request(1, kPage1, nettest::ClosedPort()), REFRESH_FAILED,
       "connect\\(\\) error: rc = 111 \\(connection refused\\)", "", 0, false, {IDS_CONNECTING}},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    LockSettings();
    SettingsRecord settingsBefore = settings;
    SettingsExtension extensionBefore = settingsExtension;
    UnlockSettings();
    int logBefore = LogSize();

    RefreshResult result;
    memset(&result, 0x5A, sizeof(result)); // the worker fills every part it reports
    Run(c.request, &result);

    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_TRUE(std::regex_match(result.logLine, std::regex(c.logLine))) << result.logLine;
    EXPECT_EQ(std::string(result.placeLine), c.placeLine);
    EXPECT_EQ(result.forecast.dayCount, c.days);
    EXPECT_EQ(result.firstDay != 0, c.dated) << result.firstDay;
    EXPECT_EQ(progress, c.progress);
    EXPECT_GT(result.endedMs, 0);
    if (c.outcome == REFRESH_DONE) {
      const RefreshPhases &p = result.phases;
      EXPECT_GT(p.connected, 0);
      EXPECT_LE(p.connected, p.received);
      EXPECT_LE(p.received, p.parsed);
      EXPECT_LE(p.parsed, p.processed);
      for (int i = 0; i < c.days; ++i)
        EXPECT_GT(strlen(result.forecast.days[i].condition), 0u) << i;
    }

    LockSettings();
    EXPECT_EQ(memcmp(&settings, &settingsBefore, sizeof(settings)), 0) << "the settings stay";
    EXPECT_EQ(memcmp(&settingsExtension, &extensionBefore, sizeof(settingsExtension)), 0);
    UnlockSettings();
    EXPECT_EQ(LogSize(), logBefore) << "the worker logs nothing itself";
    EXPECT_EQ(dos::OpenModuleCount(), 0) << "the modules are released on every path";
    EXPECT_TRUE(tempDir->List().empty()) << "no temporary file is left";
  }
}

// The bounds come with the request: a silent server fails its wait after the request's
// 300 ms, not the program's 30 s, and the next request's thread waits by its own.
TEST_F(Worker, TheRequestBoundsTheWaits) {
  RefreshRequest silent = Request(0, "http://www.example.test/hang");
  silent.waitLimitMs = 300;
  RefreshResult result;
  QElapsedTimer timer;
  timer.start();
  Run(silent, &result);
  qint64 ms = timer.elapsed();
  EXPECT_EQ(result.outcome, REFRESH_FAILED);
  EXPECT_STREQ(result.logLine, "recv() error: rc = 110 (timed out)");
  EXPECT_GE(ms, 280);
  EXPECT_LT(ms, 1500);

  RefreshRequest whole = Request(2, "http://www.example.test/source2/drip?drip=5");
  whole.waitLimitMs = 2000;
  whole.timeLimitMs = 400;
  timer.restart();
  Run(whole, &result);
  EXPECT_STREQ(result.logLine, "recv() error: rc = 110 (timed out)");
  EXPECT_LT(timer.elapsed(), 1400);
}

// A worker asked to stop ends as stopped, with no days, its file deleted and its modules
// released, and posts nothing after the stop.
TEST_F(Worker, AStoppedRunEndsAsStopped) {
  RefreshRequest request = Request(0, "http://www.example.test/hang");
  RefreshResult result;
  progress.clear();
  job = {&request, &result, 0};
  TID tid;
  ASSERT_EQ(DosCreateThread(&tid, WorkerThread, 0, 0, 0xFFFF), (APIRET)NO_ERROR);
  ASSERT_TRUE(pmtest::RunUntil(
      [](void *) { return !progress.empty() && progress.back() == IDS_LOADING; }, nullptr, 5000));
  size_t posted = progress.size();
  DosRequestThreadStop(tid);
  ASSERT_TRUE(pmtest::RunUntil(JobDone, nullptr, 1000));
  DosWaitThread(&tid, DCWW_WAIT);
  pmtest::RunUntilIdle();
  EXPECT_EQ(result.outcome, REFRESH_STOPPED);
  EXPECT_EQ(result.forecast.dayCount, 0);
  EXPECT_EQ(progress.size(), posted);
  EXPECT_EQ(dos::OpenModuleCount(), 0);
  EXPECT_TRUE(tempDir->List().empty());
}

} // namespace
