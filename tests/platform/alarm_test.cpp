// Alarms on the host's real-time clock: WM_TIMER at the time asked for and not before, once,
// replaced by a new start, ended by WinStopTimer, refused for a bad window; and, under the
// tests' fixed clock, rung by a jump of the clock.
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <time.h>

#include <vector>

#include "pmres.h"
#include "pmtest.h"
#include "pmtest_nls.h"

namespace {

const ULONG frameFlags = FCF_TITLEBAR;
const DLGITEMTEMPLATE items[] = {
    {1000, WC_FRAME, "Alarm", WS_CLIPSIBLINGS | FS_DLGBORDER, 10, 20, 100, 60, nullptr, 0,
     &frameFlags, sizeof(frameFlags)},
};
DLGTEMPLATE probe = {1000, 0, 850, items, 1};

struct Ring {
  ULONG id;
  qint64 atMs; // since the test's clock started
};
std::vector<Ring> rings;
QElapsedTimer sinceStart;

MRESULT EXPENTRY ProbeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_TIMER) {
    rings.push_back({LONGFROMMP(mp1), sinceStart.elapsed()});
    return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

int64_t NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

class Alarm : public ::testing::Test {
protected:
  void SetUp() override {
    hab = pmtest::Init();
    rings.clear();
    hwnd = WinCreateDlg(HWND_DESKTOP, HWND_DESKTOP, ProbeProc, &probe, nullptr);
    ASSERT_NE(hwnd, 0u);
    sinceStart.start();
  }
  void TearDown() override {
    pmtest::ReleaseDateTime();
    WinStopTimer(hab, hwnd, 1);
    WinStopTimer(hab, hwnd, 2);
    if (pmtest::IsHandleValid(hwnd)) WinDestroyWindow(hwnd);
    pmtest::RunUntilIdle();
  }
  HAB hab = 0;
  HWND hwnd = 0;
};

TEST_F(Alarm, RingsOnceAtItsTimeAndNotBefore) {
  ASSERT_EQ(WinStartAlarm(hab, hwnd, 1, NowMs() + 300), 1u);
  ASSERT_EQ(WinStartAlarm(hab, hwnd, 2, NowMs() + 100), 2u);
  pmtest::RunFor(600);
  ASSERT_EQ(rings.size(), 2u) << "each alarm rings once";
  EXPECT_EQ(rings[0].id, 2u);
  EXPECT_GE(rings[0].atMs, 95);
  EXPECT_EQ(rings[1].id, 1u);
  EXPECT_GE(rings[1].atMs, 295);
  EXPECT_LT(rings[1].atMs, 590);
}

TEST_F(Alarm, ATimePastRingsAtOnce) {
  ASSERT_EQ(WinStartAlarm(hab, hwnd, 1, NowMs() - 60000), 1u);
  ASSERT_EQ(WinStartAlarm(hab, hwnd, 2, 0), 2u);
  pmtest::RunFor(300);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_LT(rings[1].atMs, 250);
}

TEST_F(Alarm, StartingAgainReplacesAndStopEnds) {
  ASSERT_EQ(WinStartAlarm(hab, hwnd, 1, NowMs() + 100), 1u);
  ASSERT_EQ(WinStartAlarm(hab, hwnd, 1, NowMs() + 400), 1u);
  ASSERT_EQ(WinStartAlarm(hab, hwnd, 2, NowMs() + 150), 2u);
  EXPECT_TRUE(WinStopTimer(hab, hwnd, 2));
  EXPECT_FALSE(WinStopTimer(hab, hwnd, 2)) << "stopped already";
  pmtest::RunFor(650);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0].id, 1u);
  EXPECT_GE(rings[0].atMs, 395) << "the later time replaced the earlier";
}

TEST_F(Alarm, BadWindowOrIdIsRefused) {
  EXPECT_EQ(WinStartAlarm(hab, 0x80001234, 1, NowMs()), 0u);
  EXPECT_EQ(WinStartAlarm(hab, hwnd, 0, NowMs()), 0u);
  EXPECT_FALSE(WinStopTimer(hab, hwnd, 7));
}

// Under the fixed clock an alarm waits for the clock to be set; each setting is a jump, and
// rings every alarm, due or not, so that its window looks at the clock again.
TEST_F(Alarm, AJumpOfTheClockRingsEveryAlarm) {
  pmtest::SetDateTime(2026, 12, 24, 9, 0, 0);
  struct tm t = {};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 24;
  t.tm_hour = 9;
  const int64_t nineMs = (int64_t)timegm(&t) * 1000;
  ASSERT_EQ(WinStartAlarm(hab, hwnd, 1, nineMs + 3600000), 1u);
  ASSERT_EQ(WinStartAlarm(hab, hwnd, 2, nineMs - 1), 2u);
  pmtest::RunFor(100);
  ASSERT_EQ(rings.size(), 1u) << "only the alarm already due";
  EXPECT_EQ(rings[0].id, 2u);

  pmtest::SetDateTime(2026, 12, 24, 9, 30, 0);
  pmtest::RunFor(100);
  ASSERT_EQ(rings.size(), 2u) << "the jump rings the waiting alarm early";
  EXPECT_EQ(rings[1].id, 1u);
  pmtest::SetDateTime(2026, 12, 24, 11, 0, 0);
  pmtest::RunFor(100);
  EXPECT_EQ(rings.size(), 2u) << "a rung alarm is gone until it is started again";
}

} // namespace
