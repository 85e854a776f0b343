// The connection of a refresh to its server: the socket alone for http, TLS over the same
// socket for https.
//
// TLS runs in the TLS module, which never touches the socket: it hands its bytes to the two
// transport calls below, which use the stack's own SEND and RECV. So an https refresh waits
// with the same bounds as an http one, a close of the main window wakes it the same way, and
// the reply is framed by the same reader.
#include <stdio.h>
#include <string.h>

#include "core/reasons.h"
#include "core/texts.h"
#include "net/fetchrun.h"
#include "net/tcpip.h"
#include "net/tls.h"
#include "res/resids.h"

// The transport calls the TLS module makes. A failed call keeps its message and code in the
// run, so the log names the socket call and its error as it does for http.
static int TransportSend(void *context, const char *buf, int len) {
  FetchRun *run = (FetchRun *)context;
  int n = run->tcpIp->send(run->sock, buf, len, 0);
  if (n < 0) {
    run->transportFailure = IDS_SENDERROR;
    run->transportCode = run->tcpIp->sock_errno();
  }
  return n;
}

static int TransportRecv(void *context, char *buf, int len) {
  FetchRun *run = (FetchRun *)context;
  int n = run->tcpIp->recv(run->sock, buf, len, 0);
  if (n < 0) {
    run->transportFailure = IDS_RECVERROR;
    run->transportCode = run->tcpIp->sock_errno();
  }
  return n;
}

// The socket call that just failed, with its code and what that means.
static int FailSocket(FetchRun *run, ULONG id, int code) {
  return FailWith(run, id, ErrorNumberWords(code), code);
}

// Why TLS failed, in words, with the host and the module's detail (a date, the names the
// certificate is for, the library's own reason). The names are the server's choice, so the
// detail is made safe for the log as a status line is.
static int FailTls(FetchRun *run, int code) {
  char text[TLS_DETAIL_SIZE] = "", detail[TLS_DETAIL_SIZE];
  if (run->tls) run->tlsProcs->error(run->tls, text, (int)sizeof(text));
  CopyPeerText(detail, sizeof(detail), text, sizeof(text));
  const char *host = run->pageUrl.host;
  switch (code) {
  case TLS_E_TRANSPORT: return FailSocket(run, run->transportFailure, run->transportCode);
  case TLS_E_CLOSED: return FailWith(run, IDS_TLSCLOSED, nullptr, host);
  case TLS_E_HANDSHAKE: return FailWith(run, IDS_TLSHANDSHAKE, nullptr, host, detail);
  case TLS_E_EXPIRED: return FailWith(run, IDS_TLSEXPIRED, nullptr, host, detail);
  case TLS_E_NOT_YET_VALID: return FailWith(run, IDS_TLSNOTYETVALID, nullptr, host, detail);
  case TLS_E_UNTRUSTED: return FailWith(run, IDS_TLSUNTRUSTED, nullptr, host, detail);
  case TLS_E_WRONG_NAME: return FailWith(run, IDS_TLSWRONGNAME, nullptr, host, detail);
  case TLS_E_CERTIFICATE: return FailWith(run, IDS_TLSCERTIFICATE, nullptr, host, detail);
  case TLS_E_TRUNCATED: return FailWith(run, IDS_TLSTRUNCATED, nullptr, host);
  case TLS_E_PROTOCOL: return FailWith(run, IDS_TLSERROR, nullptr, host, detail);
  default: return FailWith(run, IDS_TLSSETUP, nullptr, host);
  }
}

// Through a proxy, an https page is reached through a tunnel: "CONNECT host:port" and the
// proxy's answer, whose header is read a byte at a time so that nothing after it (the first
// bytes of TLS) is taken from the socket. Any 2xx opens the tunnel; anything else fails the
// run with the proxy's status line.
int OpenTunnel(FetchRun *run) {
  if (!run->tunnel) return 1;
  char format[TEXT_SIZE];
  if (!LoadStr(IDS_TUNNELREQUEST, format)) format[0] = '\0';
  const UrlParts &page = run->pageUrl;
  snprintf(run->transfer, TRANSFER_SIZE, format, page.host, page.port, page.host, page.port);
  if (!SendToServer(run, run->transfer, (int)strlen(run->transfer))) return 0;

  ReplyReader answer;
  ReplyBegin(&answer);
  char closed[STRING_SIZE], notHttp[STRING_SIZE];
  if (!LoadStr(IDS_PROXYCLOSED, closed)) closed[0] = '\0';
  if (!LoadStr(IDS_PROXYNOTHTTP, notHttp)) notHttp[0] = '\0';
  const char *refusal = nullptr;
  while (!refusal && answer.framing == REPLY_FRAMING_UNKNOWN) {
    char c;
    int n;
    if (!ReceiveFromServer(run, &c, 1, &n)) return 0;
    size_t keep;
    if (n == 0)
      refusal = closed;
    else if (ReplyTake(&answer, &c, 1, &keep) > REPLY_COMPLETE)
      refusal = notHttp;
  }
  if (!refusal && ReplyStatusIsSuccess(&answer)) return 1;
  if (!refusal) refusal = answer.statusLine[0] ? answer.statusLine : notHttp;
  return FailWith(run, IDS_TUNNELREFUSED, nullptr, page.host, page.port, refusal);
}

// For an https page, whose TLS module is bound already: runs the handshake with the page's
// host over the connected socket and verifies its certificate. An http page needs none of it.
int StartTls(FetchRun *run) {
  if (run->pageUrl.scheme != URL_HTTPS) return 1;
  if (DosThreadStopRequested()) return 0;
  TlsTransport transport = {run, TransportSend, TransportRecv};
  run->tls = run->tlsProcs->open(&transport, run->pageUrl.host);
  if (!run->tls) return FailTls(run, TLS_E_SETUP);
  int rc = run->tlsProcs->handshake(run->tls);
  if (rc == TLS_OK) return 1;
  if (DosThreadStopRequested()) return 0;
  return FailTls(run, rc);
}

int SendToServer(FetchRun *run, const char *buf, int len) {
  if (run->tls) {
    if (run->tlsProcs->send(run->tls, buf, len) == len) return 1;
    return FailTls(run, run->tlsProcs->error(run->tls, nullptr, 0));
  }
  if (run->tcpIp->send(run->sock, buf, len, 0) >= 0) return 1;
  return FailSocket(run, IDS_SENDERROR, run->tcpIp->sock_errno());
}

int ReceiveFromServer(FetchRun *run, char *buf, int len, int *got) {
  if (!run->tls) {
    *got = run->tcpIp->recv(run->sock, buf, len, 0);
    if (*got >= 0) return 1;
    return FailSocket(run, IDS_RECVERROR, run->tcpIp->sock_errno());
  }
  *got = run->tlsProcs->recv(run->tls, buf, len);
  if (*got >= 0) return 1;
  int code = run->tlsProcs->error(run->tls, nullptr, 0);
  // A close without the end of TLS, after a reply that says where it ends, is the reply cut
  // short, and the reader says so with the bytes it got. A reply that ends only at the close
  // cannot be told from one cut off on the way, so it fails here.
  if (code == TLS_E_TRUNCATED &&
      (run->reply.framing == REPLY_BY_LENGTH || run->reply.framing == REPLY_CHUNKED)) {
    *got = 0;
    return 1;
  }
  return FailTls(run, code);
}

void CloseConnection(FetchRun *run) {
  if (run->tls) run->tlsProcs->close(run->tls);
  run->tls = nullptr;
  if (run->sock >= 0) run->tcpIp->soclose(run->sock);
  run->sock = -1;
}
