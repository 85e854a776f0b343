// SO32DLL: the socket calls over host sockets.
//
// Sockets are non-blocking underneath. Each call that would block waits in poll() on its
// socket and on the calling thread's wake descriptor, so a thread asked to stop gets -1 with
// EINTR at once instead of sitting in connect, send or recv. A thread that has bounded its
// waits (DosSetThreadWaitLimits) gets -1 with ETIMEDOUT when a wait runs out, and at once
// from any call once its total time is up, even while bytes still arrive. Error codes are
// the host's errno values, kept per thread as the original stack keeps them.
//
// The program receives in 2 KB pieces. Underneath, RECV reads up to 64 KB from the socket at
// a time and hands that out piece by piece, so a large page costs a few system calls rather
// than one (and often a poll as well) per piece.
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>

#include "modcommon.h"

namespace {

thread_local int lastError = 0;

struct ReadAhead {
  char data[65536];
  size_t start = 0, end = 0;
};
std::mutex readAheadMutex;
std::map<int, std::unique_ptr<ReadAhead>> readAheads;

[[maybe_unused]] ReadAhead *ReadAheadOf(int s) {
  std::lock_guard<std::mutex> lock(readAheadMutex);
  auto &slot = readAheads[s];
  if (!slot) slot.reset(new (std::nothrow) ReadAhead);
  return slot.get();
}

void DropReadAhead(int s) {
  std::lock_guard<std::mutex> lock(readAheadMutex);
  readAheads.erase(s);
}

int Fail(int err) {
  lastError = err;
  return -1;
}

// 0 when the socket is ready for `events`; -1 (with lastError set) when the thread was asked
// to stop, its wait ran out (ETIMEDOUT), or poll itself failed.
int WaitFor(int s, short events) {
  tcpipmod::WaitClock clock;
  for (;;) {
    if (tcpipmod::StopRequested()) return Fail(EINTR);
    int wake = tcpipmod::WakeFd();
    struct pollfd p[2] = {{s, events, 0}, {wake, POLLIN, 0}};
    int r = poll(p, wake >= 0 ? 2 : 1, clock.Left());
    if (r < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    if (r == 0) return Fail(ETIMEDOUT);
    if (wake >= 0 && (p[1].revents & POLLIN)) return Fail(EINTR);
    if (p[0].revents & POLLNVAL) return Fail(EBADF);
    return 0;
  }
}

// The program's 16-byte address record: family (host order), port and address (network
// order), 8 bytes of zero. On this host sockaddr_in has the same layout; it is still copied
// field by field so nothing depends on that.
bool ToHost(const void *addr, int len, struct sockaddr_in *out) {
  if (!addr || len != 16) return false;
  const unsigned char *b = static_cast<const unsigned char *>(addr);
  uint16_t family;
  memcpy(&family, b, 2);
  if (family != AF_INET) return false;
  memset(out, 0, sizeof(*out));
  out->sin_family = AF_INET;
  memcpy(&out->sin_port, b + 2, 2);
  memcpy(&out->sin_addr.s_addr, b + 4, 4);
  return true;
}

} // namespace

MODULE_EXPORT void PlatformModuleInit(const PlatformModuleHooks *hooks) {
  tcpipmod::TakeHooks(hooks);
}

#ifndef OMIT_SOCK_INIT
MODULE_EXPORT int SOCK_INIT(void) { return 0; }
#endif

#ifndef OMIT_SOCKET
MODULE_EXPORT int SOCKET(int domain, int type, int protocol) {
  if (domain != AF_INET) return Fail(EAFNOSUPPORT);
  if (type != SOCK_STREAM) return Fail(ESOCKTNOSUPPORT);
  int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
  if (s < 0) return Fail(errno);
  DropReadAhead(s); // left by a descriptor of that number closed some other way
  return s;
}
#endif

#ifndef OMIT_BIND
MODULE_EXPORT int BIND(int s, void *addr, int len) {
  struct sockaddr_in sa;
  if (!ToHost(addr, len, &sa)) return Fail(EINVAL);
  if (bind(s, (struct sockaddr *)&sa, sizeof(sa)) < 0) return Fail(errno);
  return 0;
}
#endif

#ifndef OMIT_CONNECT
MODULE_EXPORT int CONNECT(int s, void *addr, int len) {
  struct sockaddr_in sa;
  if (!ToHost(addr, len, &sa)) return Fail(EINVAL);
  if (tcpipmod::StopRequested()) return Fail(EINTR);
  if (tcpipmod::WaitLimitMs() == 0) return Fail(ETIMEDOUT);
  if (connect(s, (struct sockaddr *)&sa, sizeof(sa)) == 0) return 0;
  if (errno != EINPROGRESS && errno != EINTR) return Fail(errno);
  if (WaitFor(s, POLLOUT) < 0) return -1;
  int err = 0;
  socklen_t errLen = sizeof(err);
  if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &errLen) < 0) return Fail(errno);
  if (err != 0) return Fail(err);
  return 0;
}
#endif

#ifndef OMIT_SEND
// Sends everything, as a blocking send on the original stack does; a peer that has gone
// gives EPIPE, never a signal.
MODULE_EXPORT int SEND(int s, const char *buf, int len, int flags) {
  if (len < 0 || (!buf && len > 0)) return Fail(EINVAL);
  int done = 0;
  while (done < len) {
    if (tcpipmod::StopRequested()) return Fail(EINTR);
    if (tcpipmod::WaitLimitMs() == 0) return Fail(ETIMEDOUT);
    ssize_t n = send(s, buf + done, (size_t)(len - done), flags | MSG_NOSIGNAL);
    if (n > 0) {
      done += (int)n;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (WaitFor(s, POLLOUT) < 0) return -1;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return Fail(n < 0 ? errno : EIO);
    }
  }
  return done;
}
#endif

#ifndef OMIT_RECV
// Flags other than 0 go straight to the socket; the program passes 0.
MODULE_EXPORT int RECV(int s, char *buf, int len, int flags) {
  if (len < 0 || (!buf && len > 0)) return Fail(EINVAL);
  ReadAhead *ahead = flags == 0 && len > 0 ? ReadAheadOf(s) : nullptr;
  for (;;) {
    if (tcpipmod::StopRequested()) return Fail(EINTR);
    if (tcpipmod::WaitLimitMs() == 0) return Fail(ETIMEDOUT);
    if (ahead && ahead->start < ahead->end) {
      size_t n = ahead->end - ahead->start;
      if (n > (size_t)len) n = (size_t)len;
      memcpy(buf, ahead->data + ahead->start, n);
      ahead->start += n;
      return (int)n;
    }
    ssize_t n = ahead ? recv(s, ahead->data, sizeof(ahead->data), 0) : recv(s, buf, (size_t)len, flags);
    if (n > 0 && ahead) {
      ahead->start = 0;
      ahead->end = (size_t)n;
      continue;
    }
    if (n >= 0) return (int)n;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Fail(errno);
    if (WaitFor(s, POLLIN) < 0) return -1;
  }
}
#endif

#ifndef OMIT_SOCLOSE
MODULE_EXPORT int SOCLOSE(int s) {
  DropReadAhead(s);
  if (close(s) < 0) return Fail(errno);
  return 0;
}
#endif

#ifndef OMIT_SOCK_ERRNO
MODULE_EXPORT int SOCK_ERRNO(void) { return lastError; }
#endif
