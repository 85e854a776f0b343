// The helpers that the steps of a refresh share: texts, failures and progress.
#include "net/fetchrun.h"

#include <errno.h>
#include <stdarg.h>
#include <string.h>

#include "core/reasons.h"
#include "core/texts.h"
#include "res/resids.h"

// The main window loads the text itself: the worker hands over nothing but the id.
int ShowProgress(FetchRun *run, ULONG id) {
  if (DosThreadStopRequested()) return 0;
  WinPostMsg(run->request->progressWindow, UM_SHOW_STATUS, MPFROMLONG(id), 0);
  return 1;
}

// The caller takes the code before anything else can change it (an errno is the one the
// failed call left).
int FailWith(FetchRun *run, ULONG id, const char *words, ...) {
  va_list args;
  va_start(args, words);
  FormatFailureList(run->result->logLine, sizeof(run->result->logLine), id, words, args);
  va_end(args);
  return 0;
}

int FailFile(FetchRun *run) {
  int code = errno;
  return FailWith(run, IDS_FOPENERROR, ErrorNumberWords(code), code);
}
