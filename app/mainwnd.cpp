// Placeholder: the main window procedure is being written.
#include "app/mainwnd.h"
#include "app/tarsel.h"
volatile int32_t refreshRunning;
TID workerTid;
MRESULT EXPENTRY MainDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
