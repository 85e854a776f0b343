// The helpers that the steps of a refresh share: texts, failures and progress.
#include "net/fetchrun.h"

#include <errno.h>
#include <stdarg.h>
#include <string.h>
#include <time.h>

#include "core/reasons.h"
#include "core/texts.h"
#include "res/resids.h"

// Makes the worker's current status text the one the main window shows next.
static void PublishStatus(FetchRun *run) {
  LockSettings();
  memcpy(refreshStatus.text, run->work.statusText, sizeof(refreshStatus.text));
  UnlockSettings();
  WinPostMsg(run->hwnd, UM_SHOW_STATUS, 0, 0);
}

int ShowProgress(FetchRun *run, ULONG id) {
  if (DosThreadStopRequested()) return 0;
  LoadStr(id, run->work.statusText);
  PublishStatus(run);
  return 1;
}

// The caller takes the code before anything else can change it (an errno is the one the
// failed call left).
int FailWith(FetchRun *run, ULONG id, const char *words, ...) {
  va_list args;
  va_start(args, words);
  FormatFailureList(run->work.statusText, sizeof(run->work.statusText), id, words, args);
  va_end(args);
  return 0;
}

int FailFile(FetchRun *run) {
  int code = errno;
  return FailWith(run, IDS_FOPENERROR, ErrorNumberWords(code), code);
}

int PhaseEnded(int64_t *at) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  *at = (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
  return 1;
}
