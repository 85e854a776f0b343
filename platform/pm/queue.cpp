// The anchor block and the message queue: start-up of the toolkit, sending, and the queue of
// posted messages that any thread may add to and the main thread drains in order.
#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <deque>
#include <mutex>
#include <locale.h>

#include "pmint.h"
#include "testseam.h"

namespace pm {
namespace {

const HAB theHab = 0x00010001;
const HMQ theHmq = 0x00020001;
std::atomic<bool> initialized{false};
std::atomic<bool> queueCreated{false};
QThread *mainThread = nullptr;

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

} // namespace

HAB TheAnchorBlock() { return initialized ? theHab : NULLHANDLE; }

bool OnMainThread() { return mainThread && QThread::currentThread() == mainThread; }

} // namespace pm

using namespace pm;

extern "C" HAB APIENTRY WinInitialize(ULONG) {
  if (InjectedFailure("WinInitialize")) return NULLHANDLE;
  if (!QApplication::instance()) {
    if (!CreateApplication()) return NULLHANDLE;
    // The name of the desktop entry, so the desktop matches the window to it.
    QGuiApplication::setDesktopFileName(QStringLiteral(TARSEL_APP_ID));
    // Qt takes on the user's locale; the program's numbers are read and printed the way its
    // own C library did, with a decimal point whatever the desktop's language.
    setlocale(LC_NUMERIC, "C");
  }
  if (!mainThread) qApp->installEventFilter(new NoToolkitMenus);
  InstallAccessibility();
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

#include "queue.moc"
