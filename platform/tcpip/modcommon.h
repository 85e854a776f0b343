// What both socket modules share: the platform's per-thread stop state and bounds on waits,
// and export markings.
#pragma once
#include <time.h>

#include <atomic>

#include "dos/clock.h"
#include "dos/modinit.h"

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace tcpipmod {

inline std::atomic<int (*)(void)> stopRequestedHook{nullptr};
inline std::atomic<int (*)(void)> wakeFdHook{nullptr};
inline std::atomic<int (*)(void)> waitLimitHook{nullptr};

// Loaded without a platform (a host that never calls the init export), a module simply
// blocks as plain sockets do.
inline void TakeHooks(const PlatformModuleHooks *hooks) {
  if (!hooks || hooks->version < 1) return;
  stopRequestedHook.store(hooks->stopRequested);
  wakeFdHook.store(hooks->wakeFd);
  if (hooks->version >= 2) waitLimitHook.store(hooks->waitLimitMs);
}

inline bool StopRequested() {
  auto f = stopRequestedHook.load();
  return f && f() != 0;
}

inline int WakeFd() {
  auto f = wakeFdHook.load();
  return f ? f() : -1;
}

// How long the calling thread's next wait may last, in milliseconds; -1 without a bound.
inline int WaitLimitMs() {
  auto f = waitLimitHook.load();
  return f ? f() : -1;
}

// The end of one wait that starts now, on the monotonic clock, and what is left of it.
struct WaitClock {
  long long endMs; // -1: no end
  WaitClock() {
    int limit = WaitLimitMs();
    endMs = limit < 0 ? -1 : Now() + limit;
  }
  // Milliseconds left for poll(): -1 for no bound, 0 once the wait has run out.
  int Left() const {
    if (endMs < 0) return -1;
    long long left = endMs - Now();
    return left > 0 ? (int)left : 0;
  }
  static long long Now() { return dos::NowMs(); }
};

} // namespace tcpipmod
