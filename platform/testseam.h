// Test seams: the few switches by which the tests stand in for what a real session decides
// (where the pointer is, which executable runs, what the clock says) or make a platform call
// fail on purpose. They exist only in test builds, which compile the platform's files that
// include this header a second time with TARSEL_TEST_SEAMS defined (the top CMakeLists.txt,
// tarsel_library_with_seams); the state behind them lives in testseam.cpp, which only that
// build has. In the shipped program each question a call site asks here is an inline answer
// of "no", so the site compiles to nothing, and the switches the tests set do not exist.
// A new seam of this kind belongs here too, so that one header shows every way tests reach in.
#pragma once
#include <string>

#include "os2.h"

#ifdef TARSEL_TEST_SEAMS

// ---- fault injection ---------------------------------------------------------------------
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

// ---- the pointer position ----------------------------------------------------------------
namespace pm {
// While active, WinQueryPointerPos reports (x, y), in desktop coordinates (origin lower
// left), wherever the real pointer is.
void SetPointerOverride(bool active, LONG x, LONG y);
// True, with the position, while the tests pin the pointer.
bool PointerOverride(POINTL *where);
} // namespace pm

// ---- the executable's name ---------------------------------------------------------------
namespace dos {
// Tests run the program's code in their own executable; this makes the platform take `path`
// (a host path) for the executable's name, for the name it reports and for where it finds
// the modules and the settings folder (null or "" goes back to the real one).
void SetExecutableName(const char *path);
// True, with the host path, while the tests stand in an executable's name.
bool ExecutableOverride(std::string *path);
} // namespace dos

// ---- the clock ---------------------------------------------------------------------------
namespace dos {
// From now on DosGetDateTime reports *fixed; null goes back to the host clock. Each call is a
// jump of the clock to the program: every alarm (pm/timer.cpp) looks at the clock again.
void SetFixedDateTime(const DATETIME *fixed);
// True, with the fixed clock's date and time, while the tests hold the clock.
bool FixedDateTime(DATETIME *now);
// The fixed clock's time in UTC milliseconds since 1970; false while the host clock runs.
bool FixedUtcMs(int64_t *ms);
// Called after each SetFixedDateTime, on the caller's thread; the alarms hook in here.
void SetClockJumpHandler(void (*handler)());
} // namespace dos

#else // the shipped program: no seams, every answer is "no"

namespace pm {
inline bool InjectedFailure(const char *, ULONG * = nullptr) { return false; }
inline bool InjectedFailure(const char *, ULONG, ULONG *) { return false; }
inline bool PointerOverride(POINTL *) { return false; }
} // namespace pm

namespace dos {
inline bool ExecutableOverride(std::string *) { return false; }
inline bool FixedDateTime(DATETIME *) { return false; }
inline bool FixedUtcMs(int64_t *) { return false; }
inline void SetClockJumpHandler(void (*)()) {}
} // namespace dos

#endif
