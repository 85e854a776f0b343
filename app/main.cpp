// Start-up and shutdown.
#include <stdio.h>
#include <stdlib.h>

#include "app/cmdline.h"
#include "app/mainwnd.h"
#include "app/onecopy.h"
#include "app/tarsel.h"
#include "app/testseam.h"
#include "core/settings.h"
#include "app/refresh.h"
#include "res/resids.h"

// The display can go away under the program: the X server ends, or its connection breaks,
// and the platform then ends the process without the window's close. What the window held
// is saved on the way out all the same, by the same save as the close's.
static void APIENTRY SaveOnExit(ULONG) {
  StopRefresh();
  SaveSettings();
  DosExitList(EXLST_EXIT, nullptr);
}

#ifndef TARSEL_MAIN
#define TARSEL_MAIN main
#endif

int TARSEL_MAIN(int argc, char *argv[]) {
  // --help and --version answer before anything needs a display or the settings file.
  CommandLine cmd = ReadCommandLine(argc, argv);
  if (cmd.action != CMDLINE_RUN) return AnswerCommandLine(&cmd);

  // argv[0] may be relative or a bare name here; the platform knows the full one.
  char exeName[1024];
  if (DosQueryModuleName(NULLHANDLE, sizeof(exeName), exeName) != NO_ERROR)
    snprintf(exeName, sizeof(exeName), "%s", argc > 0 && argv[0] ? argv[0] : "");
  settingsPath = SettingsPathFor(exeName);
  if (!settingsPath) return 1;
  ReadTestSeams();
  // One copy per settings file: a second start brings the running window forward and ends.
  switch (ClaimOrForward()) {
  case ONECOPY_RUN: break;
  case ONECOPY_FORWARDED:
    free(settingsPath);
    return 0;
  case ONECOPY_REFUSED:
    free(settingsPath);
    return 1;
  }

  hab = WinInitialize(0);
  if (!hab) {
    ShowErrorId(IDS_WININITIALIZE);
    free(settingsPath);
    return 1;
  }
  hmq = WinCreateMsgQueue(hab, 0);
  if (!hmq) {
    ShowErrorId(IDS_CREATEMSGQUEUE);
    WinTerminate(hab);
    free(settingsPath);
    return 1;
  }
  hwndMain = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, MainDlgProc, NULLHANDLE, IDD_MAIN, nullptr);
  if (!hwndMain) {
    ShowErrorId(IDS_CREATEMAINWINDOW);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    free(settingsPath);
    return 1;
  }
  HPOINTER icon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ID_ICON_APP);
  if (icon) {
    WinSendMsg(hwndMain, WM_SETICON, MPFROMLONG(icon), 0);
    WinInvalidateRect(hwndMain, nullptr, TRUE);
  }
  WinSetWindowPos(hwndMain, HWND_TOP, settings.windowX, settings.windowY, 0, 0,
                  SWP_MOVE | SWP_ZORDER | SWP_SHOW);
  DosExitList(EXLST_ADD, SaveOnExit);
  // From here on a later start on the same settings file brings this window forward.
  DosServeClaimRequests(hwndMain, UM_COME_FORWARD);
  WinProcessDlg(hwndMain);
  // The close has saved.
  DosExitList(EXLST_REMOVE, SaveOnExit);

  WinDestroyWindow(hwndMain);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  free(settingsPath);
  settingsPath = nullptr;
  return 0;
}
