// Test seams: the few switches by which the tests stand in for what a real session decides
// (where the pointer is, which executable runs) or make a platform call fail on purpose. The
// program itself never sets them; the platform's own code reads them, and the test interface
// (platform/testing) and tests set them. A new seam of this kind (a clock, a timer that runs
// faster) belongs here too, so that one header shows every way tests reach in.
#pragma once
#include "os2.h"

// ---- fault injection (pm/inject.cpp) -----------------------------------------------------
namespace pm {
// True once for a call the tests asked to fail; *code gets the code they chose.
// Names: "WinInitialize", "WinCreateMsgQueue", "WinLoadDlg", "WinLoadDlg:256",
// "WinLoadPointer", "WinLoadPointer:250", "WinLoadString:33", "DosGetResource:270",
// "DosCreateThread", "CM_ALLOCRECORD", "DosQueryCtryInfo", ...
bool InjectedFailure(const char *call, ULONG *code = nullptr);
// The same for one id of the call: "call:id" first, then the call for any id.
bool InjectedFailure(const char *call, ULONG id, ULONG *code);
void InjectFailure(const char *call, ULONG code);
void ClearInjectedFailures();
} // namespace pm

// ---- the pointer position (pm/frames.cpp) -------------------------------------------------
namespace pm {
// While active, WinQueryPointerPos reports (x, y), in desktop coordinates (origin lower
// left), wherever the real pointer is.
void SetPointerOverride(bool active, LONG x, LONG y);
} // namespace pm

// ---- the executable's name (dos/paths.cpp) -----------------------------------------------
namespace dos {
// Tests run the program's code in their own executable; this makes the platform take `path`
// (a host path) for the executable's name, for the name it reports and for where it finds
// the modules and the settings folder (null or "" goes back to the real one).
void SetExecutableName(const char *path);
} // namespace dos

// ---- the clock (dos/datetime.cpp) ----------------------------------------------------------
namespace dos {
// From now on DosGetDateTime reports *fixed; null goes back to the host clock. Each call is a
// jump of the clock to the program: every alarm (pm/timer.cpp) looks at the clock again.
void SetFixedDateTime(const DATETIME *fixed);
// The fixed clock's time in UTC milliseconds since 1970; false while the host clock runs.
bool FixedUtcMs(int64_t *ms);
// Called after each SetFixedDateTime, on the caller's thread; the alarms hook in here.
void SetClockJumpHandler(void (*handler)());
} // namespace dos
