// A forecast that stays current, with the real main window, the real modules and the page
// server over loopback: a failed refresh keeps the last good days on screen and on disk, the
// status line gives their age, past days drop off, and the refresh by itself runs on time.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <QElapsedTimer>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/mainwnd.h"
#include "app/tarsel.h"
#include "app/testseam.h"
#include "config/config.h"
#include "core/dates.h"
#include "core/settings.h"
#include "app/refresh.h"
#include "nettest.h"
#include "platform/dos/modinit.h"
#include "platform/testseam.h"
#include "pmtest.h"
#include "pmtest_container.h"
#include "pmtest_nls.h"
#include "res/resids.h"

namespace {

using nettest::PageServer;
using nettest::TempDir;

const char kOpenMeteo[] = "http://api.open-meteo.com/v1/forecast?latitude=52.52&longitude=13.41"
                          "&daily=weather_code,temperature_2m_max,temperature_2m_min"
                          "&timezone=auto&forecast_days=10";
const char kPage1[] = "http://www.cnn.com/WEATHER/eu/Russia/St.PetersburgULLL.html";
const char kFailing[] = "http://www.cnn.com/status/503";

bool Running() { return RefreshRunning() != 0; }

// How many requests the server has had.
size_t RequestCount(const PageServer &server) {
  std::string all = server.Requests();
  size_t n = 0;
  for (size_t at = all.find("GET "); at != std::string::npos; at = all.find("GET ", at + 4)) ++n;
  return n;
}

std::string Status(HWND hwnd) {
  char text[256] = "";
  WinQueryDlgItemText(hwnd, IDC_STATUS, sizeof(text), text);
  return text;
}

// The date `days` after today by the host clock, as YYYYMMDD.
uint32_t HostDate(int days) {
  time_t when = time(nullptr) + (time_t)days * 86400;
  struct tm t;
  localtime_r(&when, &t);
  return (uint32_t)(t.tm_year + 1900) * 10000 + (uint32_t)(t.tm_mon + 1) * 100 + t.tm_mday;
}

int64_t Utc(int year, int month, int day, int hour, int minute) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  return (int64_t)timegm(&t);
}

