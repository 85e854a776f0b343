// The in-process refresh fixture: the real main window procedure and the real modules, with
// a spy on the worker's posts, the event log and the temporary folder at hand. Shared by the
// refresh tests and the https tests against real servers.
#pragma once
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/mainwnd.h"
#include "app/tarsel.h"
#include "core/eventlog.h"
#include "core/settings.h"
#include "app/refresh.h"
#include "nettest.h"
#include "platform/dos/modinit.h"
#include "platform/testseam.h"
#include "pmtest.h"
#include "pmtest_container.h"
#include "res/resids.h"

namespace refreshtest {

using nettest::PageServer;
using nettest::TempDir;
struct Event {
  ULONG msg;
  std::string status; // the status line right after the message was handled
};
inline std::vector<Event> events;

inline MRESULT EXPENTRY SpyDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MRESULT r = MainDlgProc(hwnd, msg, mp1, mp2);
  if (msg == UM_SHOW_STATUS || msg == UM_SHOW_FORECAST) {
    char text[256] = "";
    WinQueryDlgItemText(hwnd, IDC_STATUS, sizeof(text), text);
    events.push_back({msg, text});
  }
  return r;
}

inline bool Running() { return RefreshRunning() != 0; }

inline std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  WalkEventLog([](const char *line, void *ctx) {
    ((std::vector<std::string> *)ctx)->push_back(line);
  }, &lines);
  return lines;
}

// The text of a log line after its time stamp; "" when the line is not a well-formed one.
inline std::string LogText(const std::string &line) {
  static const std::regex form(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d: ([^\n]*)\n$)");
  std::smatch m;
  return std::regex_match(line, m, form) ? m[1].str() : "<malformed: " + line + ">";
}

inline std::string StatusText(HWND hwnd) {
  char text[256] = "";
  WinQueryDlgItemText(hwnd, IDC_STATUS, sizeof(text), text);
  return text;
}

// Module handles still open; the refresh frees both on every path.
inline bool ModulesLoaded() { return dos::OpenModuleCount() != 0; }

// The six lines of a request; `host` is the Host line's value, port included.
inline std::string Request(const char *line, const char *proxyPrefix, const std::string &host) {
  return std::string(line) + "\r\nUser-Agent: Wget/1.5.3\r\n" + proxyPrefix +
         "Connection: Keep-Alive\r\nHost: " + host + "\r\nAccept: */*\r\n\r\n";
}

