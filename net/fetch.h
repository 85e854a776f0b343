// The refresh: starting the retrieval worker and the worker itself.
#pragma once
#include "os2.h"

// A refresh's bounds: any one wait on the network (the name look-up, the connect, each wait
// for reply bytes) gives up after this long without progress, and the whole refresh after
// the second. A wait that runs out fails its step as a time-out.
#define REFRESH_WAIT_LIMIT_MS 30000UL
#define REFRESH_TIME_LIMIT_MS 120000UL

// The bounds in force, which each refresh reads as it starts; tests shorten them.
extern ULONG refreshWaitLimitMs;
extern ULONG refreshTimeLimitMs;

void StartRefresh(HWND hwnd, ULONG command);
void APIENTRY FetchThread(ULONG hwndNotify);

// Called when the main window closes during a refresh: asks the worker to stop and waits for
// it a bounded time (under a second).
void StopRefresh(void);
