// The steps of one refresh, from the URL to the post-processed days.
#include <stdio.h>
#include <string.h>

#include "core/classify.h"
#include "core/dates.h"
#include "core/reasons.h"
#include "core/texts.h"
#include "net/fetchrun.h"
#include "net/tcpip.h"
#include "parsers/parsers.h"
#include "parsers/services.h"
#include "res/resids.h"

#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// Texts are cut to their buffers on purpose: a long URL gives a log line cut at 255 bytes.
// (Clang has no such warning and would warn about the unknown name.)
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif

// The socket call that just failed, with its code and what that means.
static int FailSocketCall(FetchRun *run, ULONG id) {
  int code = run->tcpIp->sock_errno();
  return FailWith(run, id, ErrorNumberWords(code), code);
}

// The URL split once, for every step after it. A URL that cannot be fetched as it is written
// (a bad port, another scheme, no host) fails here, before anything is sent anywhere.
int SplitPageUrl(FetchRun *run) {
  CopyText(run->pageText, run->url, sizeof(run->pageText));
  // A new exchange: its redirects are counted, and checked, from its own first URL.
  run->redirects = 0;
  switch (SplitUrlText(run->url, &run->pageUrl)) {
  case URL_OK: run->visited[0] = run->pageUrl; return 1;
  case URL_BAD_PORT: return FailWith(run, IDS_URLBADPORT, nullptr, run->url);
  case URL_BAD_SCHEME: return FailWith(run, IDS_URLBADSCHEME, nullptr, run->url);
  default: return FailWith(run, IDS_URLNOHOST, nullptr, run->url);
  }
}

// Chooses what to connect to, the proxy or the page host on the URL's port (the scheme's own
// when it names none), and finds its address:
// a dotted-decimal text is used as it stands, a name is looked up.
int LookUpTarget(FetchRun *run) {
  run->tcpIp->sock_init();
  const RefreshRequest *request = run->request;
  run->proxy = request->proxyHost[0] != '\0';
  run->tunnel = run->proxy && run->pageUrl.scheme == URL_HTTPS;
  USHORT port;
  if (run->proxy) {
    CopyText(run->target, request->proxyHost, sizeof(run->target));
    port = request->proxyPort;
  } else {
    CopyText(run->target, run->pageUrl.host, sizeof(run->target));
    port = (USHORT)run->pageUrl.port;
  }
  run->port = (USHORT)run->tcpIp->bswap((ULONG)port);

  if (run->tcpIp->inet_addr(run->target) != INADDR_NONE) {
    CopyText(run->addressText, run->target, sizeof(run->addressText));
    return 1;
  }
  hostent32 *entry = (hostent32 *)run->tcpIp->gethostbyname(run->target);
  if (!entry || !entry->h_addr_list || !entry->h_addr_list[0]) {
    int code = run->tcpIp->tcp_h_errno();
    return FailWith(run, IDS_BADHOSTLOOKUP, HostErrorWords(code), code);
  }
  ULONG address;
  memcpy(&address, entry->h_addr_list[0], sizeof(address));
  const char *text = run->tcpIp->inet_ntoa(address);
  CopyText(run->addressText, text ? text : "", sizeof(run->addressText));
  return 1;
}

// A socket bound to any local address and port, connected to the target.
int ConnectToTarget(FetchRun *run) {
  if (DosThreadStopRequested()) return 0;
  run->sock = run->tcpIp->socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (run->sock < 0) return FailSocketCall(run, IDS_SOCKETERROR);

  sockaddr_in32 local;
  memset(&local, 0, sizeof(local));
  local.sin_family = AF_INET;
  if (run->tcpIp->bind(run->sock, &local, sizeof(local)) < 0)
    return FailSocketCall(run, IDS_BINDERROR);

  sockaddr_in32 remote;
  memset(&remote, 0, sizeof(remote));
  remote.sin_family = AF_INET;
  remote.sin_port = run->port;
  remote.sin_addr = run->tcpIp->inet_addr(run->addressText);
  if (run->tcpIp->connect(run->sock, &remote, sizeof(remote)) < 0)
    return FailSocketCall(run, IDS_CONNECTERROR);
  return 1;
}