class Refresh : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hab = pmtest::Init();
    pmtest::RecordMessageBoxes();
    // Temporary files of the worker land here, so a test can see that none is left behind.
    static TempDir temp; // removed when the test program ends
    tempDir = &temp;
    setenv("TMPDIR", temp.path().c_str(), 1);
  }

  void SetUp() override {
    pmtest::ClearFailures();
    pmtest::TakeMessageBoxes();
    dos::SetModuleDirectory(nettest::BinDir().c_str());
    settingsPath = strdup((home.path() + "/tarsel.ini").c_str());
    window = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, SpyDlgProc, NULLHANDLE, IDD_MAIN, nullptr);
    ASSERT_NE(window, NULLHANDLE);
    hwndMain = window;
    pmtest::RunUntilIdle();
    events.clear();
    logBefore = LogLines().size();
  }

  void TearDown() override {
    if (Running()) {
      WaitForEnd(10000);
      if (Running()) StopRefresh();
    }
    if (pmtest::IsHandleValid(window)) WinDestroyWindow(window);
    pmtest::RunUntilIdle();
    hwndMain = NULLHANDLE;
    free(settingsPath);
    settingsPath = nullptr;
    dos::SetModuleDirectory(nullptr);
    pmtest::ClearFailures();
  }

  void Configure(int source, const std::string &url, const std::string &proxyHost = "",
                 uint32_t proxyPort = 0) {
    LockSettings();
    snprintf(settings.url[source], sizeof(settings.url[source]), "%s", url.c_str());
    snprintf(settings.proxyHost, sizeof(settings.proxyHost), "%s", proxyHost.c_str());
    settings.proxyPort = proxyPort;
    UnlockSettings();
  }

  void ViaProxy(const PageServer &proxy, int source, const std::string &url) {
    Configure(source, url, "127.0.0.1", (uint32_t)proxy.port());
  }

  void Command(USHORT id) { WinSendMsg(window, WM_COMMAND, MPFROM2SHORT(id, CMDSRC_MENU), 0); }

  bool WaitForEnd(int maxMs = 20000) {
    bool ended = pmtest::RunUntil([](void *) { return !Running(); }, nullptr, maxMs);
    pmtest::RunUntilIdle();
    return ended;
  }

  // Picks the source's refresh command and waits for the run to end.
  void RunRefresh(int source) {
    daysBefore = DayCount();
    shownBefore = ShownDays();
    Command((USHORT)(IDM_SOURCE0 + source));
    ASSERT_TRUE(WaitForEnd()) << "the refresh did not end";
  }

  // The same, with the bounds of the request the command makes shortened to `waitMs` for any
  // one wait and `totalMs` for the whole run.
  void RunRefreshWithin(int source, ULONG waitMs, ULONG totalMs) {
    daysBefore = DayCount();
    shownBefore = ShownDays();
    RefreshRequest request;
    BuildRefreshRequest(source, &request);
    request.waitLimitMs = waitMs;
    request.timeLimitMs = totalMs;
    ASSERT_EQ(StartRefreshRequest(window, &request), REFRESH_STARTED);
    ASSERT_TRUE(WaitForEnd()) << "the refresh did not end";
  }

  std::vector<std::string> NewLogTexts() const {
    std::vector<std::string> lines = LogLines(), texts;
    for (size_t i = logBefore; i < lines.size(); ++i) texts.push_back(LogText(lines[i]));
    return texts;
  }

  int16_t DayCount() {
    LockSettings();
    int16_t n = settings.forecast.dayCount;
    UnlockSettings();
    return n;
  }

  size_t ShownDays() {
    return pmtest::ContainerRecords(WinWindowFromID(window, IDC_CONTAINER)).size();
  }

  std::vector<std::string> TempFiles() const {
    std::vector<std::string> left;
    for (auto &n : tempDir->List())
      if (n.rfind("tarsel-", 0) == 0) left.push_back(n);
    return left;
  }

  // A failed run as the user meets it: one log line with `text`, "Error." and the days that
  // were there before it, on screen and in the record.
  // `statuses` counts the status posts: "Error." alone when the run failed before
  // "Connecting...", then one more for each of "Connecting...", "Loading..." and
  // "Parsing...".
  void ExpectFailedRun(const std::string &text, size_t statuses) {
    EXPECT_EQ(NewLogTexts(), std::vector<std::string>{text});
    ExpectFailedState(text, statuses);
  }

  // The same, with a log line that matches `pattern`.
  void ExpectFailedRunLike(const std::string &pattern, size_t statuses) {
    std::vector<std::string> texts = NewLogTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(std::regex_match(texts[0], std::regex(pattern))) << texts[0];
    ExpectFailedState(texts[0], statuses);
  }

  void ExpectFailedState(const std::string &text, size_t statuses) {
    EXPECT_EQ(StatusText(window), "Error.");
    EXPECT_EQ(DayCount(), daysBefore);
    EXPECT_EQ(ShownDays(), shownBefore);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().msg, (ULONG)UM_SHOW_FORECAST);
    size_t posted = 0;
    for (auto &e : events) posted += e.msg == UM_SHOW_STATUS;
    EXPECT_EQ(posted, statuses);
    // The failure text itself never reaches the status line; the log has it.
    for (auto &e : events) EXPECT_NE(e.status, text);
    EXPECT_FALSE(ModulesLoaded()) << "both modules are released on every path";
    EXPECT_TRUE(TempFiles().empty());
  }

  // Starts a new run's bookkeeping: its log lines and messages from here on.
  void Mark() {
    logBefore = LogLines().size();
    events.clear();
  }

  static TempDir *tempDir;
  TempDir home;
  HWND window = NULLHANDLE;
  size_t logBefore = 0;
  int16_t daysBefore = 0;  // the days of the record and of the view as the last run started
  size_t shownBefore = 0;
};
inline TempDir *Refresh::tempDir;

} // namespace refreshtest
