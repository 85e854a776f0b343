// Inside the platform: a fixed clock for tests.
#pragma once
#include "os2.h"

namespace dos {
// From now on DosGetDateTime reports *fixed; null goes back to the host clock.
void SetFixedDateTime(const DATETIME *fixed);
// The fixed clock's time in UTC milliseconds since 1970; false while the host clock runs.
bool FixedUtcMs(int64_t *ms);
// Called after each SetFixedDateTime, on the caller's thread: to the program, setting the
// clock is a jump of the clock, as when the host clock is set.
void SetClockJumpHandler(void (*handler)());
}
