// Keeping the forecast current while the window is open.
#include "app/autorefresh.h"

#include "app/tarsel.h"
#include "app/testseam.h"
#include "core/dates.h"
#include "core/settings.h"
#include "net/fetch.h"
#include "res/resids.h"

// UTC milliseconds of the last refresh started during this run; 0 before the first.
static int64_t lastTriedMs;

int64_t NextRefreshDue(int64_t lastGoodMs, int64_t lastTriedMs, uint32_t intervalMinutes,
                       ULONG minuteMs) {
  if (intervalMinutes == 0) return 0;
  int64_t last = lastGoodMs > lastTriedMs ? lastGoodMs : lastTriedMs;
  return last + (int64_t)intervalMinutes * minuteMs;
}

void BeginRefreshSchedule(void) { lastTriedMs = 0; }

void NoteRefreshTried(void) { lastTriedMs = UtcNowMs(); }

static int64_t RefreshDue(void) {
  LockSettings();
  int64_t lastGoodMs = forecast.fetched * 1000;
  uint32_t interval = settings.refreshInterval;
  UnlockSettings();
  return NextRefreshDue(lastGoodMs, lastTriedMs, interval, refreshMinuteMs);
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
  if (__atomic_load_n(&refreshRunning, __ATOMIC_ACQUIRE)) return;
  LockSettings();
  uint16_t source = settings.source;
  UnlockSettings();
  NoteRefreshTried();
  // As the popup menu names it: a source out of range is the last one.
  StartRefresh(hwnd, source == 0 ? IDM_SOURCE0 : source == 1 ? IDM_SOURCE1 : IDM_SOURCE2);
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
