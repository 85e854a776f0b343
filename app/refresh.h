// The refresh's one owner: whether one runs, its thread, the last try and the last good
// refresh. The main window, the refresh by itself (and whatever else shows the refresh's
// state) read it here; the worker itself (net/fetch.h) knows nothing of it.
//
// All of it runs on the main thread, but for the worker's own thread procedure.
#pragma once
#include "net/fetch.h"
#include "os2.h"

// The worker's last post: its run has ended, and its result waits for the main thread.
#define UM_REFRESH_ENDED (WM_USER + 104)

// What StartRefresh did.
#define REFRESH_STARTED 0     // the worker runs; it reports to the window
#define REFRESH_BUSY 1        // a refresh runs already: nothing changed
#define REFRESH_NOT_STARTED 2 // its thread could not start: logged, nothing else to show

// Starts a refresh of `source` (0 to SOURCE_COUNT - 1), from a request built from the
// settings now. The worker posts its progress ids (UM_SHOW_STATUS) and, at its end,
// UM_REFRESH_ENDED to `hwnd`.
int StartRefresh(HWND hwnd, int source);
// The same with a request the caller built: tests shorten its bounds.
int StartRefreshRequest(HWND hwnd, const RefreshRequest *request);

// The request a refresh of `source` makes from the settings: the source's field, the proxy,
// the pages' code page and the bounds in force. Main thread.
void BuildRefreshRequest(int source, RefreshRequest *request);

// Nonzero from the moment a refresh is accepted until its result has been taken.
int RefreshRunning(void);
// UTC milliseconds of the last refresh tried during this run, by hand or by itself, at its
// start and again at its end, however it ended; 0 before the first.
int64_t LastRefreshTriedMs(void);
// UTC milliseconds of the last good refresh the settings know, from this run or an earlier
// one; 0 when none is known.
int64_t LastGoodRefreshMs(void);
// A new main window has tried no refresh yet.
void ForgetRefreshTries(void);

// On UM_REFRESH_ENDED: takes the ended run's result and turns it into the log lines, the
// status text and the forecast. Returns 1 when a result was there, 0 when there was none
// (its run had been stopped, or the result was taken already).
int FinishRefresh(void);
// The result last taken, for the refresh benchmark's phases; null before the first. Valid
// until the next refresh starts.
const RefreshResult *LastRefreshResult(void);

// Called when the main window closes during a refresh: asks the worker to stop and waits for
// it a bounded time (under a second). A stopped worker posts nothing; a run that had ended
// already has its result taken here, so the close saves it.
void StopRefresh(void);
