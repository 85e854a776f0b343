// The refresh as the retrieval worker runs it: a request in, a result out.
//
// The main thread builds the request from its settings before the worker starts, and turns
// the result into the status line, the log and the forecast after the worker has ended. The
// worker shares nothing else with it: while it runs it only posts the ids of its progress
// texts to the request's window.
#pragma once
#include <stdint.h>

#include "core/forecast.h"
#include "os2.h"

// A refresh's bounds: any one wait on the network (the name look-up, the connect, each wait
// for reply bytes) gives up after this long without progress, and the whole refresh after
// the second. A wait that runs out fails its step as a time-out.
#define REFRESH_WAIT_LIMIT_MS 30000UL
#define REFRESH_TIME_LIMIT_MS 120000UL

// The size of a source's field, terminator included, as the settings keep it.
#define REFRESH_FIELD_SIZE 256
#define REFRESH_PROXY_HOST_SIZE 64
// The size of a log line the run gives back, terminator included.
#define REFRESH_LINE_SIZE 256

struct RefreshRequest {
  HWND progressWindow;   // receives UM_SHOW_STATUS with a progress text's id in mp1
  int source;            // 0 to SOURCE_COUNT - 1: picks the page layout's parser; any other
                         // value reads no days
  char fieldText[REFRESH_FIELD_SIZE]; // the source's field as stored: a URL, a position or a
                                      // place
  char proxyHost[REFRESH_PROXY_HOST_SIZE]; // "" for a direct connection
  USHORT proxyPort;
  ULONG pagesCodepage;   // the code page the pages' texts are in; 0: the program's own
  ULONG waitLimitMs;     // the bounds above, or shorter ones in tests
  ULONG timeLimitMs;
};

// When each phase of a run finished, in nanoseconds of CLOCK_MONOTONIC (0: the run did not
// get that far). The refresh benchmark splits a refresh's time by them.
struct RefreshPhases {
  int64_t connected; // the connection to the server or proxy stands
  int64_t received;  // the request is sent and the reply's last byte is in
  int64_t parsed;    // the page is read into days
  int64_t processed; // the days are translated and classified
  int64_t posted;    // the outcome is handed to the main thread
};

#define REFRESH_DONE 0    // the forecast's days are in the result
#define REFRESH_FAILED 1  // the run failed; logLine says why
#define REFRESH_STOPPED 2 // the thread was asked to stop; nothing of the result counts

struct RefreshResult {
  int outcome;
  // The line for the event log: "GET url" after a good run, the failure in words otherwise.
  char logLine[REFRESH_LINE_SIZE];
  // The place a place name was taken for, logged before logLine; "" when the field named
  // none or the look-up did not find it. placeTime is when it was found.
  char placeLine[REFRESH_LINE_SIZE];
  DATETIME placeTime;
  // With REFRESH_DONE: the days read, translated and classified, and the first one's date as
  // YYYYMMDD when the reply gave it (0 otherwise).
  ForecastTable forecast;
  uint32_t firstDay;
  int64_t endedMs; // UTC milliseconds when the run ended
  RefreshPhases phases;
};

// Runs one refresh on the calling thread: binds the stack, fetches what the request's field
// leads to and reads its days. Every bound holds for this thread only. Nothing outside the
// result is changed, but for the progress posts.
void RunRefresh(const RefreshRequest *request, RefreshResult *result);

// Notes the time a phase ended (CLOCK_MONOTONIC nanoseconds) in *at; returns 1, so a run
// goes on to its next step.
int PhaseEnded(int64_t *at);
