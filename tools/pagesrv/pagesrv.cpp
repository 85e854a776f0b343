// pagesrv: serves sample forecast pages on loopback, as an origin server and as an HTTP
// proxy, and misbehaves on request.
//
//   pagesrv [--port N] [--port-file FILE] [--bind ADDR] [--log FILE] [--mode MODE]
//           [--source S] [--size BYTES] [--drip-ms MS] [--seed N] [--charset cp1251|cp866]
//           [--tls-cert FILE --tls-key FILE]
//
// It prints "PORT n" on stdout once it listens (--port 0, the default, picks a free port).
// Every request's bytes, exactly as received, are appended to the --log file.
//
// What a request gets is chosen by its path (the part after the host in a proxy request's
// whole URL), or for all requests by --mode:
//   /source0 /source1 /source2   that layout (also chosen by the host names of the three
//                                sources; otherwise --source, default 0)
//   /close      read the request, then close without a byte of reply
//   /reset      close at once, before reading anything (the peer usually sees a reset)
//   /hang       read the request and never answer: a silent server
//   /keepalive  the normal reply with its Content-Length as HTTP/1.1 keep-alive, then hold
//               the connection open until the peer closes it
//   /chunked    the page in a chunked body of odd-sized chunks (with an extension and a
//               trailer), as HTTP/1.1 keep-alive, then hold the connection open
//   /short      a Content-Length for the whole page, half the body, then close
//   /stall      a Content-Length for the whole page, half the body, then silence with the
//               connection held open
//   /drip       the normal reply, one byte at a time, --drip-ms (default 10) apart
//   /garbage    256 KB of random bytes, no HTTP at all
//   /huge       the page padded to 50 MB
//   /endless    the page's start, then filler without end: no length, no chunks, no close
//   /redirect   a 302 to the URL in the query's "to=" (decoded), whatever it is
//   /status/N   status N with a small HTML error page; with /sourceS after it, status N
//               with that source's forecast page
// Requests for Open-Meteo's forecast API and place search and wttr.in's j1 format (by host,
// or by the path /v1/forecast or /v1/search and the query format=j1) get those services' JSON replies, dated today (see
// services.h), the body padded with blanks to "size=N"; as the services' front ends do, the
// connection is then held open until the peer closes it; with "interim=1" in the query an
// interim "100 Continue" reply comes first; "dates=reversed", "dates=past" or "dates=gap"
// date the days in reverse order, all before today, or with a day left out.
// A query "size=N" pads the page to N bytes, "drip=MS" sets the drip pace.
// A CONNECT, as a proxy gets for an https URL, opens a tunnel in which pagesrv itself speaks
// TLS with the --tls-cert certificate (and --tls-key, its key), then answers the requests
// inside as above, the tunnel's host standing for the host of a whole URL. Without a
// certificate a CONNECT gets "501 Not Implemented". The requests inside are logged too, after
// the CONNECT's.
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>

#include "pages.h"
#include "services.h"
#include "tunnel.h"

