// The Log page: the event log as it stands when the dialog opens, oldest line on top.
#include <string.h>

#include "config/config.h"
#include "core/eventlog.h"
#include "res/resids.h"

// Each line goes in at the very start, newest first, so the oldest ends up on top.
static void ImportLine(const char *line, void *context) {
  HWND page = *(HWND *)context;
  ULONG length = (ULONG)strlen(line);
  WinSendDlgItemMsg(page, IDC_LOG, MLM_SETIMPORTEXPORT, MPFROMP(line), MPFROMLONG(length));
  IPT insertion = 0;
  WinSendDlgItemMsg(page, IDC_LOG, MLM_IMPORT, MPFROMP(&insertion), MPFROMP(&length));
}

MRESULT EXPENTRY LogPageDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
  case WM_INITDLG:
    if (eventLog == nullptr) return MRFROMLONG(FALSE);
    WinSendDlgItemMsg(hwnd, IDC_LOG, MLM_FORMAT, MPFROMSHORT(MLFIE_NOTRANS), 0);
    // The walk holds the log's lock, so a line the worker adds meanwhile cannot move the
    // array under us; it shows at the next opening.
    WalkEventLogBackwards(ImportLine, &hwnd);
    return MRFROMLONG(FALSE);
  case WM_CLOSE:
    WinDismissDlg(hwnd, 0);
    return 0;
  case WM_COMMAND:
    return 0;
  default:
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}
