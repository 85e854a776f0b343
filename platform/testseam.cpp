// The state behind the test seams (testseam.h), in the test builds of the platform only:
// the calls that are to fail once, the pinned pointer, the hooks that answer message boxes and
// popup menus, the executable's stand-in name, the module folder and the fixed clock.
#include <map>
#include <mutex>
#include <string.h>
#include <string>
#include <time.h>

#include "testseam.h"

// ---- fault injection: tests name a call that is to fail once, with a code of their choosing
namespace pm {
namespace {
std::mutex injectMutex;
std::map<std::string, ULONG> &Pending() {
  static std::map<std::string, ULONG> pending;
  return pending;
}
} // namespace

bool InjectedFailure(const char *call, ULONG *code) {
  std::lock_guard<std::mutex> lock(injectMutex);
  auto &pending = Pending();
  if (pending.empty()) return false;
  auto it = pending.find(call);
  if (it == pending.end()) return false;
  if (code) *code = it->second;
  pending.erase(it);
  return true;
}

bool InjectedFailure(const char *call, ULONG id, ULONG *code) {
  std::string key = std::string(call) + ":" + std::to_string(id);
  return InjectedFailure(key.c_str(), code) || InjectedFailure(call, code);
}

void InjectFailure(const char *call, ULONG code) {
  std::lock_guard<std::mutex> lock(injectMutex);
  Pending()[call] = code;
}

void ClearInjectedFailures() {
  std::lock_guard<std::mutex> lock(injectMutex);
  Pending().clear();
}
} // namespace pm

// ---- the pointer position: set and read on the main thread, as the window calls are ------
namespace pm {
namespace {
bool pointerOverride = false;
POINTL pointerPos = {0, 0};
} // namespace

void SetPointerOverride(bool active, LONG x, LONG y) {
  pointerOverride = active;
  pointerPos = {x, y};
}

bool PointerOverride(POINTL *where) {
  if (!pointerOverride) return false;
  *where = pointerPos;
  return true;
}
} // namespace pm

// ---- message boxes and popup menus: set by the tests before the windows they answer --------
namespace pm {
namespace {
MessageBoxHook messageBoxHook = nullptr;
PopupHook popupHook = nullptr;
} // namespace

void SetMessageBoxHook(MessageBoxHook hook) { messageBoxHook = hook; }

bool HookedMessageBox(HWND owner, const char *text, const char *caption, ULONG style,
                      ULONG *answer) {
  if (!messageBoxHook) return false;
  *answer = messageBoxHook(owner, text, caption, style);
  return true;
}

void SetPopupHook(PopupHook hook) { popupHook = hook; }

bool HookedPopup(HWND hwndMenu, HWND hwndOwner, LONG x, LONG y, LONG idItem, ULONG fs) {
  if (!popupHook) return false;
  popupHook(hwndMenu, hwndOwner, x, y, idItem, fs);
  return true;
}
} // namespace pm

// ---- the executable's name -----------------------------------------------------------------
namespace dos {
namespace {
std::mutex exeMutex;
std::string exeOverride;
} // namespace

void SetExecutableName(const char *path) {
  std::lock_guard<std::mutex> lock(exeMutex);
  exeOverride = path ? path : "";
}

bool ExecutableOverride(std::string *path) {
  std::lock_guard<std::mutex> lock(exeMutex);
  if (exeOverride.empty()) return false;
  *path = exeOverride;
  return true;
}
} // namespace dos

// ---- the module folder ---------------------------------------------------------------------
namespace dos {
namespace {
std::mutex moduleDirMutex;
std::string moduleDirOverride;
} // namespace

void SetModuleDirectory(const char *dir) {
  std::lock_guard<std::mutex> lock(moduleDirMutex);
  moduleDirOverride = dir ? dir : "";
}

bool ModuleDirectoryOverride(std::string *dir) {
  std::lock_guard<std::mutex> lock(moduleDirMutex);
  if (moduleDirOverride.empty()) return false;
  *dir = moduleDirOverride;
  return true;
}
} // namespace dos

// ---- the clock -----------------------------------------------------------------------------
namespace dos {
namespace {
std::mutex clockMutex;
bool haveFixed = false;
DATETIME fixedTime;
void (*jumpHandler)() = nullptr;
} // namespace

void SetFixedDateTime(const DATETIME *fixed) {
  void (*handler)();
  {
    std::lock_guard<std::mutex> lock(clockMutex);
    haveFixed = fixed != nullptr;
    if (fixed) fixedTime = *fixed;
    handler = jumpHandler;
  }
  if (handler) handler();
}

bool FixedDateTime(DATETIME *now) {
  std::lock_guard<std::mutex> lock(clockMutex);
  if (!haveFixed) return false;
  *now = fixedTime;
  return true;
}

bool FixedUtcMs(int64_t *ms) {
  std::lock_guard<std::mutex> lock(clockMutex);
  if (!haveFixed) return false;
  struct tm t;
  memset(&t, 0, sizeof t);
  t.tm_year = fixedTime.year - 1900;
  t.tm_mon = fixedTime.month - 1;
  t.tm_mday = fixedTime.day;
  t.tm_hour = fixedTime.hours;
  t.tm_min = fixedTime.minutes;
  t.tm_sec = fixedTime.seconds;
  // The fields are local time; the zone is minutes west of UTC.
  *ms = ((int64_t)timegm(&t) + (int64_t)fixedTime.timezone * 60) * 1000 +
        fixedTime.hundredths * 10;
  return true;
}

void SetClockJumpHandler(void (*handler)()) {
  std::lock_guard<std::mutex> lock(clockMutex);
  jumpHandler = handler;
}
} // namespace dos
