// The refresh on the retrieval worker: one request in, one result out.
//
// The run works on its request and its result alone; what the main thread holds (the
// settings, the forecast on screen, the log) it never touches. A change confirmed in the
// configuration dialog during a run so applies to the next one.
//
// When the main window closes during a run it asks the worker to stop: every blocking socket
// call then fails at once, and the run cleans up what it holds, releases the modules and
// ends as stopped, with nothing of it to show.
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "core/dates.h"
#include "core/texts.h"
#include "net/fetch.h"
#include "net/fetchrun.h"
#include "res/resids.h"

// Bounds every wait of the run and marks it failed until it has succeeded.
static void BeginRun(FetchRun *run, const RefreshRequest *request, RefreshResult *result) {
  DosSetThreadWaitLimits(request->waitLimitMs, request->timeLimitMs);
  memset(run, 0, sizeof(*run));
  memset(result, 0, sizeof(*result));
  run->request = request;
  run->result = result;
  run->sock = -1;
  run->bodyLimit = FORECAST_BODY_LIMIT;
  result->outcome = REFRESH_FAILED;
  // The run's URL has room for the forecast URLs the program builds; a stored field is
  // read no further than its own size.
  CopyTextPart(run->url, sizeof(run->url), request->fieldText, sizeof(request->fieldText) - 1);
}

static int TakeTransferBuffer(FetchRun *run) {
  run->transfer = (char *)malloc(TRANSFER_SIZE);
  if (run->transfer) return 1;
  char text[STRING_SIZE];
  CopyText(run->result->logLine, LoadStr(IDS_NOMEMORY, text) ? text : "",
           sizeof(run->result->logLine));
  return 0;
}

static int BindStack(FetchRun *run) {
  RefreshResult *result = run->result;
  if (!LoadTcpIp(&run->stack, result->logLine, sizeof(result->logLine))) return 0;
  run->tcpIp = &run->stack.procs;
  return 1;
}

// Every run ends here. What is still open is closed, the file before the socket, and the
// modules are released; a run whose thread was asked to stop ends as stopped.
static void EndRun(FetchRun *run) {
  DropReplyFile(run);
  CloseConnection(run);
  FreeTls(&run->tlsModule);
  run->tlsProcs = nullptr;
  FreeTcpIp(&run->stack);
  run->tcpIp = nullptr;
  free(run->transfer);
  run->transfer = nullptr;
  RefreshResult *result = run->result;
  if (DosThreadStopRequested()) result->outcome = REFRESH_STOPPED;
  // A failed run has no days, whatever its steps had read before the failure.
  if (result->outcome != REFRESH_DONE) {
    ClearForecast(&result->forecast);
  }
  result->endedMs = UtcNowMs();
}

// One exchange with the server of the run's URL that ends with the forecast's days.
static int FetchForecast(FetchRun *run) {
  RefreshPhases &t = run->result->phases;
  return SplitPageUrl(run) && ShowProgress(run, IDS_CONNECTING) &&
         FetchPage(run, IDS_LOADING) && ParsePage(run) && PhaseEnded(&t.parsed) &&
         RequireForecast(run) && RequireCurrentDays(run) && PostProcessDays(run) &&
         PhaseEnded(&t.processed);
}

void RunRefresh(const RefreshRequest *request, RefreshResult *result) {
  FetchRun run;
  BeginRun(&run, request, result);
  if (TakeTransferBuffer(&run) && BindStack(&run)) {
    if (ReadSource(&run) && FindPlace(&run) && FetchForecast(&run)) FinishGoodRun(&run);
  }
  EndRun(&run);
}

int PhaseEnded(int64_t *at) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  *at = (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
  return 1;
}