// The six-line request, in one send. Through a proxy the request line carries the whole URL
// and the connection line gets its "Proxy-" prefix; inside a tunnel, as directly, the request
// names the path alone with a plain connection line. The proxy's user and password never
// leave the program. The Host line names the page's host and port either way.
int SendRequest(FetchRun *run) {
  char format[TEXT_SIZE];
  if (!LoadStr(IDS_REQUEST, format)) format[0] = '\0';
  int wholeUrl = run->proxy && !run->tunnel;
  snprintf(run->transfer, TRANSFER_SIZE, format, wholeUrl ? run->pageText : run->pageUrl.path,
           wholeUrl ? "Proxy-" : "", run->pageUrl.host, run->pageUrl.port);
  return SendToServer(run, run->transfer, (int)strlen(run->transfer));
}

// Why a reply was refused, for the log.
static int FailReply(FetchRun *run, int result) {
  switch (result) {
  case REPLY_HEADER_TOO_LONG: return FailWith(run, IDS_REPLYTOOLONG, nullptr, REPLY_HEADER_LIMIT);
  case REPLY_BAD_LENGTH: return FailWith(run, IDS_REPLYLENGTH, nullptr, 0);
  case REPLY_BAD_CHUNK: return FailWith(run, IDS_REPLYCHUNKS, nullptr, 0);
  default: {
    uint64_t got = run->reply.bodyBytes;
    return FailWith(run, IDS_REPLYCUTSHORT, nullptr, got > 0x7FFFFFFF ? 0x7FFFFFFF : (int)got);
  }
  }
}

// Fails the run when the reply's body would pass the exchange's limit: at once when its
// length says so, else once that much has arrived. `*keep` is cut to what still fits, so the
// file never holds more body than the limit (and a header of at most REPLY_HEADER_LIMIT).
static int CheckBodyLimit(FetchRun *run, size_t *keep) {
  const ReplyReader &reply = run->reply;
  uint64_t limit = run->bodyLimit;
  uint64_t over = reply.bodyBytes > limit ? reply.bodyBytes - limit : 0;
  if (reply.framing == REPLY_BY_LENGTH && reply.contentLength > limit) over = *keep;
  if (over == 0) return 1;
  *keep -= over < *keep ? (size_t)over : *keep;
  return FailWith(run, IDS_REPLYTOOLARGE, nullptr, (int)(limit / (1024 * 1024)));
}

// Writes the reply's next bytes to its file; a failed write (a full disk) fails the run with
// its reason at once, rather than reading on until a bound runs out.
static int StoreReplyBytes(FetchRun *run, size_t n) {
  if (n > 0 && fwrite(run->transfer, 1, n, run->page) != n) return FailFile(run);
  return 1;
}

// The reply goes into a fresh temporary file as it arrives: its header as it came, its body
// without chunk framing. Reading stops where the reply ends, at its length or its last
// chunk, without waiting for the server to close; without either, the close ends it. A body
// over the exchange's limit stops the reading there.
int ReceiveReply(FetchRun *run, ULONG progressId) {
  if (DosCreateTempFile(run->tempName, sizeof(run->tempName), &run->page) != NO_ERROR)
    return FailFile(run);
  setvbuf(run->page, nullptr, _IOFBF, 65536);
  if (progressId && !ShowProgress(run, progressId)) return 0;

  ReplyBegin(&run->reply);
  int result = REPLY_MORE;
  while (result == REPLY_MORE) {
    int n;
    if (!ReceiveFromServer(run, run->transfer, TRANSFER_SIZE, &n)) return 0;
    if (n == 0) {
      result = ReplyAtClose(&run->reply);
      break;
    }
    size_t keep;
    result = ReplyTake(&run->reply, run->transfer, (size_t)n, &keep);
    int fits = CheckBodyLimit(run, &keep);
    if (!StoreReplyBytes(run, keep) || !fits) return 0;
  }
  // A page cut short, by the server or by a full disk, would parse as fewer days and pass
  // for a good run.
  if (result != REPLY_COMPLETE) return FailReply(run, result);
  if (fflush(run->page) != 0 || ferror(run->page)) return FailFile(run);
  return 1;
}

