// Threads: host threads under small thread ids, and a stop request in place of killing.
//
// Nothing here ever kills a thread. DosRequestThreadStop marks the thread and makes its wake
// descriptor readable; the socket modules wait on that descriptor beside their socket, so a
// thread blocked in connect, send or recv comes back at once, and the thread then winds down
// by its own code. The main thread is thread 1; others get the lowest free id from 2 on.
// A thread may also bound its own waits (DosSetThreadWaitLimits); the socket modules ask for
// what is left of them before each wait.
#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

#include "dos/host.h"
#include "dos/modinit.h"
#include "os2.h"
#include "testseam.h"

namespace {

struct ThreadRec {
  TID tid = 0;
  PFNTHREAD pfn = nullptr;
  ULONG param = 0;
  int wakeFd = -1;
  std::atomic<bool> stop{false};
};

// Never destroyed: a worker may still be winding down while the process exits.
std::mutex &TableMutex() {
  static auto *m = new std::mutex;
  return *m;
}
std::condition_variable &Ended() {
  static auto *cv = new std::condition_variable;
  return *cv;
}
std::map<TID, ThreadRec *> &Table() {
  static auto *t = new std::map<TID, ThreadRec *>;
  return *t;
}
TID lastEnded = 0;

thread_local ThreadRec *current = nullptr;

// The calling thread's bounds on its waits (DosSetThreadWaitLimits), in milliseconds of the
// monotonic clock; -1 where there is none.
thread_local long waitEachMs = -1;
thread_local long long waitDeadlineMs = -1;


const TID kMaxThreads = 4095;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARSEL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARSEL_SANITIZED 1
#endif
#endif

// The original system's threads ran its own code only. Here a thread also runs the host's
// C library (resolver, stdio, iconv), which needs more than 64 KB, and more again under the
// sanitizers; a smaller request is raised to this floor.
size_t StackFloor() {
#ifdef TARSEL_SANITIZED
  size_t floor = 4u << 20;
#else
  size_t floor = 512u << 10;
#endif
  return floor < (size_t)PTHREAD_STACK_MIN ? (size_t)PTHREAD_STACK_MIN : floor;
}

void *ThreadMain(void *arg) {
  ThreadRec *rec = static_cast<ThreadRec *>(arg);
  current = rec;
  rec->pfn(rec->param);
  current = nullptr;
  {
    std::lock_guard<std::mutex> lock(TableMutex());
    Table().erase(rec->tid);
    lastEnded = rec->tid;
    if (rec->wakeFd >= 0) close(rec->wakeFd);
  }
  Ended().notify_all();
  delete rec;
  return nullptr;
}

} // namespace

extern "C" APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG flag,
                                           ULONG cbStack) {
  if (!ptid || !pfn) return ERROR_INVALID_PARAMETER;
  ULONG code = 0;
  if (pm::InjectedFailure("DosCreateThread", &code))
    return code ? code : (APIRET)ERROR_MAX_THRD_REACHED;
  // A suspended start needs a resume call, which the program never makes.
  if (flag & ~(ULONG)STACK_COMMITTED) return ERROR_INVALID_PARAMETER;
  if (cbStack == 0) return ERROR_INVALID_PARAMETER;

  long page = sysconf(_SC_PAGESIZE);
  size_t stack = ((size_t)cbStack + page - 1) / page * page;
  if (stack < StackFloor()) stack = StackFloor();

  ThreadRec *rec = new ThreadRec;
  rec->pfn = pfn;
  rec->param = param;
  rec->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (rec->wakeFd < 0) {
    delete rec;
    return ERROR_NOT_ENOUGH_MEMORY;
  }

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, stack);

  std::unique_lock<std::mutex> lock(TableMutex());
  TID tid = 2;
  while (tid <= kMaxThreads && Table().count(tid)) ++tid;
  if (tid > kMaxThreads) {
    lock.unlock();
    pthread_attr_destroy(&attr);
    close(rec->wakeFd);
    delete rec;
    return ERROR_MAX_THRD_REACHED;
  }
  rec->tid = tid;
  Table()[tid] = rec;
  // The thread removes its own record when it ends; holding the lock across the start keeps
  // it from doing so before the record is complete.
  pthread_t thread;
  int err = pthread_create(&thread, &attr, ThreadMain, rec);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    Table().erase(tid);
    lock.unlock();
    close(rec->wakeFd);
    delete rec;
    return err == EAGAIN ? ERROR_MAX_THRD_REACHED : ERROR_NOT_ENOUGH_MEMORY;
  }
  *ptid = tid;
  return NO_ERROR;
}

