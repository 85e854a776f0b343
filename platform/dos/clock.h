// The one monotonic clock of the platform and its modules, for bounds on waits.
#pragma once
#include <time.h>

namespace dos {

// Milliseconds of the host's monotonic clock: never set back with the time of day.
inline long long NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

} // namespace dos
