// The window records' own calls: their relations, texts, styles and state, and the default
// window procedure.
#include <string.h>

#include "pmint.h"

namespace pm {

QWidget *ContainerWidget(HWND hwnd) {
  Window *w = FromHandle(hwnd);
  return w ? w->widget.data() : nullptr;
}

MRESULT NotifyOwner(Window *w, USHORT code, MPARAM mp2) {
  HWND owner = w->owner ? w->owner : w->parent;
  if (!IsValidHandle(owner)) return 0;
  return WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(w->id, code), mp2);
}

} // namespace pm

using namespace pm;

extern "C" MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window *w = FromHandle(hwnd);
  if (!w) return 0;
  switch (msg) {
  case PMM_TEXTCHANGED:
    if (w->widget && w->widget->isWindow()) w->widget->setWindowTitle(ToQt(w->text.c_str()));
    return 0;
  case WM_SETICON:
    w->icon = LONGFROMMP(mp1);
    if (w->widget && w->widget->isWindow()) w->widget->setWindowIcon(IconFromPointer(w->icon));
    return MRFROMLONG(TRUE);
  case WM_QUERYICON:
    return MRFROMLONG(w->icon);
  default:
    return 0;
  }
}

// ---- window queries and changes ---------------------------------------------------------------

extern "C" HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id) {
  Window *p = FromHandle(hwndParent);
  if (!p) return NULLHANDLE;
  for (HWND c : p->children) {
    Window *w = FromHandle(c);
    if (w && w->id == (USHORT)id) return c;
  }
  return NULLHANDLE;
}


extern "C" BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText) {
  Window *w = FromHandle(hwnd);
  if (!w) return FALSE;
  w->text = pszText ? pszText : "";
  WinSendMsg(hwnd, PMM_TEXTCHANGED, 0, 0);
  if ((w = FromHandle(hwnd))) LabelTextChanged(w);
  return TRUE;
}

extern "C" LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
  Window *w = FromHandle(hwnd);
  if (!w || !pchBuffer || cchBufferMax <= 0) return 0;
  WinSendMsg(hwnd, PMM_SYNCTEXT, 0, 0);
  w = FromHandle(hwnd);
  if (!w) return 0;
  LONG n = (LONG)w->text.size();
  if (n > cchBufferMax - 1) n = cchBufferMax - 1;
  memcpy(pchBuffer, w->text.data(), (size_t)n);
  pchBuffer[n] = '\0';
  return n;
}

extern "C" BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSetWindowText(item, pszText) : FALSE;
}

extern "C" ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText,
                                              PSZ pszText) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  if (!item) {
    if (pszText && lMaxText > 0) pszText[0] = '\0';
    return 0;
  }
  return (ULONG)WinQueryWindowText(item, lMaxText, pszText);
}

extern "C" MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg,
                                              MPARAM mp1, MPARAM mp2) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSendMsg(item, msg, mp1, mp2) : 0;
}

extern "C" BOOL APIENTRY WinInvalidateRect(HWND hwnd, const RECTL *, BOOL) {
  if (hwnd == HWND_DESKTOP) return TRUE;
  Window *w = FromHandle(hwnd);
  if (!w) return FALSE;
  if (w->widget) w->widget->update();
  return TRUE;
}

extern "C" BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable) {
  Window *w = FromHandle(hwnd);
  if (!w) return FALSE;
  if (fEnable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  if (w->widget) w->widget->setEnabled(fEnable != FALSE);
  return TRUE;
}

extern "C" BOOL APIENTRY WinIsWindowEnabled(HWND hwnd) {
  Window *w = FromHandle(hwnd);
  return w && w->widget && w->widget->isEnabled();
}

extern "C" BOOL APIENTRY WinIsWindowVisible(HWND hwnd) {
  Window *w = FromHandle(hwnd);
  return w && w->widget && w->widget->isVisible();
}

extern "C" BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow) {
  Window *w = FromHandle(hwnd);
  if (!w || !w->widget) return FALSE;
  w->widget->setVisible(fShow != FALSE);
  if (fShow)
    w->style |= WS_VISIBLE;
  else
    w->style &= ~WS_VISIBLE;
  return TRUE;
}

extern "C" HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd) {
  Window *w = FromHandle(hwnd);
  if (!w) return NULLHANDLE;
  switch (cmd) {
  case QW_PARENT: return w->parent;
  case QW_OWNER: return w->owner;
  default: break;
  }
  Window *p = FromHandle(w->parent);
  if (!p || p->children.empty()) return NULLHANDLE;
  auto &v = p->children;
  auto it = std::find(v.begin(), v.end(), hwnd);
  switch (cmd) {
  case QW_TOP: return v.front();
  case QW_BOTTOM: return v.back();
  case QW_NEXT: return (it != v.end() && it + 1 != v.end()) ? *(it + 1) : NULLHANDLE;
  case QW_PREV: return (it != v.end() && it != v.begin()) ? *(it - 1) : NULLHANDLE;
  default: return NULLHANDLE;
  }
}

extern "C" ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index) {
  Window *w = FromHandle(hwnd);
  if (!w) return 0;
  return index == QWL_STYLE ? w->style : 0;
}

extern "C" BOOL APIENTRY WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask) {
  Window *w = FromHandle(hwnd);
  if (!w || index != QWL_STYLE) return FALSE;
  w->style = (w->style & ~flMask) | (flData & flMask);
  return TRUE;
}
