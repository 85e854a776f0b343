// Pointers (icons): SVG resources shown at whatever size a view asks for. A resource brings
// its image ready-made at the sizes the program shows; any other size is drawn from its SVG
// the first time it is asked for, and kept.
// Handles are checked 32-bit values from our own table, never addresses, so a stale or
// foreign handle fails the documented way instead of reaching freed memory.
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <map>
#include <mutex>
#include <vector>

#include "drawicon.h"
#include "pmint.h"
#include "testseam.h"

namespace pm {
namespace {

// Bit 30 tags a pointer handle, so it can never pass for a window handle (bit 31) or the
// anchor block and queue values; 14 bits of generation catch a handle used after it was
// destroyed and its slot reused.
const ULONG kPointerTag = 0x40000000u;
const ULONG kMaxSlots = 0xFFFF;
const int kMaxRenderSize = 1024;

struct PointerSlot {
  bool used = false;
  ULONG generation = 1;
  const POINTERRESOURCE *resource = nullptr;
  std::map<int, QPixmap> pixmaps;
  QIcon icon;
  bool iconBuilt = false;
};

std::mutex pointerMutex;
std::vector<PointerSlot> &Slots() {
  static std::vector<PointerSlot> pointerTable(1); // slot 0 stays unused: handle 0 is NULLHANDLE
  return pointerTable;
}

HPOINTER MakeHandle(ULONG index, ULONG generation) {
  return kPointerTag | ((generation & 0x3FFF) << 16) | index;
}

PointerSlot *LookupLocked(HPOINTER hptr) {
  if ((hptr & 0xC0000000u) != kPointerTag) return nullptr;
  ULONG index = hptr & 0xFFFF;
  auto &pointerTable = Slots();
  if (index == 0 || index >= pointerTable.size()) return nullptr;
  PointerSlot &s = pointerTable[index];
  if (!s.used || MakeHandle(index, s.generation) != hptr) return nullptr;
  return &s;
}

bool CanPaint() { return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && OnMainThread(); }

// Resource `pr`'s SVG drawn at `size`; null when the document cannot be drawn.
QImage DrawSvg(const POINTERRESOURCE *pr, int size) {
  return DrawIcon(QByteArray::fromRawData(pr->svg, (qsizetype)pr->length), size);
}

QImage DrawLocked(PointerSlot &s, int size) {
  for (ULONG i = 0; i < s.resource->cBitmaps; ++i) {
    const POINTERBITMAP &b = s.resource->bitmaps[i];
    if ((int)b.size == size)
      return QImage((const uchar *)b.pixels, size, size, size * 4, QImage::Format_ARGB32_Premultiplied);
  }
  return DrawSvg(s.resource, size);
}

QPixmap RenderLocked(PointerSlot &s, int size) {
  auto it = s.pixmaps.find(size);
  if (it != s.pixmaps.end()) return it->second;
  QPixmap pixmap = QPixmap::fromImage(DrawLocked(s, size));
  s.pixmaps.emplace(size, pixmap);
  return pixmap;
}

} // namespace

bool IsValidPointer(HPOINTER hptr) {
  std::lock_guard<std::mutex> lock(pointerMutex);
  return LookupLocked(hptr) != nullptr;
}

QPixmap PixmapFromPointer(HPOINTER hptr, int size) {
  if (size <= 0 || size > kMaxRenderSize || !CanPaint()) return QPixmap();
  std::lock_guard<std::mutex> lock(pointerMutex);
  PointerSlot *s = LookupLocked(hptr);
  if (!s) return QPixmap();
  return RenderLocked(*s, size);
}

QIcon IconFromPointer(HPOINTER hptr) {
  if (!CanPaint()) return QIcon();
  std::lock_guard<std::mutex> lock(pointerMutex);
  PointerSlot *s = LookupLocked(hptr);
  if (!s) return QIcon();
  if (!s->iconBuilt) {
    // The ready-made sizes; QIcon scales the nearest for others.
    for (int size : kPointerSizes) s->icon.addPixmap(RenderLocked(*s, size));
    s->iconBuilt = true;
  }
  return s->icon;
}

} // namespace pm

using namespace pm;

extern "C" HPOINTER APIENTRY WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres) {
  ULONG code = 0;
  if (InjectedFailure("WinLoadPointer", idres, &code)) {
    SetLastError(code ? code : PMERR_RESOURCE_NOT_FOUND);
    return NULLHANDLE;
  }
  if (!OnMainThread()) {
    SetLastError(PMERR_CALL_FROM_WRONG_THREAD);
    return NULLHANDLE;
  }
  if (hwndDesktop != HWND_DESKTOP) {
    SetLastError(PMERR_INVALID_HWND);
    return NULLHANDLE;
  }
  PVOID res = nullptr;
  if (DosGetResource(hmod, RT_POINTER, idres, &res) != NO_ERROR || !res) {
    SetLastError(PMERR_RESOURCE_NOT_FOUND);
    return NULLHANDLE;
  }
  const POINTERRESOURCE *pr = (const POINTERRESOURCE *)res;

  std::lock_guard<std::mutex> lock(pointerMutex);
  // A damaged image is as useless to the caller as a missing one. One that comes with its
  // ready-made images was drawn when the program was built, so it is sound.
  if (pr->cBitmaps == 0 && DrawSvg(pr, kPointerSizes[0]).isNull()) {
    SetLastError(PMERR_RESOURCE_NOT_FOUND);
    return NULLHANDLE;
  }

  auto &pointerTable = Slots();
  ULONG index = 0;
  for (ULONG i = 1; i < pointerTable.size(); ++i)
    if (!pointerTable[i].used) {
      index = i;
      break;
    }
  if (index == 0) {
    if (pointerTable.size() > kMaxSlots) {
      SetLastError(PMERR_INSUFFICIENT_MEMORY);
      return NULLHANDLE;
    }
    pointerTable.emplace_back();
    index = (ULONG)pointerTable.size() - 1;
  }
  PointerSlot &s = pointerTable[index];
  s.used = true;
  s.resource = pr;
  s.pixmaps.clear();
  s.icon = QIcon();
  s.iconBuilt = false;
  return MakeHandle(index, s.generation);
}

extern "C" BOOL APIENTRY WinDestroyPointer(HPOINTER hptr) {
  if (!OnMainThread()) {
    SetLastError(PMERR_CALL_FROM_WRONG_THREAD);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(pointerMutex);
  PointerSlot *s = LookupLocked(hptr);
  if (!s) {
    SetLastError(PMERR_INVALID_HPTR);
    return FALSE;
  }
  s->used = false;
  s->pixmaps.clear();
  s->icon = QIcon();
  s->iconBuilt = false;
  // A new generation makes every copy of the old handle stale, even once the slot is reused.
  s->generation = (s->generation % 0x3FFF) + 1;
  return TRUE;
}
