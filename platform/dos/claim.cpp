// One running process per file: an advisory lock on a lock file beside it, and a local
// socket on which the holder hears "come forward" from a later start.
//
// The lock is flock(2) on the lock file, which the kernel drops when the process ends in any
// way. The socket lives in Linux's abstract namespace, so it too vanishes with its process
// and leaves no file behind; its name is made from the lock file's device and inode, so every
// path that leads to the same file meets the same holder, whoever asks. Both ends check that
// the other runs as the same user: anyone may connect to an abstract socket or bind a free
// name. The lock file may be read by all, so that another user who shares a portable folder
// can take the lock too, find it held, and be told so rather than run beside its holder.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "dos/paths.h"
#include "os2.h"

namespace {

const char request[] = "forward\n";
const char answer[] = "ok\n";
// How long the holder waits for a request's bytes once a peer has connected.
const int requestWaitMs = 2000;

std::mutex claimMutex;
int lockFd = -1;
int listenFd = -1;
bool serving = false;
HWND notifyWindow = NULLHANDLE;
ULONG notifyMsg = 0;

APIRET FromErrno(int e) {
  switch (e) {
  case ENOENT:
  case ENOTDIR: return ERROR_PATH_NOT_FOUND;
  case EACCES:
  case EPERM:
  case EROFS: return ERROR_ACCESS_DENIED;
  case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
  case EMFILE:
  case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
  case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
  default: return ERROR_OPEN_FAILED;
  }
}

std::string LockName(PCSZ file) { return dos::HostPath(file) + ".lock"; }

// The abstract socket's address for the lock file st: a leading NUL, then the name.
socklen_t SocketAddress(const struct stat &st, sockaddr_un *addr) {
  memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  int n = snprintf(addr->sun_path + 1, sizeof(addr->sun_path) - 1, "os2-claim/%llx/%llx",
                   (unsigned long long)st.st_dev, (unsigned long long)st.st_ino);
  return (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + n);
}

// The peer of a connected local socket runs as this process's user.
bool SameUser(int fd) {
  struct ucred cred;
  socklen_t len = sizeof(cred);
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

long long NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// Reads exactly `size` bytes within `ms`; false on a timeout, an error or an early end.
bool ReadWithin(int fd, char *buffer, size_t size, int ms, bool *timedOut) {
  long long deadline = NowMs() + ms;
  size_t got = 0;
  *timedOut = false;
  while (got < size) {
    long long left = deadline - NowMs();
    if (left <= 0) {
      *timedOut = true;
      return false;
    }
    struct pollfd p = {fd, POLLIN, 0};
    int r = poll(&p, 1, (int)left);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) continue;
    ssize_t n = recv(fd, buffer + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += (size_t)n;
  }
  return true;
}

// One request: from the same user, the request's bytes in time, then the window is told and
// the asker hears that it was.
void AnswerOne(int fd) {
  char buffer[sizeof(request) - 1];
  bool timedOut;
  if (SameUser(fd) && ReadWithin(fd, buffer, sizeof(buffer), requestWaitMs, &timedOut) &&
      memcmp(buffer, request, sizeof(buffer)) == 0 &&
      WinPostMsg(notifyWindow, notifyMsg, 0, 0))
    send(fd, answer, sizeof(answer) - 1, MSG_NOSIGNAL);
  close(fd);
}

void *ServeRequests(void *) {
  for (;;) {
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE ||
          errno == ENOBUFS || errno == ENOMEM) {
        if (errno != EINTR && errno != ECONNABORTED) usleep(100 * 1000);
        continue;
      }
      return nullptr;
    }
    AnswerOne(fd);
  }
}

// The holder's socket, bound as soon as the claim is made so that a request sent while the
// holder is still starting waits in the queue rather than being refused. A name someone else
// has taken only means that no request reaches this holder.
void Listen(const struct stat &st) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_un addr;
  socklen_t len = SocketAddress(st, &addr);
  if (bind(fd, (sockaddr *)&addr, len) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return;
  }
  listenFd = fd;
}

} // namespace

extern "C" APIRET APIENTRY DosClaimFile(PCSZ pszFile) {
  if (!pszFile || !*pszFile) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> hold(claimMutex);
  if (lockFd >= 0) return NO_ERROR;
  std::string name = LockName(pszFile);
  int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    // A lock file already there needs no write access: flock locks a file open for reading.
    fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return ERROR_ACCESS_DENIED;
  }
  if (fd < 0) return FromErrno(errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return ERROR_ACCESS_DENIED;
  }
  int r;
  do r = flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    int e = errno;
    close(fd);
    return e == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : FromErrno(e);
  }
  lockFd = fd;
  Listen(st);
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosAskClaimHolder(PCSZ pszFile, ULONG msTimeout) {
  if (!pszFile || !*pszFile) return ERROR_INVALID_PARAMETER;
  struct stat st;
  if (stat(LockName(pszFile).c_str(), &st) != 0) return ERROR_FILE_NOT_FOUND;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return FromErrno(errno);
  sockaddr_un addr;
  socklen_t len = SocketAddress(st, &addr);
  int r;
  do r = connect(fd, (sockaddr *)&addr, len);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    int e = errno;
    close(fd);
    // A full queue means a holder that is there but does not answer yet.
    return e == EAGAIN ? ERROR_TIMEOUT : ERROR_FILE_NOT_FOUND;
  }
  if (!SameUser(fd)) {
    close(fd);
    return ERROR_ACCESS_DENIED;
  }
  APIRET rc = NO_ERROR;
  if (send(fd, request, sizeof(request) - 1, MSG_NOSIGNAL) != (ssize_t)(sizeof(request) - 1)) {
    rc = ERROR_BROKEN_PIPE;
  } else {
    char buffer[sizeof(answer) - 1];
    bool timedOut;
    int ms = msTimeout > 0x7FFFFFFF ? 0x7FFFFFFF : (int)msTimeout;
    if (!ReadWithin(fd, buffer, sizeof(buffer), ms, &timedOut))
      rc = timedOut ? ERROR_TIMEOUT : ERROR_BROKEN_PIPE;
    else if (memcmp(buffer, answer, sizeof(buffer)) != 0)
      rc = ERROR_BROKEN_PIPE;
  }
  close(fd);
  return rc;
}

extern "C" APIRET APIENTRY DosServeClaimRequests(HWND hwnd, ULONG msg) {
  std::lock_guard<std::mutex> hold(claimMutex);
  if (lockFd < 0) return ERROR_INVALID_FUNCTION;
  if (serving) return NO_ERROR;
  // Without a socket of its own the holder simply hears nothing.
  if (listenFd < 0) return NO_ERROR;
  notifyWindow = hwnd;
  notifyMsg = msg;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  int r = pthread_create(&thread, &attr, ServeRequests, nullptr);
  pthread_attr_destroy(&attr);
  if (r != 0) return ERROR_MAX_THRD_REACHED;
  serving = true;
  return NO_ERROR;
}