class Current : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pmtest::Init();
    pmtest::RecordMessageBoxes();
    // The age line is local time; the tests' fixed clock has no zone of its own.
    setenv("TZ", "UTC", 1);
    tzset();
  }

  void SetUp() override {
    pmtest::ClearFailures();
    pmtest::TakeMessageBoxes();
    dos::SetModuleDirectory(nettest::BinDir().c_str());
    settingsPath = strdup((home.path() + "/tarsel.ini").c_str());
  }

  void TearDown() override {
    if (Running() && !pmtest::RunUntil([](void *) { return !Running(); }, nullptr, 10000))
      StopRefresh();
    Close();
    pmtest::ReleaseDateTime();
    refreshMinuteMs = REFRESH_MINUTE_MS;
    free(settingsPath);
    settingsPath = nullptr;
    dos::SetModuleDirectory(nullptr);
  }

  // A settings file with `count` days named "Day 0", "Day 1", ..., through the proxy at
  // `proxyPort` for source 1 at `url`.
  void WriteSettings(int count, uint32_t firstDay, int64_t lastRefresh, uint32_t interval,
                     int proxyPort = 0, const char *url = kPage1) {
    LockSettings();
    memset(&settings, 0, sizeof(settings));
    settings.source = 1;
    settings.celsius = 1;
    settings.viewCommand = IDM_VIEW_DETAIL;
    snprintf(settings.url[1], sizeof(settings.url[1]), "%s", url);
    snprintf(settings.proxyHost, sizeof(settings.proxyHost), "127.0.0.1");
    settings.proxyPort = (uint32_t)proxyPort;
    settings.forecast.dayCount = (int16_t)count;
    for (int i = 0; i < count; ++i) {
      ForecastDay &d = settings.forecast.days[i];
      snprintf(d.dayName, sizeof(d.dayName), "Day %d", i);
      snprintf(d.condition, sizeof(d.condition), "Sunny");
      d.high = (float)(10 + i);
      d.low = (float)i;
    }
    settingsExtension.firstDay = firstDay;
    settingsExtension.lastRefresh = lastRefresh;
    settingsExtension.refreshInterval = interval;
    UnlockSettings();
    ASSERT_EQ(SaveSettings(), (APIRET)NO_ERROR);
  }

  // The main window as the program makes it at start: it loads the file and shows its days.
  void Open() {
    window = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, MainDlgProc, NULLHANDLE, IDD_MAIN, nullptr);
    ASSERT_NE(window, NULLHANDLE);
    hwndMain = window;
    pmtest::RunUntilIdle();
  }

  // Closes the window as the user does, which saves the file.
  void Close() {
    if (window == NULLHANDLE || !pmtest::IsHandleValid(window)) return;
    WinSendMsg(window, WM_CLOSE, 0, 0);
    WinDestroyWindow(window);
    pmtest::RunUntilIdle();
    window = NULLHANDLE;
    hwndMain = NULLHANDLE;
  }

  std::vector<std::string> ShownNames() {
    std::vector<std::string> names;
    for (auto &r : pmtest::ContainerRecords(WinWindowFromID(window, IDC_CONTAINER)))
      names.push_back(r.fields.empty() ? "" : r.fields[0]);
    return names;
  }

  void Refresh(int source) {
    WinSendMsg(window, WM_COMMAND, MPFROM2SHORT(IDM_SOURCE0 + source, CMDSRC_MENU), 0);
    ASSERT_TRUE(WaitForEnd()) << "the refresh did not end";
  }

  bool WaitForEnd(int maxMs = 20000) {
    bool ended = pmtest::RunUntil([](void *) { return !Running(); }, nullptr, maxMs);
    pmtest::RunUntilIdle();
    return ended;
  }

  void SetUrl(int source, const char *url) {
    LockSettings();
    snprintf(settings.url[source], sizeof(settings.url[source]), "%s", url);
    UnlockSettings();
  }

  // The saved file as the next start reads it.
  SettingsRecord SavedRecord(SettingsExtension *ext) {
    std::ifstream in(settingsPath, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    SettingsRecord rec;
    memset(&rec, 0, sizeof(rec));
    memcpy(&rec, bytes.data(), std::min(bytes.size(), sizeof(rec)));
    size_t rest = bytes.size() > sizeof(rec) ? bytes.size() - sizeof(rec) : 0;
    ReadSettingsBlock(bytes.data() + sizeof(rec), rest, ext);
    return rec;
  }

  TempDir home;
  HWND window = NULLHANDLE;
};

// ---- the last good forecast ----------------------------------------------------------------

