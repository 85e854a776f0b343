// Start-up and shutdown.
#include <stdio.h>
#include <stdlib.h>

#include "app/cmdline.h"
#include "app/mainwnd.h"
#include "app/onecopy.h"
#include "app/refresh.h"
#include "app/tarsel.h"
#include "app/testseam.h"
#include "core/reasons.h"
#include "core/settings.h"
#include "core/texts.h"
#include "res/resids.h"

// The display can go away under the program: the X server ends, or its connection breaks,
// and the platform then ends the process without the window's close. What the window held
// is saved on the way out all the same, by the same save as the close's.
static void APIENTRY SaveOnExit(ULONG) {
  StopRefresh();
  SaveSettings(&refreshStatus);
  DosExitList(EXLST_EXIT, nullptr);
}

namespace {

// What a run of the program is started with.
struct Run {
  int argc;
  char **argv;
};

// The steps of a run, in order. Each either goes on (RUN_ON) or ends the run with its exit
// code, having told the user why where there is something to tell. A step that set something
// up has an undo, and the one shutdown undoes the steps that went on, the last first.
const int RUN_ON = -1;

int NameSettingsFile(const Run &run) {
  // argv[0] may be relative or a bare name here; the platform knows the full one.
  char exeName[1024];
  if (DosQueryModuleName(NULLHANDLE, sizeof(exeName), exeName) != NO_ERROR)
    snprintf(exeName, sizeof(exeName), "%s",
             run.argc > 0 && run.argv[0] ? run.argv[0] : "");
  settingsPath = SettingsPathFor(exeName);
  return settingsPath ? RUN_ON : 1;
}

void ForgetSettingsFile() {
  free(settingsPath);
  settingsPath = nullptr;
}

// One copy per settings file: a second start brings the running window forward and ends.
int ClaimSettingsFile(const Run &) {
  switch (ClaimOrForward()) {
  case ONECOPY_RUN: return RUN_ON;
  case ONECOPY_FORWARDED: return 0;
  case ONECOPY_REFUSED: return 1;
  }
  return 1;
}

// Without a display no box can be shown, and the box would only say that a call failed: the
// reason goes to the standard error instead. False when the display was not the fault.
bool SayWhyNoDisplay() {
  char name[256], path[256];
  ULONG id = 0;
  switch (WinQueryDisplayFailure(sizeof name, name, sizeof path, path)) {
  case DSF_NO_DISPLAY: id = IDS_NO_DISPLAY; break;
  case DSF_X_NOT_OPENED: id = IDS_X_NOT_OPENED; break;
  case DSF_WAYLAND_UNREACHABLE: id = IDS_WAYLAND_UNREACHABLE; break;
  default: return false;
  }
  char line[3 * STRING_SIZE + sizeof name + sizeof path];
  FormatFailureForTerminal(line, sizeof line, id, nullptr, name, path);
  fprintf(stderr, "%s\n", line);
  return true;
}

int StartToolkit(const Run &) {
  hab = WinInitialize(0);
  if (hab) return RUN_ON;
  if (!SayWhyNoDisplay()) ShowErrorId(IDS_WININITIALIZE);
  return 1;
}

void EndToolkit() { WinTerminate(hab); }

int CreateQueue(const Run &) {
  hmq = WinCreateMsgQueue(hab, 0);
  if (hmq) return RUN_ON;
  ShowErrorId(IDS_CREATEMSGQUEUE);
  return 1;
}

void DestroyQueue() { WinDestroyMsgQueue(hmq); }

int LoadMainWindow(const Run &) {
  hwndMain = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, MainDlgProc, NULLHANDLE, IDD_MAIN, nullptr);
  if (hwndMain) return RUN_ON;
  ShowErrorId(IDS_CREATEMAINWINDOW);
  return 1;
}

void DestroyMainWindow() { WinDestroyWindow(hwndMain); }

// The window's icon, where it loads, and the place the settings keep.
int ShowMainWindow(const Run &) {
  HPOINTER icon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ID_ICON_APP);
  if (icon) {
    WinSendMsg(hwndMain, WM_SETICON, MPFROMLONG(icon), 0);
    WinInvalidateRect(hwndMain, nullptr, TRUE);
  }
  WinSetWindowPos(hwndMain, HWND_TOP, settings.windowX, settings.windowY, 0, 0,
                  SWP_MOVE | SWP_ZORDER | SWP_SHOW);
  return RUN_ON;
}

// Until the window closes, which saves; an end of the display meanwhile saves all the same.
int RunMainWindow(const Run &) {
  DosExitList(EXLST_ADD, SaveOnExit);
  // From here on a later start on the same settings file brings this window forward.
  DosServeClaimRequests(hwndMain, UM_COME_FORWARD);
  WinProcessDlg(hwndMain);
  DosExitList(EXLST_REMOVE, SaveOnExit);
  return RUN_ON;
}

struct Step {
  int (*run)(const Run &);
  void (*undo)();
};
const Step kSteps[] = {
    {NameSettingsFile, ForgetSettingsFile},
    {ClaimSettingsFile, nullptr},
    {StartToolkit, EndToolkit},
    {CreateQueue, DestroyQueue},
    {LoadMainWindow, DestroyMainWindow},
    {ShowMainWindow, nullptr},
    {RunMainWindow, nullptr},
};

} // namespace

int TARSEL_MAIN(int argc, char *argv[]) {
  // --help and --version answer before anything needs a display or the settings file.
  CommandLine cmd = ReadCommandLine(argc, argv);
  if (cmd.action != CMDLINE_RUN) return AnswerCommandLine(&cmd);
  ReadTestSeams();

  const Run run = {argc, argv};
  size_t done = 0;
  int code = 0;
  for (; done < sizeof(kSteps) / sizeof(kSteps[0]); ++done) {
    int outcome = kSteps[done].run(run);
    if (outcome != RUN_ON) {
      code = outcome;
      break;
    }
  }
  // The shutdown: what the steps that went on set up, taken down the last first.
  while (done > 0) {
    --done;
    if (kSteps[done].undo) kSteps[done].undo();
  }
  return code;
}
