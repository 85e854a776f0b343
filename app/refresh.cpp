// The refresh's one owner. It hands the worker a request built on the main thread, keeps the
// worker's thread, and takes the result back on the main thread, where alone it becomes the
// log lines, the status text and the forecast.
//
// The worker and the main thread share only the job below, and never at once: the main
// thread writes the request before the thread starts; the worker writes the result and then
// sets the state to ENDED (a release), after which it touches the job no more; the main
// thread reads the result once it has seen ENDED (an acquire), and only then starts another.
#include "app/refresh.h"

#include <string.h>

#include "core/dates.h"
#include "core/eventlog.h"
#include "core/reasons.h"
#include "core/settings.h"
#include "core/texts.h"
#include "res/resids.h"

static_assert(sizeof(settings.url[0]) == REFRESH_FIELD_SIZE, "a request holds a whole field");
static_assert(sizeof(settings.proxyHost) == REFRESH_PROXY_HOST_SIZE);

namespace {

enum RefreshState : int32_t {
  REFRESH_IDLE,    // no refresh: one may start
  REFRESH_RUNNING, // the worker owns the job
  REFRESH_ENDED,   // the worker is done with the job; its result waits for the main thread
};

struct RefreshJob {
  RefreshRequest request;
  RefreshResult result;
};

RefreshJob job;
int32_t state = REFRESH_IDLE;
TID workerTid;
int64_t lastTriedMs; // see LastRefreshTriedMs
int resultTaken;     // job.result is one FinishRefresh took

int32_t State(void) { return __atomic_load_n(&state, __ATOMIC_ACQUIRE); }
void SetState(int32_t value) { __atomic_store_n(&state, value, __ATOMIC_RELEASE); }

// ---- the settings' side of a refresh: what it starts from and what it leaves ---------------

// A refresh accepted changes the stored source at once, so the menu marks it from now on, and
// counts as failed until it has succeeded (a close during the run saves it so).
void NoteRefreshAccepted(int source) {
  LockSettings();
  settings.source = (uint16_t)source;
  settings.lastRefreshFailed = 1;
  UnlockSettings();
}

// A worker that could not start leaves a line in the log and an empty status text; the
// status line keeps what it showed.
void NoteRefreshNotStarted(APIRET rc) {
  char text[STRING_SIZE];
  if (!FormatFailure(text, sizeof(text), IDS_CREATETHREAD, ReturnCodeWords(rc), (unsigned long)rc))
    return;
  LogEvent(text);
  LockSettings();
  settings.statusText[0] = '\0';
  UnlockSettings();
}

// The result of an ended run: its lines into the log; then, in one step under the lock, the
// status text, and for a good run only its days with their date and age. A failed run
// leaves the last good forecast on screen and in the file.
void ApplyRefreshResult(const RefreshResult *result) {
  if (result->placeLine[0]) LogEventAt(&result->placeTime, result->placeLine);
  LogEvent(result->logLine);
  int failed = result->outcome != REFRESH_DONE;
  LockSettings();
  if (failed) {
    CopyText(settings.statusText, "Error.", sizeof(settings.statusText));
  } else {
    memcpy(&settings.forecast, &result->forecast, sizeof(settings.forecast));
    settingsExtension.lastRefresh = result->endedMs / 1000;
    settingsExtension.firstDay = result->firstDay;
    CopyText(settings.statusText, "Done.", sizeof(settings.statusText));
  }
  settings.lastRefreshFailed = failed;
  UnlockSettings();
}

// ---- the worker's thread -------------------------------------------------------------------

// Runs the job's request. A stopped run posts nothing; any other hands its result over and
// says so to the window that asked.
void APIENTRY RefreshThread(ULONG) {
  RunRefresh(&job.request, &job.result);
  HWND notify = job.request.progressWindow;
  if (job.result.outcome == REFRESH_STOPPED) {
    SetState(REFRESH_IDLE);
    return;
  }
  PhaseEnded(&job.result.phases.posted);
  // From here on the job is the main thread's.
  SetState(REFRESH_ENDED);
  WinPostMsg(notify, UM_REFRESH_ENDED, 0, 0);
}

} // namespace

void BuildRefreshRequest(int source, RefreshRequest *request) {
  memset(request, 0, sizeof(*request));
  request->source = source;
  LockSettings();
  if (source >= 0 && source < SOURCE_COUNT)
    CopyText(request->fieldText, settings.url[source], sizeof(request->fieldText));
  CopyText(request->proxyHost, settings.proxyHost, sizeof(request->proxyHost));
  request->proxyPort = (USHORT)(settings.proxyPort & 0xFFFF);
  request->pagesCodepage = settings.charsetCodepage;
  UnlockSettings();
  request->waitLimitMs = REFRESH_WAIT_LIMIT_MS;
  request->timeLimitMs = REFRESH_TIME_LIMIT_MS;
}

int StartRefresh(HWND hwnd, int source) {
  if (RefreshRunning()) return REFRESH_BUSY;
  RefreshRequest request;
  BuildRefreshRequest(source, &request);
  return StartRefreshRequest(hwnd, &request);
}

int StartRefreshRequest(HWND hwnd, const RefreshRequest *request) {
  if (RefreshRunning()) return REFRESH_BUSY;
  // A refresh by hand or by itself puts off the next one by itself, even one whose thread
  // cannot start.
  lastTriedMs = UtcNowMs();
  NoteRefreshAccepted(request->source);
  job.request = *request;
  job.request.progressWindow = hwnd;
  resultTaken = 0;
  SetState(REFRESH_RUNNING);
  APIRET rc = DosCreateThread(&workerTid, RefreshThread, 0, 0, 0xFFFF);
  if (rc == NO_ERROR) return REFRESH_STARTED;
  SetState(REFRESH_IDLE);
  NoteRefreshNotStarted(rc);
  return REFRESH_NOT_STARTED;
}

int RefreshRunning(void) { return State() != REFRESH_IDLE; }

int64_t LastRefreshTriedMs(void) { return lastTriedMs; }

int64_t LastGoodRefreshMs(void) {
  LockSettings();
  int64_t seconds = settingsExtension.lastRefresh;
  UnlockSettings();
  return seconds * 1000;
}

void ForgetRefreshTries(void) { lastTriedMs = 0; }

int FinishRefresh(void) {
  if (State() != REFRESH_ENDED) return 0;
  ApplyRefreshResult(&job.result);
  // The next refresh by itself waits a whole interval after this one ended, good or not.
  lastTriedMs = UtcNowMs();
  resultTaken = 1;
  SetState(REFRESH_IDLE);
  return 1;
}

const RefreshResult *LastRefreshResult(void) { return resultTaken ? &job.result : nullptr; }

void StopRefresh(void) {
  if (State() == REFRESH_RUNNING) {
    TID tid = workerTid;
    DosRequestThreadStop(tid);
    // Bounded: the close goes on after a second whatever the worker is doing.
    for (int waited = 0; waited < 1000; waited += 10) {
      TID t = tid;
      if (DosWaitThread(&t, DCWW_NOWAIT) != ERROR_THREAD_NOT_TERMINATED) break;
      DosSleep(10);
    }
  }
  FinishRefresh();
}