// *ptid 0 waits for any thread and reports which one ended. A thread that has already ended
// is no longer known: ERROR_INVALID_THREADID, as for an id never given out.
extern "C" APIRET APIENTRY DosWaitThread(PTID ptid, ULONG option) {
  if (!ptid || (option != DCWW_WAIT && option != DCWW_NOWAIT)) return ERROR_INVALID_PARAMETER;
  std::unique_lock<std::mutex> lock(TableMutex());
  TID tid = *ptid;
  if (tid == 0) {
    if (Table().empty()) return ERROR_INVALID_THREADID;
    if (current && Table().size() == 1) return ERROR_INVALID_THREADID; // only itself
    if (option == DCWW_NOWAIT) return ERROR_THREAD_NOT_TERMINATED;
    size_t before = Table().size();
    Ended().wait(lock, [&] { return Table().size() < before; });
    *ptid = lastEnded;
    return NO_ERROR;
  }
  if (current && current->tid == tid) return ERROR_INVALID_THREADID;
  if (!Table().count(tid)) return ERROR_INVALID_THREADID;
  if (option == DCWW_NOWAIT) return ERROR_THREAD_NOT_TERMINATED;
  Ended().wait(lock, [&] { return !Table().count(tid); });
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosRequestThreadStop(TID tid) {
  std::lock_guard<std::mutex> lock(TableMutex());
  auto it = Table().find(tid);
  if (it == Table().end()) return ERROR_INVALID_THREADID;
  ThreadRec *rec = it->second;
  rec->stop.store(true);
  uint64_t one = 1;
  ssize_t n = write(rec->wakeFd, &one, sizeof(one));
  (void)n;
  return NO_ERROR;
}

extern "C" BOOL APIENTRY DosThreadStopRequested(void) {
  return current && current->stop.load() ? TRUE : FALSE;
}

extern "C" APIRET APIENTRY DosSleep(ULONG msec) {
  if (msec == 0) {
    sched_yield();
    return NO_ERROR;
  }
  // A thread asked to stop is not held up by its own pauses either.
  if (current) {
    struct pollfd p = {current->wakeFd, POLLIN, 0};
    long long end = dos::NowMs() + (long long)msec;
    long long left = (long long)msec;
    while (left > 0 && !current->stop.load()) {
      int r = poll(&p, 1, left > INT_MAX ? INT_MAX : (int)left);
      if (r != 0 && !(r < 0 && errno == EINTR)) break;
      left = end - dos::NowMs();
    }
    return NO_ERROR;
  }
  struct timespec ts = {(time_t)(msec / 1000), (long)(msec % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosSetThreadWaitLimits(ULONG msEach, ULONG msTotal) {
  if (msEach == 0 || msTotal == 0) return ERROR_INVALID_PARAMETER;
  waitEachMs = msEach == SEM_INDEFINITE_WAIT ? -1 : (long)(msEach > INT_MAX ? INT_MAX : msEach);
  waitDeadlineMs = msTotal == SEM_INDEFINITE_WAIT ? -1 : dos::NowMs() + (long long)msTotal;
  return NO_ERROR;
}

namespace dos {
int CurrentThreadStopRequested() { return DosThreadStopRequested(); }
int CurrentThreadWakeFd() { return current ? current->wakeFd : -1; }

int CurrentThreadWaitLimitMs() {
  long long limit = waitEachMs;
  if (waitDeadlineMs >= 0) {
    long long left = waitDeadlineMs - dos::NowMs();
    if (left < 0) left = 0;
    if (limit < 0 || left < limit) limit = left;
  }
  return (int)limit;
}
} // namespace dos
