// Placeholder: the retrieval worker is being written.
#include "net/fetch.h"
void StartRefresh(HWND, ULONG) {}
void APIENTRY FetchThread(ULONG) {}
void StopRefresh(void) {}
