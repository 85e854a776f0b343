// Keeping the forecast current while the window is open: the refresh by itself every few
// minutes, and the days that drop off at midnight.
#pragma once
#include "os2.h"

#define TID_AUTOREFRESH 1 // the alarm of the next refresh by itself
#define TID_MIDNIGHT 2    // the alarm of the next local midnight

// When the next refresh by itself is due, in UTC milliseconds: one interval after the later
// of the last good refresh and the last refresh tried during this run (its start, and again
// its end), so a failed refresh waits a whole interval too. 0 when the interval is 0, which means never.
int64_t NextRefreshDue(int64_t lastGoodMs, int64_t lastTriedMs, uint32_t intervalMinutes,
                       ULONG minuteMs);

// A new main window has tried no refresh yet.
void BeginRefreshSchedule(void);
// Arms the alarm of the next refresh by itself after the settings, a refresh or the clock
// changed; with an interval of 0 no alarm waits.
void ScheduleRefresh(HWND hwnd);
// The refresh alarm rang: refreshes the current source when it is due and no refresh runs
// now, else waits again.
void RefreshAlarm(HWND hwnd);
// Arms the midnight alarm while dated days are on screen, and stops it otherwise.
void ScheduleMidnight(HWND hwnd, int datedDaysShown);
