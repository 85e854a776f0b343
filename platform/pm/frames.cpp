// Where windows are: placement of controls and of top-level frames, and the mapping of points
// between the system's coordinates (origin lower left, y up) and Qt's, whose y goes through
// the one flip, FlipY (pmint.h).
#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <string.h>

#include "pmint.h"
#include "testseam.h"

namespace pm {

int ScreenHeight() {
  QScreen *s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 768;
}

int ParentHeight(HWND hwnd) {
  if (hwnd == HWND_DESKTOP || hwnd == NULLHANDLE) return ScreenHeight();
  QWidget *c = ContainerWidget(hwnd);
  return c ? c->height() : 0;
}

void PlaceWidget(Window *w, LONG x, LONG y, LONG cx, LONG cy) {
  if (!w->widget) return;
  int height = w->widget->isWindow() ? ScreenHeight() : ParentHeight(w->parent);
  w->widget->setGeometry(x, FlipY(height, y, cy), cx, cy);
}

// ---- top-level windows and their frames ---------------------------------------------------
static void PlaceFramed(Window *w);

// The position of a top-level window is the lower left corner of the frame that the window
// manager draws around it, title bar and borders included. That frame is known only once the
// window is mapped and the window manager has framed it, which it has done by the time the
// window is first exposed. A placement asked for before then is kept, the window is put where
// it would be without a frame, and the placement is finished at that first exposure.
namespace {

bool OnX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

QMargins FrameMargins(QWidget *widget) {
  QWindow *win = widget->windowHandle();
  if (!win || !win->isExposed()) return QMargins();
  QMargins m = win->frameMargins();
  // Qt keeps the frame it found first; one that came later is read from the X server.
  if (m.isNull() && OnX()) m = XFrameMargins(win->winId());
  return m;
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
        if (w->placePending) PlaceFramed(w);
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

// The placement of a window that the window manager has just framed, once its frame is known.
// Most window managers leave a new window where it was put, draw the frame around it and move
// it when asked: the placement is finished by moving it. Weston's, for one, takes the place a
// new window asks for as its frame's corner and does not move a window that is up; a window
// it did not leave where it was put, and that the frame now known puts elsewhere, is made
// anew there, once, so that the window manager frames it in a place that fits.
static void PlaceFramed(Window *w) {
  QWidget *widget = w->widget;
  QWindow *win = widget->windowHandle();
  w->frameSeen = FrameMargins(widget);
  // Where the X server has the window: Qt takes it to be where it was asked to go.
  QPoint put = w->placedAt;
  bool kept = !OnX() || !win || XWindowOrigin(win->winId()) == put;
  PlaceFrame(w, w->placeX, w->placeY);
  if (kept || w->remade || !CanPlaceWindows() || widget->geometry().topLeft() == put) return;
  w->remade = true;
  // Not inside the exposure of the window that is to go: from the event loop, if the window
  // is still up then.
  HWND hwnd = widget->property("pm_hwnd").toUInt();
  QTimer::singleShot(0, widget, [hwnd] {
    Window *again = FromHandle(hwnd);
    if (!again || !again->widget || !again->widget->isVisible()) return;
    QWidget *remade = again->widget;
    remade->hide();
    if (QWindow *native = remade->windowHandle()) native->destroy();
    PlaceFrame(again, again->placeX, again->placeY);
    remade->show();
  });
}

QPoint KeepInside(const QRect &frame, const QRect &area) {
  int x = frame.x(), y = frame.y();
  if (x + frame.width() > area.x() + area.width()) x = area.x() + area.width() - frame.width();
  if (y + frame.height() > area.y() + area.height()) y = area.y() + area.height() - frame.height();
  if (x < area.x()) x = area.x();
  if (y < area.y()) y = area.y();
  return {x, y};
}

QRect WorkArea() {
  QScreen *s = QGuiApplication::primaryScreen();
  // Qt's X platform reads the work area from _NET_WORKAREA, and gives the screen without it.
  return s ? s->availableGeometry() : QRect(0, 0, 1024, ScreenHeight());
}

bool CanPlaceWindows() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void PlaceFrame(Window *w, LONG x, LONG y) {
  // A place far beyond any screen is brought in first, so that the sums below with the
  // window's size and frame (each below Qt's 2^24 limit) stay within an int.
  const LONG farthest = 1L << 24;
  x = std::clamp(x, -farthest, farthest);
  y = std::clamp(y, -farthest, farthest);
  QWidget *widget = w->widget;
  QWindow *win = widget->windowHandle();
  bool framed = win && win->isExposed();
  w->placePending = !framed;
  if (!framed) {
    if (!framingWatch) framingWatch = new FramingWatch;
    framingWatch->Watch(widget);
  }
  // Before the window is framed, the frame seen when it was framed before stands for it.
  QMargins m = framed ? FrameMargins(widget) : w->frameSeen;
  QSize size = widget->size();
  if (CanPlaceWindows()) {
    // Kept on the work area whole. Before the window manager has framed the window its frame
    // is not known; the placement is done again once it is.
    int frameHeight = size.height() + m.top() + m.bottom();
    QRect frame(x, FlipY(ScreenHeight(), y, frameHeight), size.width() + m.left() + m.right(),
                frameHeight);
    QPoint inside = KeepInside(frame, WorkArea());
    x = inside.x();
    y = FlipY(ScreenHeight(), inside.y(), frame.height());
  }
  w->placeX = x;
  w->placeY = y;
  // The window itself goes inside the frame, in Qt's coordinates (origin upper left).
  QPoint at(x + m.left(), FlipY(ScreenHeight(), y + m.bottom(), size.height()));
  if (!framed) w->placedAt = at;
  widget->setGeometry(QRect(at, size));
}

POINTL FrameCorner(Window *w) {
  // Where the compositor places the window the program is not told where that is: the place
  // asked for stands, so that it is kept as it was rather than read back as 0, 0.
  if (w->placePending || !CanPlaceWindows()) return {w->placeX, w->placeY};
  QRect frame = w->widget->geometry().marginsAdded(FrameMargins(w->widget));
  return {frame.x(), FlipY(ScreenHeight(), frame.y(), frame.height())};
}

} // namespace pm

using namespace pm;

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
      widget->move(x, FlipY(ParentHeight(w->parent), y, widget->height()));
  }
  if (fl & SWP_HIDE) widget->hide();
  // A minimized or maximized frame goes back to its normal size and place.
  if ((fl & SWP_RESTORE) && widget->isWindow())
    widget->setWindowState(widget->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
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
    pswp->y = FlipY(ParentHeight(w->parent), widget->y(), widget->height());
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

// ---- coordinates ---------------------------------------------------------------------------
// The system's points have their origin at the lower left and y going up; a point names the
// pixel whose lower left corner it is: a span of one row, as FlipY takes a point.

static bool ToGlobal(HWND hwnd, const POINTL &p, QPoint *out) {
  if (hwnd == HWND_DESKTOP) {
    *out = QPoint(p.x, FlipY(ScreenHeight(), p.y));
    return true;
  }
  Window *w = FromHandle(hwnd);
  if (!w || !w->widget) return false;
  *out = w->widget->mapToGlobal(QPoint(p.x, FlipY(w->widget->height(), p.y)));
  return true;
}

static bool FromGlobal(HWND hwnd, const QPoint &g, POINTL *out) {
  if (hwnd == HWND_DESKTOP) {
    *out = {g.x(), FlipY(ScreenHeight(), g.y())};
    return true;
  }
  Window *w = FromHandle(hwnd);
  if (!w || !w->widget) return false;
  QPoint local = w->widget->mapFromGlobal(g);
  *out = {local.x(), FlipY(w->widget->height(), local.y())};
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
  if (PointerOverride(pptl)) return TRUE;
  QPoint g = QCursor::pos();
  *pptl = {g.x(), FlipY(ScreenHeight(), g.y())};
  return TRUE;
}

extern "C" BOOL APIENTRY WinPtInRect(HAB, const RECTL *prcl, const POINTL *pptl) {
  if (!prcl || !pptl) return FALSE;
  return pptl->x >= prcl->xLeft && pptl->x < prcl->xRight && pptl->y >= prcl->yBottom &&
         pptl->y < prcl->yTop;
}
