// The end of a session. A logout, a terminal that closes or a service manager ends a program
// with SIGTERM, SIGHUP or SIGINT; the desktop's session manager first asks it to save. The
// program's windows are then closed the way their close button closes them, one modal loop
// after the other from the innermost out, so that each dialog procedure runs its own close
// (the main window's saves the settings) and the program ends as after a normal close.
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include "pmint.h"

namespace pm {
namespace {

int signalPipe[2] = {-1, -1};
bool ending = false;
QTimer *closer = nullptr;
QPointer<QWidget> closing; // the frame last asked to close

// Async-signal-safe: only a byte into the pipe; the main thread does the rest.
void OnEndSignal(int signo) {
  int saved = errno;
  unsigned char b = (unsigned char)signo;
  if (write(signalPipe[1], &b, 1) < 0) {
    // The pipe is full of earlier signals; one of them is enough.
  }
  errno = saved;
}

// The frame whose modal loop runs innermost: every frame outside it has been disabled by the
// loop inside it, so it is the one frame in a modal loop that is still enabled.
QWidget *InnermostModalFrame() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->property("pm_loop").value<QObject *>() && w->isEnabled() &&
        IsValidHandle(w->property("pm_hwnd").toUInt()))
      return w;
  return nullptr;
}

// One step of the close, run until no modal loop is left: a message box open on top is
// answered as its Escape key answers it; otherwise the innermost dialog is sent WM_CLOSE,
// once, and the next step waits for its loop to end.
void CloseInnermost() {
  if (QWidget *modal = QApplication::activeModalWidget()) {
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
      box->reject();
      return;
    }
  }
  QWidget *frame = InnermostModalFrame();
  if (!frame) {
    closer->stop();
    return;
  }
  if (frame == closing) return;
  closing = frame;
  WinPostMsg(frame->property("pm_hwnd").toUInt(), WM_CLOSE, MPFROMSHORT(CLOSE_SESSIONEND), 0);
}

void OnSignalByte() {
  unsigned char b[16];
  while (read(signalPipe[0], b, sizeof(b)) > 0) {
  }
  if (ending) {
    // A second request while the windows close: the program ends at once, still through
    // exit, so that its exit list keeps what the windows held.
    exit(0);
  }
  ending = true;
  CloseInnermost();
  closer->start();
}

// The session manager's request to save: every dialog frame that is up is sent
// WM_SAVEAPPLICATION, and its procedure saves what it keeps. The session protocol asks a
// client for a local save (what it needs to be started again as it was: a checkpoint, and
// the logouts of some session managers), a global one (its data committed for good) or both;
// Qt turns the first into saveStateRequest, the second into commitDataRequest, and both into
// one of each. The settings file is the program's data and its state alike, so each kind
// saves it, and a request for both saves it once: Qt gives every request a session key of
// its own.
QString savedForKey;

void SaveForSession(QSessionManager &manager) {
  if (!manager.sessionKey().isEmpty() && manager.sessionKey() == savedForKey) return;
  savedForKey = manager.sessionKey();
  for (QWidget *w : QApplication::topLevelWidgets()) {
    HWND hwnd = w->property("pm_hwnd").toUInt();
    // A frame hidden to the panel still runs its loop, and keeps what it would save.
    bool up = w->isVisible() || w->property("pm_loop").value<QObject *>();
    Window *win = hwnd && up ? FromHandle(hwnd) : nullptr;
    if (win && win->isDialog) WinSendMsg(hwnd, WM_SAVEAPPLICATION, 0, 0);
  }
}

} // namespace

void WatchSessionEnd() {
  if (closer || !QApplication::instance()) return;
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  closer = new QTimer(QApplication::instance());
  closer->setInterval(20);
  QObject::connect(closer, &QTimer::timeout, [] { CloseInnermost(); });
  auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read,
                                       QApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] { OnSignalByte(); });
  struct sigaction sa = {};
  sa.sa_handler = OnEndSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int signo : {SIGTERM, SIGHUP, SIGINT}) {
    // A signal the program was started ignoring (nohup's SIGHUP) stays ignored.
    struct sigaction old = {};
    if (sigaction(signo, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signo, &sa, nullptr);
  }
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, SaveForSession);
  QObject::connect(qApp, &QGuiApplication::saveStateRequest, SaveForSession);
}

} // namespace pm
