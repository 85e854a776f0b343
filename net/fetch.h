// The refresh: starting the retrieval worker and the worker itself.
#pragma once
#include <stdint.h>

#include "os2.h"
#include "core/settings.h"

// A refresh's bounds: any one wait on the network (the name look-up, the connect, each wait
// for reply bytes) gives up after this long without progress, and the whole refresh after
// the second. A wait that runs out fails its step as a time-out.
#define REFRESH_WAIT_LIMIT_MS 30000UL
#define REFRESH_TIME_LIMIT_MS 120000UL

// The bounds in force, which each refresh reads as it starts; tests shorten them.
extern ULONG refreshWaitLimitMs;
extern ULONG refreshTimeLimitMs;

// When each phase of the last refresh that reached its end finished, in nanoseconds of
// CLOCK_MONOTONIC (0: the run did not get that far). The worker writes them before its last
// post, so the main window may read them once that post has arrived. The refresh benchmark
// splits a refresh's time by them.
struct RefreshPhases {
  int64_t connected; // the connection to the server or proxy stands
  int64_t received;  // the request is sent and the reply's last byte is in
  int64_t parsed;    // the page is read into days
  int64_t processed; // the days are translated and classified
  int64_t posted;    // the outcome is published and posted to the main window
};
extern RefreshPhases lastRefreshPhases;

// Nonzero while a refresh runs: set on the main thread when it accepts one, cleared by the
// worker as its very last act. workerTid is that worker's thread.
extern volatile int32_t refreshRunning;
extern TID workerTid;

// What the last refresh said, and whether it failed: what the status line shows, and what
// the settings file keeps in its record. Read and written under LockSettings.
extern RefreshStatus refreshStatus;

void StartRefresh(HWND hwnd, ULONG command);
void APIENTRY FetchThread(ULONG hwndNotify);

// Called when the main window closes during a refresh: asks the worker to stop and waits for
// it a bounded time (under a second).
void StopRefresh(void);
