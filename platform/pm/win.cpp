// Window records, checked handles, message sending and posting, and window geometry.
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QScreen>
#include <QWindow>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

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

const HAB theHab = 0x00010001;
const HMQ theHmq = 0x00020001;
std::atomic<bool> initialized{false};
std::atomic<bool> queueCreated{false};
QThread *mainThread = nullptr;
thread_local ULONG lastError = 0;

bool pointerOverride = false;
LONG pointerX = 0, pointerY = 0;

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

// Posted messages wait in one queue of our own, in the order they were posted, guarded by
// our own lock; the main thread drains it when Qt's event loop calls back. The call-back
// carries nothing, so the only data that crosses threads is what the lock guards.
struct PostedMessage {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1, mp2;
};
std::mutex postMutex;
std::deque<PostedMessage> posted;
bool drainScheduled = false;

// Call-backs are queued by name, so Qt itself makes and frees what crosses the threads.
class Dispatcher : public QObject {
  Q_OBJECT
public:
  // One message per call-back, and another call-back is queued while messages remain: a
  // handler may run a modal loop, and the messages posted meanwhile must still arrive, after
  // the ones posted before them.
  Q_INVOKABLE void Drain() {
    PostedMessage m;
    {
      std::lock_guard<std::mutex> lock(postMutex);
      if (posted.empty()) {
        drainScheduled = false;
        return;
      }
      m = posted.front();
      posted.pop_front();
      drainScheduled = !posted.empty();
      if (drainScheduled) QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
    }
    if (IsValidHandle(m.hwnd)) WinSendMsg(m.hwnd, m.msg, m.mp1, m.mp2);
  }
};

Dispatcher *dispatcher = nullptr;

// The system's controls have no menus of their own, so the toolkit's never come up: a text
// field's Copy and Select All, a scroll bar's Scroll Here, a spin field's Step Up. The
// container asks its owner for the program's menu from the mouse and key events themselves,
// which come before this request.
class NoToolkitMenus : public QObject {
public:
  bool eventFilter(QObject *, QEvent *e) override { return e->type() == QEvent::ContextMenu; }
};

char appName[] = "tarsel";
char platformOption[] = "-platform";
char platformX[] = "xcb";
int appArgc = 1;
char *appArgv[] = {appName, platformOption, platformX, nullptr};

} // namespace

void SetLastError(ULONG err) { lastError = err; }
HAB TheAnchorBlock() { return initialized ? theHab : NULLHANDLE; }

bool OnMainThread() { return mainThread && QThread::currentThread() == mainThread; }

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

int ScreenHeight() {
  QScreen *s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 768;
}

QWidget *ContainerWidget(HWND hwnd) {
  Window *w = FromHandle(hwnd);
  return w ? w->widget.data() : nullptr;
}

int ParentHeight(HWND hwnd) {
  if (hwnd == HWND_DESKTOP || hwnd == NULLHANDLE) return ScreenHeight();
  QWidget *c = ContainerWidget(hwnd);
  return c ? c->height() : 0;
}

void PlaceWidget(Window *w, LONG x, LONG y, LONG cx, LONG cy) {
  if (!w->widget) return;
  if (w->widget->isWindow()) {
    int top = ScreenHeight() - (y + cy);
    w->widget->setGeometry(x, top, cx, cy);
  } else {
    int top = ParentHeight(w->parent) - (y + cy);
    w->widget->setGeometry(x, top, cx, cy);
  }
}

MRESULT NotifyOwner(Window *w, USHORT code, MPARAM mp2) {
  HWND owner = w->owner ? w->owner : w->parent;
  if (!IsValidHandle(owner)) return 0;
  return WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(w->id, code), mp2);
}

bool IsWithin(HWND hwnd, HWND ancestor) {
  for (Window *w = FromHandle(hwnd); w; w = FromHandle(w->parent))
    if (w->hwnd == ancestor) return true;
  return false;
}

namespace {
ULONG focusMoves = 0;
HWND lastFocusTarget = NULLHANDLE;
} // namespace

void NoteFocusMove(HWND target) {
  ++focusMoves;
  lastFocusTarget = target;
}
ULONG FocusMoves() { return focusMoves; }
HWND LastFocusTarget() { return lastFocusTarget; }

