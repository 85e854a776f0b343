// What both socket modules share: the platform's per-thread stop state and export markings.
#pragma once
#include <atomic>

#include "dos/modinit.h"

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace tcpipmod {

inline std::atomic<int (*)(void)> stopRequestedHook{nullptr};
inline std::atomic<int (*)(void)> wakeFdHook{nullptr};

// Loaded without a platform (a host that never calls the init export), a module simply
// blocks as plain sockets do.
inline void TakeHooks(const PlatformModuleHooks *hooks) {
  if (!hooks || hooks->version < 1) return;
  stopRequestedHook.store(hooks->stopRequested);
  wakeFdHook.store(hooks->wakeFd);
}

inline bool StopRequested() {
  auto f = stopRequestedHook.load();
  return f && f() != 0;
}

inline int WakeFd() {
  auto f = wakeFdHook.load();
  return f ? f() : -1;
}

} // namespace tcpipmod
