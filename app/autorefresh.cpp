// Keeping the forecast current while the window is open.
#include "app/autorefresh.h"

#include "app/mainwnd.h"
#include "app/refresh.h"
#include "app/tarsel.h"
#include "app/testseam.h"
#include "core/dates.h"
#include "core/settings.h"
#include "res/resids.h"

int64_t NextRefreshDue(int64_t lastGoodMs, int64_t lastTriedMs, uint32_t intervalMinutes,
                       ULONG minuteMs) {
  if (intervalMinutes == 0) return 0;
  int64_t last = lastGoodMs > lastTriedMs ? lastGoodMs : lastTriedMs;
  return last + (int64_t)intervalMinutes * minuteMs;
}

void BeginRefreshSchedule(void) { ForgetRefreshTries(); }

static int64_t RefreshDue(void) {
  LockSettings();
  uint32_t interval = settingsExtension.refreshInterval;
  UnlockSettings();
  return NextRefreshDue(LastGoodRefreshMs(), LastRefreshTriedMs(), interval, refreshMinuteMs);
}

void ScheduleRefresh(HWND hwnd) {
  int64_t due = RefreshDue();
  if (due == 0) {
    WinStopTimer(hab, hwnd, TID_AUTOREFRESH);
    return;
  }
  // A stored forecast older than the interval gives a time already past: the alarm rings at
  // once, and the start refreshes.
  WinStartAlarm(hab, hwnd, TID_AUTOREFRESH, due);
}

void RefreshAlarm(HWND hwnd) {
  int64_t due = RefreshDue();
  if (due == 0) return;
  if (UtcNowMs() < due) {
    // Early: the clock jumped, or the interval grew since the alarm was set.
    WinStartAlarm(hab, hwnd, TID_AUTOREFRESH, due);
    return;
  }
  // The refresh that runs now schedules the next one as it ends.
  if (RefreshRunning()) return;
  LockSettings();
  uint16_t source = settings.source;
  UnlockSettings();
  // The source the popup menu marks as the current one.
  StartRefresh(hwnd, MenuItemSource(SourceMenuItem(source)));
  // A refresh that could not start posts nothing; the next try waits an interval.
  ScheduleRefresh(hwnd);
}

void ScheduleMidnight(HWND hwnd, int datedDaysShown) {
  int64_t midnight = datedDaysShown ? NextLocalMidnightMs() : 0;
  if (midnight == 0)
    WinStopTimer(hab, hwnd, TID_MIDNIGHT);
  else
    WinStartAlarm(hab, hwnd, TID_MIDNIGHT, midnight);
}