HWND DialogOf(HWND hwnd) {
  for (Window *w = FromHandle(hwnd); w; w = FromHandle(w->parent))
    if (w->isDialog) return w->hwnd;
  return NULLHANDLE;
}

void SetPointerOverride(bool active, LONG x, LONG y) {
  pointerOverride = active;
  pointerX = x;
  pointerY = y;
}

// ---- top-level windows and their frames ---------------------------------------------------
// The position of a top-level window is the lower left corner of the frame that the window
// manager draws around it, title bar and borders included. That frame is known only once the
// window is mapped and the window manager has framed it, which it has done by the time the
// window is first exposed. A placement asked for before then is kept, the window is put where
// it would be without a frame, and the placement is finished at that first exposure.
namespace {

QMargins FrameMargins(QWidget *widget) {
  QWindow *win = widget->windowHandle();
  if (!win || !win->isExposed()) return QMargins();
  return win->frameMargins();
}

class FramingWatch : public QObject {
public:
  void Watch(QWidget *widget) {
    widget->installEventFilter(this);
    WatchWindow(widget);
  }

  bool eventFilter(QObject *o, QEvent *e) override {
    // The native window exists once the widget is shown; its exposure is what tells.
    if (e->type() == QEvent::Show) {
      if (auto *widget = qobject_cast<QWidget *>(o)) WatchWindow(widget);
    } else if (e->type() == QEvent::Expose) {
      auto *win = qobject_cast<QWindow *>(o);
      Window *w = win && win->isExposed() ? FromHandle(win->property("pm_hwnd").toUInt()) : nullptr;
      if (w && w->widget) {
        win->removeEventFilter(this);
        w->widget->removeEventFilter(this);
        if (w->placePending) PlaceFrame(w, w->placeX, w->placeY);
      }
    }
    return false;
  }

private:
  void WatchWindow(QWidget *widget) {
    if (QWindow *win = widget->windowHandle()) {
      win->setProperty("pm_hwnd", widget->property("pm_hwnd"));
      win->installEventFilter(this);
    }
  }
};

FramingWatch *framingWatch = nullptr;

} // namespace

void PlaceFrame(Window *w, LONG x, LONG y) {
  QWidget *widget = w->widget;
  QWindow *win = widget->windowHandle();
  bool framed = win && win->isExposed();
  w->placeX = x;
  w->placeY = y;
  w->placePending = !framed;
  if (!framed) {
    if (!framingWatch) framingWatch = new FramingWatch;
    framingWatch->Watch(widget);
  }
  QMargins m = FrameMargins(widget);
  QSize size = widget->size();
  widget->setGeometry(x + m.left(), ScreenHeight() - y - m.bottom() - size.height(),
                      size.width(), size.height());
}

POINTL FrameCorner(Window *w) {
  if (w->placePending) return {w->placeX, w->placeY};
  QRect frame = w->widget->geometry().marginsAdded(FrameMargins(w->widget));
  return {frame.x(), ScreenHeight() - (frame.y() + frame.height())};
}

} // namespace pm

using namespace pm;

// ---- anchor block and queue --------------------------------------------------------------

// Qt ends the whole process when its platform cannot open the display. The X display is
// opened here first, as Qt's X platform opens it, so that WinInitialize fails instead and the
// program ends the documented way, with the reason on stderr, where it can be read when no
// message box can be shown. The connection is given back only once Qt has its own: an X
// server that loses its last client resets, and turns away a client that connects meanwhile.
static xcb_connection_t *OpenXDisplay() {
  const char *display = getenv("DISPLAY");
  const char *advice = "run it on a desktop, or under Xvfb with xvfb-run";
  if (!display || !*display) {
    fprintf(stderr, "Tarsel needs an X display, and DISPLAY does not name one; %s.\n", advice);
    return nullptr;
  }
  xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
  if (connection && !xcb_connection_has_error(connection)) return connection;
  if (connection) xcb_disconnect(connection);
  fprintf(stderr, "Tarsel cannot open the X display \"%s\"; %s.\n", display, advice);
  return nullptr;
}

