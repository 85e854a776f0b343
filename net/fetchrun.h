// One refresh on the retrieval worker: what a run owns, and the steps it goes through.
//
// Each step either succeeds (1) or fails the run (0) with its message in the result's log
// line; a step that sees the thread asked to stop also returns 0, and the run then ends as
// stopped. RunRefresh (fetch.cpp) runs the steps in order and ends every run the same way,
// whatever step it stopped at. The steps (fetchsteps.cpp) and their helpers
// (fetchrun.cpp) never call back into the driver.
#pragma once
#include <stdio.h>

#include "net/fetch.h"
#include "net/reply.h"
#include "net/sourcefield.h"
#include "net/tcpip.h"
#include "net/tls.h"
#include "net/url.h"
#include "tls32.h"

#define TRANSFER_SIZE 2048
#define TEXT_SIZE 256
// Redirects one refresh follows at most.
#define MAX_REDIRECTS 5
// The most body a forecast's reply may store in its temporary file: a real page or service
// reply is a few hundred kilobytes, and an endless body must not fill the disk. (The header
// has its own limit, REPLY_HEADER_LIMIT.)
#define FORECAST_BODY_LIMIT (16 * 1024 * 1024)

struct FetchRun {
  const RefreshRequest *request; // what to fetch, how, and where progress goes
  RefreshResult *result;       // the outcome, the log line and the days
  TcpIpBinding stack;          // the socket modules, bound for this run alone
  const TcpIpProcs *tcpIp;     // their procedures, once bound
  TlsBinding tlsModule;        // the TLS module, bound when an https URL comes up
  const TlsProcs *tlsProcs;    // its procedures, once bound
  char fieldText[REFRESH_FIELD_SIZE]; // the source field as stored: a URL, a position or a
                                      // place
  SourceField field;           // what the field holds
  char url[URL_TEXT_SIZE];     // the URL it leads to, fit for the request line (a place's
                               // forecast URL is longer than a stored field can be)
  char pageText[URL_TEXT_SIZE];// the URL fetched now: that one, or where redirects led
  UrlParts pageUrl;            // it split: scheme, host, port and path
  int redirects;               // followed so far
  UrlParts visited[MAX_REDIRECTS + 1]; // the URLs fetched so far, in order
  int hostLocal;               // the last page host looked up is on this host or a private
                               // network (see CheckRedirectTarget)
  int proxy;                   // nonzero when the request goes through the proxy
  int tunnel;                  // ... and through a tunnel the proxy opens (https)
  char target[TEXT_SIZE];      // what is connected to: the page host or the proxy
  USHORT port;                 // its port, in network byte order
  char addressText[TEXT_SIZE]; // the target's dotted-decimal address
  char *transfer;              // the 2048-byte buffer for the request and each piece received
  int sock;                    // -1 while there is no socket
  TLSSESSION tls;              // for an https page, once TLS runs over the socket
  ULONG transportFailure;      // the message of the socket call that failed under TLS
  int transportCode;           // ... and its code
  FILE *page;                  // the reply's temporary file, while it is open
  char tempName[TEXT_SIZE];    // its name; "" once it is deleted or before it exists
  ReplyReader reply;           // how far the reply has come, and its status line
  uint64_t bodyLimit;          // the most body this exchange's reply may store: the
                               // forecast's, or the place search's while it runs
};

// Helpers of the steps (fetchrun.cpp); texts are copied with CopyText (app/tarsel.h).
// Formats string `id` with its code (the arguments after `words`, of the types the string
// names) into the result's log line and, when `words` is given, adds what the code means:
// "connect() error: rc = 111 (connection refused)". Returns 0, so a step can end with
// `return FailWith(...)`.
int FailWith(FetchRun *run, ULONG id, const char *words, ...);
// FailWith for the file operation that just failed, with the standard library's error number.
int FailFile(FetchRun *run);
// Posts progress text `id` for the status line; 0 when the thread has been asked to stop.
int ShowProgress(FetchRun *run, ULONG id);

// The steps (placelookup.cpp) that tell what the source field holds and find the URL to
// fetch: for a place, after a whole exchange with the place search.
int ReadSource(FetchRun *run);
int FindPlace(FetchRun *run);

// The steps of one exchange (fetchsteps.cpp), in the order a run takes them. FetchPage
// (redirect.cpp) runs the steps from the look-up to the reply once for each URL a redirect
// leads to; ReceiveReply shows progress text `progressId` once the reply's file is ready
// (0: none).
int SplitPageUrl(FetchRun *run);
int FetchPage(FetchRun *run, ULONG progressId);
int LookUpTarget(FetchRun *run);
int ConnectToTarget(FetchRun *run);
int OpenTunnel(FetchRun *run);
int StartTls(FetchRun *run);
int SendRequest(FetchRun *run);
int ReceiveReply(FetchRun *run, ULONG progressId);
// Closes the reply's file and deletes it (fetchsteps.cpp).
void DropReplyFile(FetchRun *run);
int ParsePage(FetchRun *run);
int RequireForecast(FetchRun *run);
int RequireCurrentDays(FetchRun *run);
int PostProcessDays(FetchRun *run);
void FinishGoodRun(FetchRun *run);

// The connection to the server (fetchtls.cpp): plain, or TLS once StartTls has run. Each
// returns 1, or fails the run with the reason; ReceiveFromServer leaves the byte count in
// `*got`, 0 when the server has ended the connection.
int SendToServer(FetchRun *run, const char *buf, int len);
int ReceiveFromServer(FetchRun *run, char *buf, int len, int *got);
// Ends TLS, if it runs, and closes the socket; every run ends its connection here.
void CloseConnection(FetchRun *run);