namespace {

struct Options {
  int port = 0;
  std::string portFile;
  std::string bind = "127.0.0.1";
  std::string log;
  std::string mode;
  int source = 0;
  size_t size = 0;
  int dripMs = 10;
  uint32_t seed = 1;
  pagesrv::Charset charset = pagesrv::Charset::Cp1251;
  std::string tlsCert, tlsKey;
};

Options opt;
std::mutex logMutex;

void Usage() {
  fprintf(stderr,
          "usage: pagesrv [--port N] [--port-file FILE] [--bind ADDR] [--log FILE]\n"
          "               [--mode normal|close|reset|hang|drip|garbage|huge|endless|\n"
          "                       status:N|keepalive|chunked|short|stall]\n"
          "               [--source 0|1|2] [--size BYTES] [--drip-ms MS] [--seed N]\n"
          "               [--charset cp1251|cp866] [--tls-cert FILE --tls-key FILE]\n");
  exit(2);
}

bool SendAll(int fd, const char *data, size_t n) {
  while (n > 0) {
    ssize_t w = send(fd, data, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= (size_t)w;
  }
  return true;
}

void SleepMs(int ms) {
  struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void Serve(int fd, const std::string &tunnelHost);

// Reads up to the empty line that ends the header (or 64 KB, or the peer's close).
std::string ReadRequest(int fd) {
  std::string req;
  char buf[4096];
  while (req.size() < 65536 && req.find("\r\n\r\n") == std::string::npos &&
         req.find("\n\n") == std::string::npos) {
    ssize_t n = recv(fd, buf, sizeof(buf), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    req.append(buf, (size_t)n);
  }
  if (!opt.log.empty()) {
    std::lock_guard<std::mutex> lock(logMutex);
    if (FILE *f = fopen(opt.log.c_str(), "ab")) {
      fwrite(req.data(), 1, req.size(), f);
      fclose(f);
    }
  }
  return req;
}

struct Target {
  std::string host;   // from a whole URL, lower-cased; empty for an origin request
  std::string path;   // from the first '/' after the host
  std::string query;
};

// `tunnelHost` stands for the host of an origin request that came through a tunnel.
Target ParseTarget(const std::string &req, const std::string &tunnelHost) {
  Target t;
  t.host = tunnelHost;
  size_t sp1 = req.find(' ');
  if (sp1 == std::string::npos) return t;
  size_t sp2 = req.find(' ', sp1 + 1);
  std::string url = req.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1);
  if (url.empty() || url[0] != '/') {
    // A proxy request: the whole URL, with or without its scheme.
    if (strncasecmp(url.c_str(), "http://", 7) == 0) url.erase(0, 7);
    size_t slash = url.find('/');
    t.host = url.substr(0, slash);
    for (char &c : t.host) c = (char)tolower((unsigned char)c);
    url = slash == std::string::npos ? "/" : url.substr(slash);
  }
  size_t q = url.find('?');
  t.path = url.substr(0, q);
  if (q != std::string::npos) t.query = url.substr(q + 1);
  return t;
}

long QueryNumber(const std::string &query, const char *key, long fallback) {
  std::string k = std::string(key) + "=";
  size_t at = 0;
  while ((at = query.find(k, at)) != std::string::npos) {
    if (at == 0 || query[at - 1] == '&') return strtol(query.c_str() + at + k.size(), nullptr, 10);
    at += k.size();
  }
  return fallback;
}

bool PathHas(const std::string &path, const char *word) {
  std::string w = std::string("/") + word;
  size_t at = 0;
  while ((at = path.find(w, at)) != std::string::npos) {
    size_t end = at + w.size();
    if (end == path.size() || path[end] == '/' || path[end] == '.') return true;
    at = end;
  }
  return false;
}

int SourceOf(const Target &t) {
  if (PathHas(t.path, "source0") || t.host.find("usatoday") != std::string::npos) return 0;
  if (PathHas(t.path, "source1") || t.host.find("cnn") != std::string::npos) return 1;
  if (PathHas(t.path, "source2") || t.host.find("rambler") != std::string::npos) return 2;
  return opt.source;
}

const char *Reason(int status) {
  switch (status) {
  case 200: return "OK";
  case 301: return "Moved Permanently";
  case 400: return "Bad Request";
  case 403: return "Forbidden";
  case 404: return "Not Found";
  case 500: return "Internal Server Error";
  case 502: return "Bad Gateway";
  case 503: return "Service Unavailable";
  default: return "Error";
  }
}

// Sends the whole reply, in pieces no larger than 64 KB, or byte by byte when dripping.
class Sender {
 public:
  Sender(int fd, int dripMs) : fd_(fd), dripMs_(dripMs) {}
  bool Put(const char *data, size_t n) {
    if (dripMs_ <= 0) return SendAll(fd_, data, n);
    for (size_t i = 0; i < n; ++i) {
      if (!SendAll(fd_, data + i, 1)) return false;
      SleepMs(dripMs_);
    }
    return true;
  }
  bool Put(const std::string &s) { return Put(s.data(), s.size()); }

 private:
  int fd_;
  int dripMs_;
};

// How a page's reply is framed, and where it breaks off.
struct Framing {
  bool keepAlive = false;   // HTTP/1.1 with "Connection: keep-alive" instead of a close
  bool chunked = false;     // a chunked body instead of a Content-Length
  bool half = false;        // only the first half of the body is sent
};

// The body, as plain bytes or as chunks of odd sizes, up to a cut-off point.
class BodySender {
 public:
  BodySender(Sender &out, bool chunked, size_t limit) : out_(out), chunked_(chunked), left_(limit) {}
  bool Put(const char *data, size_t n) {
    if (n > left_) n = left_;
    left_ -= n;
    if (!chunked_) return out_.Put(data, n);
    while (n > 0) {
      // 1, 38, 75, ... bytes: sizes of one, two and three hex digits, in either case.
      size_t size = 1 + (count_++ * 37) % 700;
      if (size > n) size = n;
      char line[64];
      snprintf(line, sizeof(line), count_ % 3 ? "%zx\r\n" : "%zX;piece=%zu\r\n", size, count_);
      if (!out_.Put(line, strlen(line)) || !out_.Put(data, size) || !out_.Put("\r\n", 2))
        return false;
      data += size;
      n -= size;
    }
    return true;
  }
  bool Put(const std::string &s) { return Put(s.data(), s.size()); }
  bool End() { return !chunked_ || out_.Put(std::string("0\r\nX-Pages: done\r\n\r\n")); }

 private:
  Sender &out_;
  bool chunked_;
  size_t left_;
  size_t count_ = 0;
};

// Returns false when the peer went away during the reply.
bool ServePage(int fd, const Target &t, int dripMs, size_t size, int status = 200,
               const Framing &framing = Framing()) {
  time_t now = time(nullptr);
  struct tm today;
  localtime_r(&now, &today);
  int source = SourceOf(t);
  pagesrv::Day days[10];
  pagesrv::MakeDays(source, today, opt.seed, opt.charset, days);
  pagesrv::Page page = pagesrv::MakePage(source, days, size);
  const char *charset = source == 2 ? (opt.charset == pagesrv::Charset::Cp866 ? "cp866"
                                                                              : "windows-1251")
                                    : "iso-8859-1";
  char length[64];
  if (framing.chunked)
    snprintf(length, sizeof(length), "Transfer-Encoding: chunked");
  else
    snprintf(length, sizeof(length), "Content-Length: %zu", page.Size());
  char header[320];
  snprintf(header, sizeof(header),
           "HTTP/1.%d %d %s\r\nServer: pagesrv\r\nContent-Type: text/html; charset=%s\r\n"
           "%s\r\nConnection: %s\r\n\r\n",
           framing.keepAlive ? 1 : 0, status, Reason(status), charset, length,
           framing.keepAlive ? "keep-alive" : "close");
  Sender out(fd, dripMs);
  if (!out.Put(header, strlen(header))) return false;
  BodySender body(out, framing.chunked, framing.half ? page.Size() / 2 : page.Size());
  if (!body.Put(page.head)) return false;
  std::string chunk;
  for (size_t off = 0; off < page.padding;) {
    size_t n = page.padding - off < 65536 ? page.padding - off : 65536;
    chunk.resize(n);
    pagesrv::Filler(off, n, &chunk[0]);
    if (!body.Put(chunk)) return false;
    off += n;
  }
  return body.Put(page.tail) && (framing.half || body.End());
}

// A reply with no end: a header without a length, the page's start, then filler until the
// peer goes away.
void ServeEndless(int fd, const Target &t) {
  time_t now = time(nullptr);
  struct tm today;
  localtime_r(&now, &today);
  pagesrv::Day days[10];
  pagesrv::MakeDays(SourceOf(t), today, opt.seed, opt.charset, days);
  pagesrv::Page page = pagesrv::MakePage(SourceOf(t), days, 0);
  static const char header[] =
      "HTTP/1.0 200 OK\r\nServer: pagesrv\r\nContent-Type: text/html\r\n\r\n";
  if (!SendAll(fd, header, strlen(header)) || !SendAll(fd, page.head.data(), page.head.size()))
    return;
  std::string chunk(65536, ' ');
  for (size_t off = 0;; off += chunk.size()) {
    pagesrv::Filler(off, chunk.size(), &chunk[0]);
    if (!SendAll(fd, chunk.data(), chunk.size())) return;
  }
}

// A 302 to wherever the query's "to=" says.
void ServeRedirect(int fd, const Target &t) {
  std::string to = pagesrv::QueryParam(t.query, "to");
  std::string header = "HTTP/1.0 302 Found\r\nServer: pagesrv\r\nLocation: " + to +
                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  SendAll(fd, header.data(), header.size());
}

void ServeStatus(int fd, int status) {
  char body[512];
  snprintf(body, sizeof(body),
           "<html>\n<head><title>%d %s</title></head>\n<body>\n<h1>%s</h1>\n"
           "<p>The requested page could not be delivered.</p>\n</body>\n</html>\n",
           status, Reason(status), Reason(status));
  char header[256];
  snprintf(header, sizeof(header),
           "HTTP/1.0 %d %s\r\nServer: pagesrv\r\nContent-Type: text/html\r\n"
           "Content-Length: %zu\r\nConnection: close\r\n\r\n",
           status, Reason(status), strlen(body));
  SendAll(fd, header, strlen(header)) && SendAll(fd, body, strlen(body));
}

void ServeGarbage(int fd) {
  uint32_t s = 0x9E3779B9u ^ opt.seed;
  char buf[4096];
  for (int block = 0; block < 64; ++block) {
    for (char &c : buf) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      c = (char)(s >> 24);
    }
    if (!SendAll(fd, buf, sizeof(buf))) return;
  }
}

// Holds the connection open until the peer goes away.
void Hang(int fd) {
  char buf[1024];
  for (;;) {
    ssize_t n = recv(fd, buf, sizeof(buf), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
  }
}

// A live service's reply, when the request is for one, its body padded with blanks to the
// query's "size=N"; the connection is held open after it, as the services' front ends do.
bool ServeService(int fd, const Target &t) {
  time_t now = time(nullptr);
  struct tm today;
  localtime_r(&now, &today);
  pagesrv::ServiceAnswer answer;
  if (!pagesrv::ServiceReply({t.host, t.path, t.query}, today, opt.seed, &answer)) return false;
  size_t size = (size_t)QueryNumber(t.query, "size", 0);
  size_t padding = size > answer.body.size() ? size - answer.body.size() : 0;
  char header[512];
  snprintf(header, sizeof(header),
           "HTTP/1.1 %s\r\nServer: pagesrv\r\nContent-Type: %s\r\nContent-Length: %zu\r\n"
           "Connection: keep-alive\r\n\r\n",
           answer.status.c_str(), answer.type.c_str(), answer.body.size() + padding);
  static const char interim[] = "HTTP/1.1 100 Continue\r\n\r\n";
  bool sent = (!QueryNumber(t.query, "interim", 0) || SendAll(fd, interim, strlen(interim))) &&
              SendAll(fd, header, strlen(header)) &&
              SendAll(fd, answer.body.data(), answer.body.size());
  std::string blanks(65536, ' ');
  for (size_t left = padding; sent && left > 0; left -= std::min(left, blanks.size()))
    sent = SendAll(fd, blanks.data(), std::min(left, blanks.size()));
  if (sent) Hang(fd);
  close(fd);
  return true;
}

// One connection: from the client, or from inside a tunnel to `tunnelHost`.
void Serve(int fd, const std::string &tunnelHost) {
  std::string mode = opt.mode;
  if (mode == "reset") {
    struct linger l = {1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
    close(fd);
    return;
  }
  std::string req = ReadRequest(fd);
  std::string connectHost;
  if (tunnelHost.empty() && pagesrv::IsConnect(req, &connectHost)) {
    pagesrv::ServeTunnel(fd, connectHost, Serve);
    return;
  }
  Target t = ParseTarget(req, tunnelHost);
  if ((mode.empty() || mode == "normal") && ServeService(fd, t)) return;
  if (mode.empty() || mode == "normal") {
    if (PathHas(t.path, "reset")) mode = "reset";
    else if (PathHas(t.path, "close")) mode = "close";
    else if (PathHas(t.path, "hang")) mode = "hang";
    else if (PathHas(t.path, "keepalive")) mode = "keepalive";
    else if (PathHas(t.path, "chunked")) mode = "chunked";
    else if (PathHas(t.path, "short")) mode = "short";
    else if (PathHas(t.path, "stall")) mode = "stall";
    else if (PathHas(t.path, "drip")) mode = "drip";
    else if (PathHas(t.path, "garbage")) mode = "garbage";
    else if (PathHas(t.path, "huge")) mode = "huge";
    else if (PathHas(t.path, "endless")) mode = "endless";
    else if (PathHas(t.path, "redirect")) mode = "redirect";
    else if (t.path.rfind("/status/", 0) == 0) mode = "status:" + t.path.substr(8);
  }
  int dripMs = (int)QueryNumber(t.query, "drip", mode == "drip" ? opt.dripMs : 0);
  size_t size = (size_t)QueryNumber(t.query, "size", (long)opt.size);
  if (mode == "reset") {
    // No FIN first: the close itself resets the connection.
    struct linger l = {1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
    close(fd);
    return;
  } else if (mode == "close") {
  } else if (mode == "hang") {
    Hang(fd);
  } else if (mode == "keepalive" || mode == "chunked") {
    Framing f;
    f.keepAlive = true;
    f.chunked = mode == "chunked";
    if (ServePage(fd, t, dripMs, size, 200, f)) Hang(fd);
  } else if (mode == "short" || mode == "stall") {
    Framing f;
    f.half = true;
    if (ServePage(fd, t, dripMs, size, 200, f) && mode == "stall") Hang(fd);
  } else if (mode == "garbage") {
    ServeGarbage(fd);
  } else if (mode == "huge") {
    ServePage(fd, t, dripMs, 50u * 1024 * 1024);
  } else if (mode == "endless") {
    ServeEndless(fd, t);
  } else if (mode == "redirect") {
    ServeRedirect(fd, t);
  } else if (mode.rfind("status:", 0) == 0) {
    int status = atoi(mode.c_str() + 7);
    if (PathHas(t.path, "source0") || PathHas(t.path, "source1") || PathHas(t.path, "source2"))
      ServePage(fd, t, dripMs, size, status);
    else
      ServeStatus(fd, status);
  } else {
    ServePage(fd, t, dripMs, size);
  }
  shutdown(fd, SHUT_WR);
  close(fd);
}

} // namespace

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (a == "--port") opt.port = atoi(value().c_str());
    else if (a == "--port-file") opt.portFile = value();
    else if (a == "--bind") opt.bind = value();
    else if (a == "--log") opt.log = value();
    else if (a == "--mode") opt.mode = value();
    else if (a == "--source") opt.source = atoi(value().c_str());
    else if (a == "--size") opt.size = strtoul(value().c_str(), nullptr, 10);
    else if (a == "--drip-ms") opt.dripMs = atoi(value().c_str());
    else if (a == "--seed") opt.seed = (uint32_t)strtoul(value().c_str(), nullptr, 10);
    else if (a == "--charset") {
      std::string c = value();
      if (c == "cp1251") opt.charset = pagesrv::Charset::Cp1251;
      else if (c == "cp866") opt.charset = pagesrv::Charset::Cp866;
      else Usage();
    } else if (a == "--tls-cert") opt.tlsCert = value();
    else if (a == "--tls-key") opt.tlsKey = value();
    else Usage();
  }
  if (opt.port < 0 || opt.port > 65535 || opt.source < 0 || opt.source > 2) Usage();
  if (opt.tlsCert.empty() != opt.tlsKey.empty()) Usage();
  std::string tlsError;
  if (!opt.tlsCert.empty() &&
      !pagesrv::LoadTunnelCertificate(opt.tlsCert, opt.tlsKey, &tlsError)) {
    fprintf(stderr, "pagesrv: cannot use %s with %s: %s\n", opt.tlsCert.c_str(),
            opt.tlsKey.c_str(), tlsError.c_str());
    return 1;
  }
  signal(SIGPIPE, SIG_IGN);
  // The time zone is read once, here: the connection threads then only convert times.
  tzset();

  int ls = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (ls < 0) {
    perror("pagesrv: socket");
    return 1;
  }
  int one = 1;
  setsockopt(ls, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  struct sockaddr_in sa;
  memset(&sa, 0, sizeof(sa));
  sa.sin_family = AF_INET;
  sa.sin_port = htons((uint16_t)opt.port);
  if (inet_pton(AF_INET, opt.bind.c_str(), &sa.sin_addr) != 1) {
    fprintf(stderr, "pagesrv: bad address %s\n", opt.bind.c_str());
    return 2;
  }
  if (bind(ls, (struct sockaddr *)&sa, sizeof(sa)) < 0 || listen(ls, 64) < 0) {
    fprintf(stderr, "pagesrv: cannot listen on %s:%d: %s\n", opt.bind.c_str(), opt.port,
            strerror(errno));
    return 1;
  }
  socklen_t len = sizeof(sa);
  getsockname(ls, (struct sockaddr *)&sa, &len);
  int port = ntohs(sa.sin_port);
  if (!opt.portFile.empty()) {
    std::string tmp = opt.portFile + ".tmp";
    if (FILE *f = fopen(tmp.c_str(), "w")) {
      fprintf(f, "%d\n", port);
      fclose(f);
      rename(tmp.c_str(), opt.portFile.c_str());
    }
  }
  printf("PORT %d\n", port);
  fflush(stdout);

  for (;;) {
    int fd = accept4(ls, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) {
        if (errno == EMFILE || errno == ENFILE) SleepMs(10);
        continue;
      }
      perror("pagesrv: accept");
      return 1;
    }
    std::thread(Serve, fd, std::string()).detach();
  }
}
