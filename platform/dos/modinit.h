// What the platform hands to a module it loads, and the thread state behind it.
//
// Modules are shared libraries that do not link the platform; after dlopen, DosLoadModule
// looks for the optional export "PlatformModuleInit" and calls it with these hooks, so a
// module's blocking calls can see that their thread was asked to stop.
#pragma once

extern "C" {

#define PLATFORM_MODULE_HOOKS_VERSION 2

struct PlatformModuleHooks {
  unsigned version;         // PLATFORM_MODULE_HOOKS_VERSION
  // Nonzero when the calling thread has been asked to stop (DosRequestThreadStop).
  int (*stopRequested)(void);
  // A descriptor that becomes readable, and stays readable, once the calling thread has been
  // asked to stop; -1 for threads that cannot be asked (the main thread).
  int (*wakeFd)(void);
  // From version 2: how long the calling thread's next blocking wait may last, in
  // milliseconds (DosSetThreadWaitLimits); 0 once its time is up, -1 for no bound.
  int (*waitLimitMs)(void);
};

typedef void (*PlatformModuleInitFn)(const PlatformModuleHooks *hooks);
}

namespace dos {
int CurrentThreadStopRequested();
int CurrentThreadWakeFd();
int CurrentThreadWaitLimitMs();

// Handles given out by DosLoadModule and not yet freed.
int OpenModuleCount();
} // namespace dos
