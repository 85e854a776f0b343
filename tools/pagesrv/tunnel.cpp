// The tunnel: OpenSSL as a TLS server on the client's socket, and a socket pair between it and
// the usual request handling, which then needs to know nothing of TLS. Every way the server
// misbehaves on request works inside the tunnel as it does in the clear, except that a reset
// arrives as the end of TLS.
#include "tunnel.h"

#include <errno.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace pagesrv {

namespace {

SSL_CTX *context; // set once, before the first connection is taken

bool SendAll(int fd, const char *data, size_t n) {
  while (n > 0) {
    ssize_t w = send(fd, data, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += (size_t)w;
    n -= (size_t)w;
  }
  return true;
}

bool SendText(int fd, const char *text) { return SendAll(fd, text, strlen(text)); }

// Moves bytes both ways until the inner side has closed, or the client has gone and the
// inner side has closed too. A client's end (close_notify, or a bare close) becomes the end
// of the inner socket's input, so that a handler holding a kept-alive connection lets go.
void Pump(SSL *ssl, int client, int inner) {
  bool clientOpen = true;
  char buf[16384];
  for (;;) {
    struct pollfd p[2] = {{clientOpen ? client : -1, POLLIN, 0}, {inner, POLLIN, 0}};
    // Bytes the library has decrypted already are not seen by poll.
    bool pending = clientOpen && SSL_pending(ssl) > 0;
    if (!pending && poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (clientOpen && (pending || p[0].revents)) {
      int n = SSL_read(ssl, buf, (int)sizeof(buf));
      if (n > 0) {
        if (!SendAll(inner, buf, (size_t)n)) return;
      } else {
        int e = SSL_get_error(ssl, n);
        if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) {
          clientOpen = false;
          shutdown(inner, SHUT_WR);
        }
      }
    }
    if (p[1].revents) {
      ssize_t n = recv(inner, buf, sizeof(buf), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return; // the handler has closed: the reply is complete
      if (!clientOpen || SSL_write(ssl, buf, (int)n) <= 0) return;
    }
  }
}

} // namespace

bool LoadTunnelCertificate(const std::string &certFile, const std::string &keyFile,
                           std::string *error) {
  SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
  bool ok = ctx && SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) == 1 &&
            SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) == 1 &&
            SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
            SSL_CTX_check_private_key(ctx) == 1;
  if (!ok) {
    unsigned long e = ERR_peek_last_error();
    const char *reason = e ? ERR_reason_error_string(e) : nullptr;
    *error = reason ? reason : "the TLS library could not be set up";
    ERR_clear_error();
    SSL_CTX_free(ctx);
    return false;
  }
  context = ctx;
  return true;
}

bool IsConnect(const std::string &request, std::string *host) {
  if (strncasecmp(request.c_str(), "CONNECT ", 8) != 0) return false;
  size_t start = 8;
  size_t end = request.find_first_of(" \r\n", start);
  std::string target = request.substr(start, end == std::string::npos ? end : end - start);
  size_t colon = target.rfind(':');
  *host = target.substr(0, colon);
  for (char &c : *host) c = (char)tolower((unsigned char)c);
  return true;
}

void ServeTunnel(int fd, const std::string &host, void (*serve)(int fd, const std::string &host)) {
  if (!context) {
    SendText(fd,
             "HTTP/1.1 501 Not Implemented\r\nServer: pagesrv\r\nContent-Length: 0\r\n"
             "Connection: close\r\n\r\n");
    close(fd);
    return;
  }
  // Each piece the handler writes becomes a TLS record of its own at once: the client would
  // otherwise hold its acknowledgement of the first while the kernel holds back the next.
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  SSL *ssl = nullptr;
  int pair[2] = {-1, -1};
  if (SendText(fd, "HTTP/1.1 200 Connection established\r\n\r\n") &&
      (ssl = SSL_new(context)) != nullptr && SSL_set_fd(ssl, fd) == 1 && SSL_accept(ssl) == 1 &&
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0) {
    // The handler owns its end and closes it when its reply is done.
    std::thread(serve, pair[1], host).detach();
    Pump(ssl, fd, pair[0]);
    SSL_shutdown(ssl);
    close(pair[0]);
  }
  ERR_clear_error();
  SSL_free(ssl);
  close(fd);
}

} // namespace pagesrv