// A good refresh brings dated days; failures of every kind leave them on screen and in the
// file; the next good refresh replaces them, days, date and age in one step.
TEST_F(Current, FailedRefreshKeepsTheLastGoodForecast) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  WriteSettings(0, 0, 0, 0, proxy.port(), kOpenMeteo);
  Open();
  int64_t before = time(nullptr);
  Refresh(1);
  ASSERT_EQ(Status(window), "Done.");
  std::vector<std::string> good = ShownNames();
  ASSERT_EQ(good.size(), 10u);
  LockSettings();
  SettingsExtension ext = settingsExtension;
  ForecastTable table = settings.forecast;
  UnlockSettings();
  EXPECT_EQ(ext.firstDay, HostDate(0)) << "the service dates its days";
  EXPECT_GE(ext.lastRefresh, before);
  EXPECT_LE(ext.lastRefresh, (int64_t)time(nullptr));

  struct Failure {
    const char *what;
    const char *url;
    int port;
  } failures[] = {
      {"an error page", kFailing, proxy.port()},
      {"no server", kOpenMeteo, nettest::ClosedPort()},
      {"a page without a forecast", "http://www.cnn.com/garbage", proxy.port()},
  };
  for (const Failure &f : failures) {
    SCOPED_TRACE(f.what);
    LockSettings();
    settings.proxyPort = (uint32_t)f.port;
    UnlockSettings();
    SetUrl(1, f.url);
    Refresh(1);
    EXPECT_EQ(Status(window), "Error.");
    EXPECT_EQ(ShownNames(), good) << "the view keeps the last good days";
    LockSettings();
    EXPECT_EQ(memcmp(&settings.forecast, &table, sizeof(table)), 0);
    EXPECT_EQ(settingsExtension.firstDay, ext.firstDay);
    EXPECT_EQ(settingsExtension.lastRefresh, ext.lastRefresh) << "the age stays the good one's";
    EXPECT_EQ((int)settings.lastRefreshFailed, 1);
    UnlockSettings();
  }

  // Closed after the failures, the file holds the good forecast, and the next start shows it
  // with its age.
  Close();
  SettingsExtension saved;
  SettingsRecord rec = SavedRecord(&saved);
  EXPECT_EQ(memcmp(&rec.forecast, &table, sizeof(table)), 0);
  EXPECT_EQ(saved.lastRefresh, ext.lastRefresh);
  EXPECT_EQ(saved.firstDay, ext.firstDay);
  Open();
  EXPECT_EQ(ShownNames(), good);
  char when[64];
  ASSERT_TRUE(FormatLocalTime(ext.lastRefresh, when, sizeof(when)));
  EXPECT_EQ(Status(window), std::string("Forecast of ") + when);

  // A refresh after the failures replaces the days: a page layout's, which have no date.
  LockSettings();
  settings.proxyPort = (uint32_t)proxy.port();
  UnlockSettings();
  SetUrl(1, kPage1);
  Refresh(1);
  EXPECT_EQ(Status(window), "Done.");
  std::vector<std::string> replaced = ShownNames();
  EXPECT_FALSE(replaced.empty());
  EXPECT_NE(replaced, good);
  LockSettings();
  EXPECT_EQ(settingsExtension.firstDay, 0u) << "a page layout's days have no known date";
  EXPECT_GE(settingsExtension.lastRefresh, ext.lastRefresh);
  EXPECT_EQ((int)settings.lastRefreshFailed, 0);
  UnlockSettings();
}

// During a refresh the view keeps its days: a close in the middle saves them too.
TEST_F(Current, CloseDuringARefreshSavesTheDaysOnScreen) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  WriteSettings(4, 0, Utc(2026, 12, 24, 14, 32), 0, proxy.port(), "http://www.cnn.com/hang");
  Open();
  WinSendMsg(window, WM_COMMAND, MPFROM2SHORT(IDM_SOURCE1, CMDSRC_MENU), 0);
  ASSERT_TRUE(pmtest::RunUntil([](void *p) { return RequestCount(*(PageServer *)p) > 0; }, &proxy));
  EXPECT_EQ(ShownNames().size(), 4u);
  Close();
  SettingsExtension saved;
  EXPECT_EQ(SavedRecord(&saved).forecast.dayCount, 4);
  EXPECT_EQ(saved.lastRefresh, Utc(2026, 12, 24, 14, 32));
}

// ---- the age line and past days -------------------------------------------------------------