extern "C" HAB APIENTRY WinInitialize(ULONG) {
  if (InjectedFailure("WinInitialize")) return NULLHANDLE;
  if (!QApplication::instance()) {
    // The program places its own windows, which X lets it do, so X it is, unless
    // QT_QPA_PLATFORM names another platform (the tests' offscreen one, for example).
    const char *platform = getenv("QT_QPA_PLATFORM");
    bool onX = !platform || !*platform || strncmp(platform, "xcb", 3) == 0;
    xcb_connection_t *probe = onX ? OpenXDisplay() : nullptr;
    if (onX && !probe) return NULLHANDLE;
    if (!platform || !*platform) appArgc = 3; // "-platform xcb"
    new QApplication(appArgc, appArgv);
    if (probe) xcb_disconnect(probe);
    // The name of the desktop entry, so the desktop matches the window to it.
    QGuiApplication::setDesktopFileName(QStringLiteral(TARSEL_APP_ID));
    // Qt takes on the user's locale; the program's numbers are read and printed the way its
    // own C library did, with a decimal point whatever the desktop's language.
    setlocale(LC_NUMERIC, "C");
  }
  if (!mainThread) qApp->installEventFilter(new NoToolkitMenus);
  mainThread = QThread::currentThread();
  initialized = true;
  return theHab;
}

extern "C" BOOL APIENTRY WinTerminate(HAB hab) {
  if (hab != theHab || !initialized) return FALSE;
  initialized = false;
  return TRUE;
}

extern "C" HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG) {
  if (InjectedFailure("WinCreateMsgQueue")) return NULLHANDLE;
  if (hab != theHab || !initialized) return NULLHANDLE;
  if (!dispatcher) dispatcher = new Dispatcher;
  WatchSessionEnd();
  queueCreated = true;
  return theHmq;
}

extern "C" BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq) {
  if (hmq != theHmq || !queueCreated) return FALSE;
  queueCreated = false;
  return TRUE;
}

extern "C" HAB APIENTRY WinQueryAnchorBlock(HWND hwnd) {
  if (hwnd == HWND_DESKTOP || IsValidHandle(hwnd)) return TheAnchorBlock();
  return NULLHANDLE;
}

extern "C" ULONG APIENTRY WinGetLastError(HAB) {
  ULONG e = lastError;
  lastError = 0;
  return e;
}

// ---- messages -------------------------------------------------------------------------------

extern "C" MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!OnMainThread()) {
    SetLastError(PMERR_CALL_FROM_WRONG_THREAD);
    return 0;
  }
  Window *w = FromHandle(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, msg, mp1, mp2);
}

extern "C" BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!dispatcher || !queueCreated || !IsValidHandle(hwnd)) return FALSE;
  bool schedule;
  {
    std::lock_guard<std::mutex> lock(postMutex);
    posted.push_back({hwnd, msg, mp1, mp2});
    schedule = !drainScheduled;
    drainScheduled = true;
  }
  if (schedule) QMetaObject::invokeMethod(dispatcher, "Drain", Qt::QueuedConnection);
  return TRUE;
}

extern "C" MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg,
                                              MPARAM mp1, MPARAM mp2) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSendMsg(item, msg, mp1, mp2) : 0;
}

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

extern "C" BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
  if (!IsValidHandle(hwnd)) {
    SetLastError(PMERR_INVALID_HWND);
    return FALSE;
  }
  DestroyTree(hwnd);
  return TRUE;
}

extern "C" BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText) {
  Window *w = FromHandle(hwnd);
  if (!w) return FALSE;
  w->text = pszText ? pszText : "";
  WinSendMsg(hwnd, PMM_TEXTCHANGED, 0, 0);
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

extern "C" BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y,
                                         LONG cx, LONG cy, ULONG fl) {
  Window *w = FromHandle(hwnd);
  if (!w || !w->widget) return FALSE;
  QWidget *widget = w->widget;
  if (fl & SWP_SIZE) {
    if (widget->isWindow() && widget->minimumSize() == widget->maximumSize())
      widget->setFixedSize(cx, cy);
    else
      widget->resize(cx, cy);
  }
  if (fl & SWP_MOVE) {
    if (widget->isWindow())
      PlaceFrame(w, x, y);
    else
      widget->move(x, ParentHeight(w->parent) - y - widget->height());
  }
  if (fl & SWP_HIDE) widget->hide();
  if (fl & SWP_SHOW) widget->show();
  if ((fl & SWP_ZORDER) && hwndInsertBehind == HWND_TOP) widget->raise();
  if ((fl & SWP_ZORDER) && hwndInsertBehind == HWND_BOTTOM) widget->lower();
  if (fl & SWP_ACTIVATE) widget->activateWindow();
  return TRUE;
}

