// Fetching the page, and following the redirects that lead to it.
//
// A 301, 302, 303, 307 or 308 with a Location sends the refresh on to the URL it names,
// resolved against the URL that was fetched: at most MAX_REDIRECTS times, never back to a
// URL already fetched, and never from https down to http, where the request and the reply
// would cross the network in clear. A location with another scheme is refused, and so is a
// redirect from a host on the Internet to one on this host or a private network, which would
// let any server on the Internet send requests to the user's own services. The stored URL
// stays as it is; the log names the URL the days came from.
#include <string.h>
#include <strings.h>

#include "core/texts.h"
#include "net/fetchrun.h"
#include "net/tcpip.h"
#include "net/tls.h"
#include "res/resids.h"

namespace {

int IsRedirect(const ReplyReader *reply) {
  switch (reply->status) {
  case 301: case 302: case 303: case 307: case 308: return reply->location[0] != '\0';
  default: return 0;
  }
}

// The same resource: the scheme, the host in any case, the port and the path with its query.
int SameUrl(const UrlParts *a, const UrlParts *b) {
  return a->scheme == b->scheme && a->port == b->port && strcasecmp(a->host, b->host) == 0 &&
         strcmp(a->path, b->path) == 0;
}

// What a redirect's location leads to, checked against the rules above. 1 with the run's
// page URL moved on, or 0 with the reason.
int MoveOn(FetchRun *run) {
  char next[sizeof(run->pageText)];
  if (ReadLocationScheme(run->reply.location) == URL_OTHER_SCHEME)
    return FailWith(run, IDS_REDIRECTSCHEME, nullptr, run->reply.location);
  if (!ResolveUrl(&run->pageUrl, run->reply.location, next, sizeof(next)))
    return FailWith(run, IDS_REDIRECTBAD, nullptr, run->reply.location);
  UrlParts parts;
  if (SplitUrlText(next, &parts) != URL_OK) return FailWith(run, IDS_REDIRECTBAD, nullptr, next);
  if (run->pageUrl.scheme == URL_HTTPS && parts.scheme == URL_HTTP)
    return FailWith(run, IDS_REDIRECTTOHTTP, nullptr, next);
  for (int i = 0; i <= run->redirects; ++i)
    if (SameUrl(&run->visited[i], &parts)) return FailWith(run, IDS_REDIRECTLOOP, nullptr, next);
  if (run->redirects == MAX_REDIRECTS)
    return FailWith(run, IDS_REDIRECTLIMIT, nullptr, MAX_REDIRECTS, next);
  ++run->redirects;
  run->visited[run->redirects] = parts;
  run->pageUrl = parts;
  CopyText(run->pageText, next, sizeof(run->pageText));
  return 1;
}

// Whether the page host is on this host or a private network. Directly, that is the address
// the look-up found, which is the one the connection goes to, so a name cannot resolve one way
// for the check and another for the connection. Through a proxy the proxy resolves the name,
// and the program cannot know its answer: an address written in the URL is judged as it
// stands, "localhost" and names under ".localhost" (with or without the root's final dot) are
// this host, and any other name is taken for one on the Internet.
int PageHostIsLocal(const FetchRun *run) {
  const char *host = run->proxy ? run->pageUrl.host : run->addressText;
  ULONG address = run->tcpIp->inet_addr(host);
  if (address != INADDR_NONE) return IsLocalAddress(address);
  if (!run->proxy) return 0;
  size_t n = strlen(host);
  if (n > 0 && host[n - 1] == '.') --n;
  char name[sizeof(run->pageUrl.host)];
  CopyTextPart(name, sizeof(name), host, n);
  host = name;
  static const char kLocal[] = "localhost";
  static const char kUnderLocal[] = ".localhost";
  return strcasecmp(host, kLocal) == 0 ||
         (n > sizeof(kUnderLocal) - 1 &&
          strcasecmp(host + n - (sizeof(kUnderLocal) - 1), kUnderLocal) == 0);
}

// Once the page host is looked up, before anything is sent to it: a redirect from a host on
// the Internet to one on this host or a private network is refused. From one local host to
// another (a page server on 127.0.0.1, a router's page) it is followed, as is the stored URL
// itself, wherever it points.
int CheckRedirectTarget(FetchRun *run) {
  int local = PageHostIsLocal(run);
  if (run->redirects > 0 && local && !run->hostLocal)
    return FailWith(run, IDS_REDIRECTTOPRIVATE, nullptr, run->pageText,
                    run->proxy ? run->pageUrl.host : run->addressText);
  run->hostLocal = local;
  return 1;
}

// An https URL needs the TLS module; without it nothing is sent, not even to the proxy.
int BindTlsIfNeeded(FetchRun *run) {
  if (run->pageUrl.scheme != URL_HTTPS) return 1;
  if (!LoadTls(&run->tlsModule, run->result->logLine, sizeof(run->result->logLine))) return 0;
  run->tlsProcs = &run->tlsModule.procs;
  return 1;
}

} // namespace

int FetchPage(FetchRun *run, ULONG progressId) {
  for (;;) {
    // Each hop's times replace the last: the phases are those of the page's own reply.
    if (!(BindTlsIfNeeded(run) && LookUpTarget(run) && CheckRedirectTarget(run) &&
          ConnectToTarget(run) && OpenTunnel(run) &&
          StartTls(run) && PhaseEnded(&run->result->phases.connected) && SendRequest(run) &&
          ReceiveReply(run, progressId) && PhaseEnded(&run->result->phases.received)))
      return 0;
    if (!IsRedirect(&run->reply)) return 1;
    // The redirect's own reply and connection end before the next URL is fetched.
    DropReplyFile(run);
    CloseConnection(run);
    if (!MoveOn(run)) return 0;
  }
}