TEST_F(Current, AgeLineAndPastDaysAtStart) {
  pmtest::SetDateTime(2026, 12, 24, 18, 5, 0);
  const int64_t fetched = Utc(2026, 12, 24, 14, 32);
  struct Case {
    const char *what;
    int count;
    uint32_t firstDay;
    int64_t lastRefresh;
    std::vector<std::string> shown;
    const char *status;
  } cases[] = {
      {"undated days all show", 3, 0, fetched, {"Day 0", "Day 1", "Day 2"},
       "Forecast of Thu, Dec 24, 14:32"},
      {"days from today", 3, 20261224, fetched, {"Day 0", "Day 1", "Day 2"},
       "Forecast of Thu, Dec 24, 14:32"},
      {"two days past", 4, 20261222, Utc(2026, 12, 22, 7, 9), {"Day 2", "Day 3"},
       "Forecast of Tue, Dec 22, 07:09"},
      {"past across a month and a year", 10, 20261130, fetched, {}, "The forecast is out of date"},
      {"every day past", 3, 20261221, fetched, {}, "The forecast is out of date"},
      {"days from tomorrow", 2, 20261225, fetched, {"Day 0", "Day 1"},
       "Forecast of Thu, Dec 24, 14:32"},
      {"an age not known", 2, 0, 0, {"Day 0", "Day 1"}, ""},
      {"no days", 0, 0, fetched, {}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteSettings(c.count, c.firstDay, c.lastRefresh, 0);
    Open();
    EXPECT_EQ(ShownNames(), c.shown);
    EXPECT_EQ(Status(window), c.status);
    Close();
    // Only the view leaves past days out: the file keeps what the refresh brought.
    SettingsExtension saved;
    EXPECT_EQ(SavedRecord(&saved).forecast.dayCount, c.count);
    EXPECT_EQ(saved.firstDay, c.firstDay);
  }
}

TEST_F(Current, DaysDropOffAsMidnightPasses) {
  pmtest::SetDateTime(2026, 12, 24, 23, 59, 30);
  WriteSettings(3, 20261224, Utc(2026, 12, 24, 8, 0), 0);
  Open();
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Day 0", "Day 1", "Day 2"}));
  EXPECT_EQ(Status(window), "Forecast of Thu, Dec 24, 08:00");

  // A minute later: the clock moves on past midnight, the alarm rings.
  pmtest::SetDateTime(2026, 12, 25, 0, 0, 30);
  pmtest::RunUntilIdle();
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Day 1", "Day 2"}));
  EXPECT_EQ(Status(window), "Forecast of Thu, Dec 24, 08:00") << "the age line stays";

  // The clock set on within the day changes nothing.
  pmtest::SetDateTime(2026, 12, 25, 13, 0, 0);
  pmtest::RunUntilIdle();
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Day 1", "Day 2"}));

  // Two nights on, nothing is left.
  pmtest::SetDateTime(2026, 12, 27, 0, 0, 1);
  pmtest::RunUntilIdle();
  EXPECT_TRUE(ShownNames().empty());
  EXPECT_EQ(Status(window), "The forecast is out of date");
}

// ---- refreshing by itself -------------------------------------------------------------------

// The times the server saw requests come, in milliseconds from `clock`'s start, over `ms`.
// Requests before the `seen`-th are not counted (by default, those already there).
std::vector<qint64> RequestTimes(const PageServer &server, const QElapsedTimer &clock, int ms,
                                 size_t seen = (size_t)-1) {
  std::vector<qint64> times;
  if (seen == (size_t)-1) seen = RequestCount(server);
  while (clock.elapsed() < ms) {
    pmtest::RunFor(5);
    size_t now = RequestCount(server);
    for (; seen < now; ++seen) times.push_back(clock.elapsed());
  }
  return times;
}

TEST_F(Current, RefreshesByItselfOnSchedule) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  refreshMinuteMs = 400;
  WriteSettings(2, 0, 0, 1, proxy.port());
  QElapsedTimer clock;
  clock.start();
  Open();
  std::vector<qint64> times = RequestTimes(proxy, clock, 2500, 0);
  // A forecast never fetched is refreshed at start; then one refresh an interval, each an
  // interval after the last one ended (a sanitizer's build takes longer for each).
  ASSERT_GE(times.size(), 3u);
  EXPECT_LE(times.size(), 7u);
  EXPECT_LT(times[0], 1000) << "at start";
  // The first request may have come while the window opened, before the watch saw it, so
  // the gaps are measured from the second on; the watch sees each request a few
  // milliseconds after it came, so a gap may look that much shorter than the interval.
  for (size_t i = 2; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], 350) << i;
    EXPECT_LT(times[i] - times[i - 1], 1000) << i;
  }
  // The last refresh may still run: it ends with the days, and no other follows it.
  LockSettings();
  settingsExtension.refreshInterval = 0;
  UnlockSettings();
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(Status(window), "Done.");
  EXPECT_GT(ShownNames().size(), 2u) << "the page's days replaced the stored two";
  EXPECT_TRUE(pmtest::TakeMessageBoxes().empty());
}