extern "C" BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  Window *w = FromHandle(hwnd);
  if (!w || !w->widget || !pswp) return FALSE;
  QWidget *widget = w->widget;
  memset(pswp, 0, sizeof(*pswp));
  pswp->hwnd = hwnd;
  if (widget->isWindow()) {
    POINTL corner = FrameCorner(w);
    pswp->x = corner.x;
    pswp->y = corner.y;
  } else {
    pswp->x = widget->x();
    pswp->y = ParentHeight(w->parent) - (widget->y() + widget->height());
  }
  pswp->cx = widget->width();
  pswp->cy = widget->height();
  if (!widget->isVisible()) pswp->fl |= SWP_HIDE;
  return TRUE;
}

extern "C" BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
  if (!prclDest) return FALSE;
  if (hwnd == HWND_DESKTOP) {
    QScreen *s = QGuiApplication::primaryScreen();
    *prclDest = {0, 0, s ? s->geometry().width() : 1024, ScreenHeight()};
    return TRUE;
  }
  Window *w = FromHandle(hwnd);
  if (!w || !w->widget) return FALSE;
  *prclDest = {0, 0, w->widget->width(), w->widget->height()};
  return TRUE;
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

extern "C" BOOL APIENTRY WinIsWindow(HAB, HWND hwnd) { return IsValidHandle(hwnd); }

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

extern "C" BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus) {
  if (hwndNewFocus == HWND_DESKTOP || hwndNewFocus == NULLHANDLE) {
    // The focus goes to the desktop: none of the program's windows keeps it.
    NoteFocusMove(HWND_DESKTOP);
    if (QWidget *f = QApplication::focusWidget()) f->clearFocus();
    return TRUE;
  }
  Window *w = FromHandle(hwndNewFocus);
  if (!w || !w->widget) return FALSE;
  NoteFocusMove(hwndNewFocus);
  if (w->widget->isWindow())
    w->widget->activateWindow();
  else
    w->widget->setFocus(Qt::OtherFocusReason);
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

// ---- coordinates ---------------------------------------------------------------------------
// The system's points have their origin at the lower left and y going up; a point names the
// pixel whose lower left corner it is, so the flip is height - 1 - y.

static bool ToGlobal(HWND hwnd, const POINTL &p, QPoint *out) {
  if (hwnd == HWND_DESKTOP) {
    *out = QPoint(p.x, ScreenHeight() - 1 - p.y);
    return true;
  }
  Window *w = FromHandle(hwnd);
  if (!w || !w->widget) return false;
  *out = w->widget->mapToGlobal(QPoint(p.x, w->widget->height() - 1 - p.y));
  return true;
}

static bool FromGlobal(HWND hwnd, const QPoint &g, POINTL *out) {
  if (hwnd == HWND_DESKTOP) {
    *out = {g.x(), ScreenHeight() - 1 - g.y()};
    return true;
  }
  Window *w = FromHandle(hwnd);
  if (!w || !w->widget) return false;
  QPoint local = w->widget->mapFromGlobal(g);
  *out = {local.x(), w->widget->height() - 1 - local.y()};
  return true;
}

extern "C" BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl,
                                            LONG cwpt) {
  if (!prgptl || cwpt < 0) return FALSE;
  for (LONG i = 0; i < cwpt; ++i) {
    QPoint g;
    POINTL out;
    if (!ToGlobal(hwndFrom, prgptl[i], &g) || !FromGlobal(hwndTo, g, &out)) return FALSE;
    prgptl[i] = out;
  }
  return TRUE;
}

extern "C" BOOL APIENTRY WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl) {
  if (!pptl || hwndDesktop != HWND_DESKTOP) return FALSE;
  if (pointerOverride) {
    *pptl = {pointerX, pointerY};
    return TRUE;
  }
  QPoint g = QCursor::pos();
  *pptl = {g.x(), ScreenHeight() - 1 - g.y()};
  return TRUE;
}

extern "C" BOOL APIENTRY WinPtInRect(HAB, const RECTL *prcl, const POINTL *pptl) {
  if (!prcl || !pptl) return FALSE;
  return pptl->x >= prcl->xLeft && pptl->x < prcl->xRight && pptl->y >= prcl->yBottom &&
         pptl->y < prcl->yTop;
}

#include "win.moc"