// Re-opens the saved reply for reading from its first byte and hands it to its reader (a
// live service's or the source's page parser) over zeroed days.
int ParsePage(FetchRun *run) {
  run->page = freopen(run->tempName, "r", run->page);
  if (!run->page) return FailFile(run);
  // The source 0 parser reads the page from the start once per day it finds.
  setvbuf(run->page, nullptr, _IOFBF, 65536);
  if (!ShowProgress(run, IDS_PARSING)) return 0;
  RefreshResult *result = run->result;
  int source = run->request->source;
  ClearForecast(&result->forecast);
  if (source < 0 || source >= SOURCE_COUNT) return 1;
  // The run's days are the reader's alone until the run ends; a reader that fails gives its
  // reason for the log, and the status line keeps "Parsing..." until "Error.".
  ParseOutcome outcome = ReadForecastReply(run->page, &run->reply, source, &result->forecast);
  if (outcome.failed) {
    CopyText(result->logLine, outcome.failure, sizeof(result->logLine));
    return 0;
  }
  result->forecast.dayCount = outcome.dayCount;
  return 1;
}

// A reply that yields no days fails the run: an error page, a moved page or a changed layout
// would otherwise end "Done." over an empty window. The log says why: the status line of a
// reply that was not a success, or that the page held no forecast.
int RequireForecast(FetchRun *run) {
  RefreshResult *result = run->result;
  if (result->forecast.dayCount > 0) return 1;
  char text[STRING_SIZE];
  if (run->reply.statusLine[0] && !ReplyStatusIsSuccess(&run->reply))
    CopyText(result->logLine, run->reply.statusLine, sizeof(result->logLine));
  else
    CopyText(result->logLine, LoadStr(IDS_NOFORECAST, text) ? text : "", sizeof(result->logLine));
  return 0;
}

// A reply whose dated days all lie before today would replace a good forecast with one the
// view shows nothing of: it fails, and the last good forecast stays. Pages that name weekdays
// alone carry no date and pass.
int RequireCurrentDays(FetchRun *run) {
  int count = run->result->forecast.dayCount;
  if (PastDayCount(FirstDayDate(&run->result->forecast), LocalToday(), count) < count) return 1;
  return FailWith(run, IDS_FORECASTSTALE, nullptr);
}

// The day texts into the program's code page when the pages have one of their own, then each
// day's condition class.
int PostProcessDays(FetchRun *run) {
  ULONG rc = TranslateDays(&run->result->forecast, run->request->pagesCodepage);
  if (rc != 0) return FailWith(run, IDS_QUERYCTRYINFO, ReturnCodeWords(rc), (unsigned long)rc);
  ClassifyDays(&run->result->forecast);
  return 1;
}

void DropReplyFile(FetchRun *run) {
  if (run->page) fclose(run->page);
  run->page = nullptr;
  if (run->tempName[0]) remove(run->tempName);
  run->tempName[0] = '\0';
}

// A good run closes its file, then its socket, and logs the URL it fetched, with the status
// line when the server did not call it a success (days from an error page are still kept).
void FinishGoodRun(FetchRun *run) {
  DropReplyFile(run);
  CloseConnection(run);
  char *line = run->result->logLine;
  size_t size = sizeof(run->result->logLine);
  run->result->outcome = REFRESH_DONE;
  // The URL the days came from: the stored one, or the last a redirect named.
  char format[STRING_SIZE];
  if (!LoadStr(IDS_GETURL, format)) format[0] = '\0';
  snprintf(line, size, format, run->pageText);
  if (run->reply.statusLine[0] && !ReplyStatusIsSuccess(&run->reply)) {
    size_t n = strlen(line);
    snprintf(line + n, size - n, " (%s)", run->reply.statusLine);
  }
}