TEST_F(Current, IntervalZeroNeverRefreshes) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  refreshMinuteMs = 50;
  WriteSettings(2, 0, 0, 0, proxy.port());
  Open();
  pmtest::RunFor(500);
  EXPECT_EQ(RequestCount(proxy), 0u);
}

TEST_F(Current, StaleForecastRefreshesAtStart) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  struct Case {
    const char *what;
    int64_t age;
    bool refreshes;
  } cases[] = {
      {"older than the interval", 31 * 60, true},
      {"never refreshed", -1, true},
      {"younger than the interval", 20 * 60, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    proxy.ClearRequests();
    WriteSettings(2, 0, c.age < 0 ? 0 : time(nullptr) - c.age, 30, proxy.port());
    Open();
    pmtest::RunUntil([](void *p) { return RequestCount(*(PageServer *)p) > 0; }, &proxy, 1500);
    EXPECT_EQ(RequestCount(proxy), c.refreshes ? 1u : 0u);
    ASSERT_TRUE(WaitForEnd());
    Close();
  }
}

// A refresh that runs longer than the interval is never doubled, by itself or by the
// alarm; after it fails, the next one waits an interval. The page comes a byte a
// millisecond and breaks off halfway, so each run fails after about two seconds.
TEST_F(Current, RunningRefreshIsNotDoubledAndAFailureWaits) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  refreshMinuteMs = 100;
  WriteSettings(2, 0, 0, 1, proxy.port(), "http://www.cnn.com/short?drip=1");
  QElapsedTimer clock;
  clock.start();
  Open();
  std::vector<qint64> times = RequestTimes(proxy, clock, 700, 0);
  ASSERT_EQ(times.size(), 1u) << "one refresh at start, as the forecast was never fetched";
  ASSERT_TRUE(pmtest::RunUntil([](void *) { return !Running(); }, nullptr, 5000));
  qint64 failedAt = clock.elapsed();
  pmtest::RunUntilIdle();
  EXPECT_EQ(ShownNames().size(), 2u) << "the failure kept the stored days";
  std::vector<qint64> next = RequestTimes(proxy, clock, (int)failedAt + 1500, 1);
  ASSERT_GE(next.size(), 1u) << "tried again an interval after the failure";
  // A retry at once would come within a few milliseconds.
  EXPECT_GE(next[0] - failedAt, 50);
  EXPECT_TRUE(pmtest::TakeMessageBoxes().empty()) << "a refresh by itself never says one runs";
}

// The alarm follows the wall clock: a jump that makes a refresh due starts it at once, one
// that does not leaves it waiting.
TEST_F(Current, WallClockJumpStartsADueRefresh) {
  PageServer proxy;
  ASSERT_TRUE(proxy.Start());
  pmtest::SetDateTime(2026, 12, 24, 9, 0, 0);
  WriteSettings(2, 0, Utc(2026, 12, 24, 9, 0), 10, proxy.port());
  Open();
  pmtest::RunFor(300);
  EXPECT_EQ(RequestCount(proxy), 0u);

  pmtest::SetDateTime(2026, 12, 24, 9, 6, 0);
  pmtest::RunFor(300);
  EXPECT_EQ(RequestCount(proxy), 0u) << "not due yet";

  // The machine slept past the interval.
  pmtest::SetDateTime(2026, 12, 24, 11, 30, 0);
  ASSERT_TRUE(
      pmtest::RunUntil([](void *p) { return RequestCount(*(PageServer *)p) > 0; }, &proxy, 3000));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(Status(window), "Done.");
  LockSettings();
  EXPECT_EQ(settingsExtension.lastRefresh, Utc(2026, 12, 24, 11, 30));
  UnlockSettings();
  pmtest::RunFor(300);
  EXPECT_EQ(RequestCount(proxy), 1u) << "the next waits its interval from the new time";
}

} // namespace
