// The window handle table: checked 32-bit handles for the window records, their creation and
// their destruction with their children, and the thread's last error.
#include <QEventLoop>
#include <QVariant>
#include <algorithm>
#include <mutex>

#include "pmint.h"

namespace pm {
namespace {

// Handles: bit 31 set, a 15-bit generation and a 16-bit slot index, so a stale handle
// (its slot reused) or a made-up one fails the check instead of reaching freed memory.
struct Slot {
  std::unique_ptr<Window> window;
  uint16_t generation = 1;
};
std::mutex tableMutex;
std::vector<Slot> windowSlots;
std::vector<uint32_t> freeSlots;

thread_local ULONG lastError = 0;

HWND MakeHandle(uint32_t index, uint16_t generation) {
  return 0x80000000u | ((ULONG)(generation & 0x7fff) << 16) | index;
}

Window *LookupLocked(HWND hwnd) {
  if (!(hwnd & 0x80000000u)) return nullptr;
  uint32_t index = hwnd & 0xffff;
  uint16_t generation = (hwnd >> 16) & 0x7fff;
  if (index >= windowSlots.size()) return nullptr;
  Slot &s = windowSlots[index];
  if (!s.window || (s.generation & 0x7fff) != generation) return nullptr;
  return s.window.get();
}

} // namespace

void SetLastError(ULONG err) { lastError = err; }

Window *FromHandle(HWND hwnd) {
  std::lock_guard<std::mutex> lock(tableMutex);
  Window *w = LookupLocked(hwnd);
  if (!w) lastError = PMERR_INVALID_HWND;
  return w;
}

bool IsValidHandle(HWND hwnd) {
  std::lock_guard<std::mutex> lock(tableMutex);
  return LookupLocked(hwnd) != nullptr;
}

HWND Register(std::unique_ptr<Window> w) {
  std::lock_guard<std::mutex> lock(tableMutex);
  uint32_t index;
  if (!freeSlots.empty()) {
    index = freeSlots.back();
    freeSlots.pop_back();
  } else {
    if (windowSlots.size() >= 0xffff) return NULLHANDLE;
    index = (uint32_t)windowSlots.size();
    windowSlots.emplace_back();
  }
  Slot &s = windowSlots[index];
  Window *raw = w.get();
  s.window = std::move(w);
  raw->hwnd = MakeHandle(index, s.generation);
  if (raw->widget) raw->widget->setProperty("pm_hwnd", (uint)raw->hwnd);
  return raw->hwnd;
}

void DestroyTree(HWND hwnd) {
  Window *w = FromHandle(hwnd);
  if (!w) return;
  WinSendMsg(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children = w->children;
  for (HWND c : children) DestroyTree(c);
  w = FromHandle(hwnd);
  if (!w) return;
  if (Window *p = FromHandle(w->parent)) {
    auto &v = p->children;
    v.erase(std::remove(v.begin(), v.end(), hwnd), v.end());
  }
  if (w->widget) {
    QWidget *widget = w->widget;
    // A dialog destroyed while its modal loop runs ends that loop.
    if (auto *loop = qobject_cast<QEventLoop *>(widget->property("pm_loop").value<QObject *>()))
      loop->quit();
    widget->hide();
    widget->setProperty("pm_hwnd", 0u);
    // Deleted from the event loop: a window may be destroyed from inside one of its own
    // Qt handlers.
    widget->deleteLater();
  }
  std::unique_ptr<Window> dead;
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    uint32_t index = hwnd & 0xffff;
    Slot &s = windowSlots[index];
    dead = std::move(s.window);
    s.generation = (uint16_t)((s.generation + 1) & 0x7fff);
    if (s.generation == 0) s.generation = 1;
    freeSlots.push_back(index);
  }
}

} // namespace pm

using namespace pm;

extern "C" ULONG APIENTRY WinGetLastError(HAB) {
  ULONG e = lastError;
  lastError = 0;
  return e;
}

extern "C" BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
  if (!IsValidHandle(hwnd)) {
    SetLastError(PMERR_INVALID_HWND);
    return FALSE;
  }
  DestroyTree(hwnd);
  return TRUE;
}

extern "C" BOOL APIENTRY WinIsWindow(HAB, HWND hwnd) { return IsValidHandle(hwnd); }
