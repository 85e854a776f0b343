// The refresh: starting the retrieval worker and the worker itself.
#pragma once
#include "os2.h"

void StartRefresh(HWND hwnd, ULONG command);
void APIENTRY FetchThread(ULONG hwndNotify);

// Called when the main window closes during a refresh: asks the worker to stop and waits for
// it a bounded time (under a second).
void StopRefresh(void);
