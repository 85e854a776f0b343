// One running process per file: an advisory lock on a lock file beside it, and a local
// socket on which the holder hears "come forward" from a later start.
//
// The lock is flock(2) on the lock file, which the kernel drops when the process ends in any
// way. Only a lock file that is the user's own is trusted: a regular file, not a link, owned
// by the user and readable by the user alone. flock needs nothing but an open descriptor, so
// a lock file that others may read is one that others may hold, and a link or a pipe put in
// its place by someone else would let two copies run on one settings file. A lock file that
// fails these checks is refused with its reason; one of the user's own that others may read
// (as earlier versions made it) is made owner-only.
//
// The socket lives in Linux's abstract namespace, so it vanishes with its process and leaves
// no file behind. Anyone may bind any name there, so the name carries the user's id and a
// random part that the holder writes into its lock file, where only the user can read it:
// nobody else can know the name to take it first. Both ends still check that the other runs
// as the same user.
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "dos/host.h"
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

std::string LockName(PCSZ file) { return dos::HostPath(file) + ".lock"; }

// The random part of the socket's name, as hex digits; the lock file holds it and a newline.
const size_t kTokenLength = 32;

// The abstract socket's address for `token`: a leading NUL, then the name.
socklen_t SocketAddress(const char *token, sockaddr_un *addr) {
  memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  int n = snprintf(addr->sun_path + 1, sizeof(addr->sun_path) - 1, "os2-claim/%u/%.*s",
                   (unsigned)geteuid(), (int)kTokenLength, token);
  return (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + n);
}

bool NewToken(char *token) {
  unsigned char bytes[kTokenLength / 2];
  size_t got = 0;
  while (got < sizeof(bytes)) {
    ssize_t n = getrandom(bytes + got, sizeof(bytes) - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += (size_t)n;
  }
  static const char hex[] = "0123456789abcdef";
  for (size_t i = 0; i < sizeof(bytes); ++i) {
    token[2 * i] = hex[bytes[i] >> 4];
    token[2 * i + 1] = hex[bytes[i] & 0xF];
  }
  return true;
}

// The reason not to trust the lock file open on fd, or NO_ERROR.
APIRET Untrusted(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return dos::FromErrno(errno);
  if (!S_ISREG(st.st_mode)) return ERROR_NOT_REGULAR_FILE;
  // A second name for the file would let it be reached, and written, from elsewhere.
  if (st.st_nlink != 1) return ERROR_IS_LINK;
  if (st.st_uid != geteuid()) return ERROR_NOT_FILE_OWNER;
  // Made by an earlier version for all to read: from now on only the user can open it. Where
  // that cannot be done (a read-only medium) the lock still serves the user's own copies.
  if (st.st_mode & 077) fchmod(fd, st.st_mode & 0700);
  return NO_ERROR;
}

// Opens the lock file `name`, made owner-only when it is not there yet, and checks it. It is
// never opened through a link, and never waits, should a pipe stand under its name.
APIRET OpenLock(const std::string &name, int *out, bool *writable) {
  const int noFollow = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = open(name.c_str(), O_RDWR | O_CREAT | noFollow, 0600);
  *writable = fd >= 0;
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    // A lock file already there needs no write access: flock locks a file open for reading.
    fd = open(name.c_str(), O_RDONLY | noFollow);
    // None there and none can be made (a read-only folder): no claim can be made there.
    if (fd < 0 && errno == ENOENT) return ERROR_WRITE_PROTECT;
  }
  if (fd < 0) {
    int e = errno;
    struct stat st;
    if (e == EACCES && lstat(name.c_str(), &st) == 0 && st.st_uid != geteuid())
      return ERROR_NOT_FILE_OWNER;
    if (e == EISDIR) return ERROR_NOT_REGULAR_FILE;
    return dos::FromErrno(e, true);
  }
  APIRET rc = Untrusted(fd);
  if (rc != NO_ERROR) {
    close(fd);
    return rc;
  }
  *out = fd;
  return NO_ERROR;
}

// The peer of a connected local socket runs as this process's user.
bool SameUser(int fd) {
  struct ucred cred;
  socklen_t len = sizeof(cred);
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

// Reads exactly `size` bytes within `ms`; false on a timeout, an error or an early end.
bool ReadWithin(int fd, char *buffer, size_t size, int ms, bool *timedOut) {
  long long deadline = dos::NowMs() + ms;
  size_t got = 0;
  *timedOut = false;
  while (got < size) {
    long long left = deadline - dos::NowMs();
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
// holder is still starting waits in the queue rather than being refused; its name goes into
// the lock file once it is bound. Without a lock file it can write to, the holder has no name
// to give, and simply hears nothing.
void Listen(int lock) {
  char token[kTokenLength + 1];
  if (!NewToken(token)) return;
  token[kTokenLength] = '\n';
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_un addr;
  socklen_t len = SocketAddress(token, &addr);
  if (bind(fd, (sockaddr *)&addr, len) != 0 || listen(fd, 8) != 0 ||
      pwrite(lock, token, sizeof(token), 0) != (ssize_t)sizeof(token) ||
      ftruncate(lock, sizeof(token)) != 0) {
    close(fd);
    return;
  }
  listenFd = fd;
}

// The name of the holder's socket, from the lock file `name`: false when there is none, or the
// lock file is not one this user's copies make.
bool HolderToken(const std::string &name, char *token) {
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  char buffer[kTokenLength + 2];
  ssize_t n = -1;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
    n = pread(fd, buffer, sizeof(buffer), 0);
  close(fd);
  if (n != (ssize_t)kTokenLength + 1 || buffer[kTokenLength] != '\n') return false;
  for (size_t i = 0; i < kTokenLength; ++i)
    if (!isxdigit((unsigned char)buffer[i])) return false;
  memcpy(token, buffer, kTokenLength);
  return true;
}

} // namespace

extern "C" APIRET APIENTRY DosClaimFile(PCSZ pszFile) {
  if (!pszFile || !*pszFile) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> hold(claimMutex);
  if (lockFd >= 0) return NO_ERROR;
  int fd = -1;
  bool writable = false;
  APIRET rc = OpenLock(LockName(pszFile), &fd, &writable);
  if (rc != NO_ERROR) return rc;
  int r;
  do r = flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    int e = errno;
    close(fd);
    return e == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : dos::FromErrno(e);
  }
  lockFd = fd;
  if (writable) Listen(fd);
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosAskClaimHolder(PCSZ pszFile, ULONG msTimeout) {
  if (!pszFile || !*pszFile) return ERROR_INVALID_PARAMETER;
  char token[kTokenLength];
  if (!HolderToken(LockName(pszFile), token)) return ERROR_FILE_NOT_FOUND;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return dos::FromErrno(errno);
  sockaddr_un addr;
  socklen_t len = SocketAddress(token, &addr);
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
