// The refresh: StartRefresh on the main thread, FetchThread on the retrieval worker.
//
// The worker shares the settings record with the main thread and the configuration dialog.
// It copies what it reads (source, the URL, the proxy, the charset code page) under the
// record's lock when it starts, so a change confirmed during a run applies to the next one;
// it works on its own record and publishes statusText, the forecast and lastRefreshFailed
// under the lock, just before each message that makes the main window read them.
//
// The main window never kills the worker. When it closes during a run it asks the worker to
// stop (StopRefresh): every blocking socket call then fails at once, and the worker cleans
// up what it holds, releases the modules and posts nothing more.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/dates.h"
#include "core/eventlog.h"
#include "core/reasons.h"
#include "core/settings.h"
#include "core/texts.h"
#include "net/fetch.h"
#include "net/fetchrun.h"
#include "net/tcpip.h"
#include "net/tls.h"
#include "res/resids.h"


ULONG refreshWaitLimitMs = REFRESH_WAIT_LIMIT_MS;
ULONG refreshTimeLimitMs = REFRESH_TIME_LIMIT_MS;
RefreshPhases lastRefreshPhases;
volatile int32_t refreshRunning;
TID workerTid;

static int32_t RefreshRunning(void) { return __atomic_load_n(&refreshRunning, __ATOMIC_ACQUIRE); }
static void SetRefreshRunning(int32_t value) {
  __atomic_store_n(&refreshRunning, value, __ATOMIC_RELEASE);
}

void StartRefresh(HWND hwnd, ULONG command) {
  if (RefreshRunning()) {
    ShowErrorText("Refresh is running now!");
    return;
  }
  SetRefreshRunning(1);
  // The days on screen stay until a refresh brings better ones.
  LockSettings();
  settings.source = command == IDM_SOURCE0 ? 0 : command == IDM_SOURCE1 ? 1 : 2;
  UnlockSettings();

  APIRET rc = DosCreateThread(&workerTid, FetchThread, (ULONG)hwnd, 0, 0xFFFF);
  if (rc == NO_ERROR) return;

  LockSettings();
  settings.lastRefreshFailed = 1;
  UnlockSettings();
  SetRefreshRunning(0);
  char text[TEXT_SIZE];
  if (!FormatFailure(text, sizeof(text), IDS_CREATETHREAD, ReturnCodeWords(rc), (unsigned long)rc))
    return;
  LockSettings();
  memcpy(settings.statusText, text, sizeof(text));
  UnlockSettings();
  LogEvent(text);
  LockSettings();
  settings.statusText[0] = '\0';
  UnlockSettings();
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// Bounds every wait of the run, takes the run's copy of what it reads, under the lock, and
// marks the run failed until it has succeeded.
static void BeginRun(FetchRun *run, HWND hwnd) {
  DosSetThreadWaitLimits(refreshWaitLimitMs, refreshTimeLimitMs);
  memset(run, 0, sizeof(*run));
  run->hwnd = hwnd;
  run->sock = -1;
  run->bodyLimit = FORECAST_BODY_LIMIT;
  SettingsRecord &work = run->work;
  LockSettings();
  work.source = settings.source;
  if (work.source < SOURCE_COUNT)
    memcpy(work.url[work.source], settings.url[work.source], sizeof(work.url[0]));
  memcpy(work.proxyHost, settings.proxyHost, sizeof(work.proxyHost));
  work.proxyPort = settings.proxyPort;
  work.charsetCodepage = settings.charsetCodepage;
  settings.lastRefreshFailed = 1;
  UnlockSettings();
  work.proxyHost[sizeof(work.proxyHost) - 1] = '\0';
  if (work.source < SOURCE_COUNT)
    CopyTextPart(run->url, sizeof(run->url), work.url[work.source], sizeof(work.url[0]) - 1);
  work.lastRefreshFailed = 1;
}

static int TakeTransferBuffer(FetchRun *run) {
  run->transfer = (char *)malloc(TRANSFER_SIZE);
  if (run->transfer) return 1;
  LoadStr(IDS_NOMEMORY, run->work.statusText);
  return 0;
}

// Every run ends here. What is still open is closed, the file before the socket; the modules
// are released; then, unless the thread was asked to stop, the run's text goes to the log and
// its outcome to the main window. Clearing the flag is the very last act.
static void EndRun(FetchRun *run) {
  DropReplyFile(run);
  CloseConnection(run);
  FreeTls();
  FreeTcpIp();

  if (!DosThreadStopRequested()) {
    SettingsRecord &work = run->work;
    LogEvent(work.statusText);
    // Only a good run replaces the days, with their date and age, in one step under the
    // lock; a failed one leaves the last good forecast on screen and in the file.
    int64_t now = UtcNowMs() / 1000;
    LockSettings();
    if (work.lastRefreshFailed) {
      CopyText(settings.statusText, "Error.", sizeof(settings.statusText));
    } else {
      memcpy(&settings.forecast, &work.forecast, sizeof(settings.forecast));
      settingsExtension.lastRefresh = now;
      settingsExtension.firstDay = run->firstDay;
      CopyText(settings.statusText, "Done.", sizeof(settings.statusText));
    }
    settings.lastRefreshFailed = work.lastRefreshFailed;
    UnlockSettings();
    PhaseEnded(&run->phases.posted);
    lastRefreshPhases = run->phases;
    WinPostMsg(run->hwnd, UM_SHOW_STATUS, 0, 0);
    WinPostMsg(run->hwnd, UM_SHOW_FORECAST, 0, 0);
  }
  free(run->transfer);
  SetRefreshRunning(0);
}

// One exchange with the server of the run's URL that ends with the forecast's days.
static int FetchForecast(FetchRun *run) {
  RefreshPhases &t = run->phases;
  return SplitPageUrl(run) && ShowProgress(run, IDS_CONNECTING) &&
         FetchPage(run, IDS_LOADING) && ParsePage(run) && PhaseEnded(&t.parsed) &&
         RequireForecast(run) && RequireCurrentDays(run) && PostProcessDays(run) &&
         PhaseEnded(&t.processed);
}

void APIENTRY FetchThread(ULONG hwndNotify) {
  FetchRun run;
  BeginRun(&run, (HWND)hwndNotify);
  if (TakeTransferBuffer(&run) && LoadTcpIp(run.work)) {
    if (ReadSource(&run) && FindPlace(&run) && FetchForecast(&run)) FinishGoodRun(&run);
  }
  EndRun(&run);
}

void StopRefresh(void) {
  if (!RefreshRunning()) return;
  TID tid = workerTid;
  DosRequestThreadStop(tid);
  // Bounded: the close goes on after a second whatever the worker is doing.
  for (int waited = 0; waited < 1000; waited += 10) {
    TID t = tid;
    if (DosWaitThread(&t, DCWW_NOWAIT) != ERROR_THREAD_NOT_TERMINATED) return;
    DosSleep(10);
  }
}
