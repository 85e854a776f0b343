// Test seams: the few switches by which the tests stand in for what a real session decides
// (where the pointer is, what the user answers, which executable runs, where its modules are,
// what the clock says) or make a platform call fail on purpose. They exist only in test
// builds, which compile the platform's files that include this header a second time with
// TARSEL_TEST_SEAMS defined (the top CMakeLists.txt, tarsel_library_with_seams); the state
// behind them lives in testseam.cpp, which only that build has. In the shipped program each
// question a call site asks here is an inline answer of "no", so the site compiles to
// nothing, and the switches the tests set do not exist.
// A new seam of this kind belongs here too, so that one header shows every way tests reach in.
#pragma once
#ifdef TARSEL_SEAM_FREE_FILE
#error "This file asks a test seam, so it is built twice: run cmake again, which finds it."
#endif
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

// ---- message boxes and popup menus ------------------------------------------------------
namespace pm {
// While set, WinMessageBox hands each box to the hook instead of showing it and returns the
// hook's answer (the tests record the boxes and answer them).
using MessageBoxHook = ULONG (*)(HWND owner, const char *text, const char *caption,
                                 ULONG style);
void SetMessageBoxHook(MessageBoxHook hook);
// True, with the hook's answer, while a hook answers the boxes.
bool HookedMessageBox(HWND owner, const char *text, const char *caption, ULONG style,
                      ULONG *answer);
// While set, WinPopupMenu hands the menu to the hook instead of opening it (the tests pick
// its items).
using PopupHook = void (*)(HWND hwndMenu, HWND hwndOwner, LONG x, LONG y, LONG idItem, ULONG fs);
void SetPopupHook(PopupHook hook);
// True when a hook took the menu.
bool HookedPopup(HWND hwndMenu, HWND hwndOwner, LONG x, LONG y, LONG idItem, ULONG fs);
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

// ---- the module folder -------------------------------------------------------------------
namespace dos {
// Tests run the program's code in their own executable; this points module loading at
// another folder (null or "" goes back to the executable's own folder).
void SetModuleDirectory(const char *dir);
// True, with the folder, while the tests point module loading elsewhere.
bool ModuleDirectoryOverride(std::string *dir);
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
inline bool HookedMessageBox(HWND, const char *, const char *, ULONG, ULONG *) { return false; }
inline bool HookedPopup(HWND, HWND, LONG, LONG, LONG, ULONG) { return false; }
} // namespace pm

namespace dos {
inline bool ExecutableOverride(std::string *) { return false; }
inline bool ModuleDirectoryOverride(std::string *) { return false; }
inline bool FixedDateTime(DATETIME *) { return false; }
inline bool FixedUtcMs(int64_t *) { return false; }
inline void SetClockJumpHandler(void (*)()) {}
} // namespace dos

#endif
