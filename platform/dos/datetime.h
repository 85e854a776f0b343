// Inside the platform: a fixed clock for tests.
#pragma once
#include "os2.h"

namespace dos {
// From now on DosGetDateTime reports *fixed; null goes back to the host clock.
void SetFixedDateTime(const DATETIME *fixed);
}
