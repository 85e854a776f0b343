#include "pmtest.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QGroupBox>
#include <QTest>
#include <mutex>

#include "pm/pmctl.h"
#include "pm/pmint.h"
#include "testseam.h"

namespace pmtest {
namespace {
std::mutex boxMutex;
std::vector<MessageBox> boxes;
ULONG boxAnswer = MBID_OK;

ULONG RecordBox(HWND owner, const char *text, const char *caption, ULONG style) {
  std::lock_guard<std::mutex> lock(boxMutex);
  boxes.push_back({owner, text, caption, style});
  return boxAnswer;
}
} // namespace

HAB Init() {
  static HAB hab = [] {
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    HAB h = WinInitialize(0);
    WinCreateMsgQueue(h, 0);
    return h;
  }();
  return hab;
}

void RunUntilIdle(int maxMs) {
  QElapsedTimer t;
  t.start();
  QAbstractEventDispatcher *d = QCoreApplication::eventDispatcher();
  int quiet = 0;
  while (d && t.elapsed() < maxMs && quiet < 3) {
    QCoreApplication::sendPostedEvents();
    quiet = d->processEvents(QEventLoop::AllEvents) ? 0 : quiet + 1;
  }
}

void RunFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qSleep(1);
  }
}

bool RunUntil(bool (*pred)(void *), void *ctx, int maxMs) {
  QElapsedTimer t;
  t.start();
  while (!pred(ctx)) {
    if (t.elapsed() > maxMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qSleep(1);
  }
  return true;
}

void RecordMessageBoxes(ULONG answer) {
  boxAnswer = answer;
  pm::SetMessageBoxHook(RecordBox);
}

std::vector<MessageBox> TakeMessageBoxes() {
  std::lock_guard<std::mutex> lock(boxMutex);
  std::vector<MessageBox> out;
  out.swap(boxes);
  return out;
}

void FailNext(const char *call, ULONG code) { pm::InjectFailure(call, code); }
void ClearFailures() { pm::ClearInjectedFailures(); }

QWidget *Widget(HWND hwnd) {
  pm::Window *w = pm::FromHandle(hwnd);
  return w ? w->widget.data() : nullptr;
}

HWND FromWidget(QWidget *widget) {
  for (QWidget *p = widget; p; p = p->parentWidget()) {
    uint h = p->property("pm_hwnd").toUInt();
    if (h && pm::IsValidHandle(h)) return h;
  }
  return NULLHANDLE;
}

std::string Text(HWND hwnd) {
  char buf[4096];
  WinQueryWindowText(hwnd, sizeof(buf), buf);
  return buf;
}

std::string WidgetText(HWND hwnd) {
  QWidget *w = Widget(hwnd);
  if (!w) return "";
  if (auto *l = qobject_cast<QLabel *>(w)) return pm::FromQt(l->text());
  if (auto *e = qobject_cast<QLineEdit *>(w)) return pm::FromQt(e->text());
  if (auto *b = qobject_cast<QAbstractButton *>(w)) return pm::FromQt(b->text());
  if (auto *g = qobject_cast<QGroupBox *>(w)) return pm::FromQt(g->title());
  if (w->isWindow()) return pm::FromQt(w->windowTitle());
  return Text(hwnd);
}

bool Enabled(HWND hwnd) { return WinIsWindowEnabled(hwnd); }
bool Visible(HWND hwnd) { return WinIsWindowVisible(hwnd); }
bool Checked(HWND hwnd) {
  auto *b = qobject_cast<QAbstractButton *>(Widget(hwnd));
  return b && b->isChecked();
}
ULONG ClassOf(HWND hwnd) {
  pm::Window *w = pm::FromHandle(hwnd);
  return w ? w->cls : 0;
}
USHORT IdOf(HWND hwnd) {
  pm::Window *w = pm::FromHandle(hwnd);
  return w ? w->id : 0;
}
ULONG StyleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }
HWND ParentOf(HWND hwnd) { return WinQueryWindow(hwnd, QW_PARENT); }
std::vector<HWND> Children(HWND hwnd) {
  pm::Window *w = pm::FromHandle(hwnd);
  return w ? w->children : std::vector<HWND>();
}
std::string FontOf(HWND hwnd) { return pm::EffectiveFont(hwnd); }
bool IsHandleValid(HWND hwnd) { return pm::IsValidHandle(hwnd); }

RECTL Geometry(HWND hwnd) {
  SWP swp;
  if (!WinQueryWindowPos(hwnd, &swp)) return {0, 0, 0, 0};
  return {swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
}

void SetPointerPos(LONG x, LONG y) { pm::SetPointerOverride(true, x, y); }
void ReleasePointerPos() { pm::SetPointerOverride(false, 0, 0); }

void Key(HWND hwnd, Qt::Key key, Qt::KeyboardModifiers mods) {
  QWidget *w = Widget(hwnd);
  if (!w) return;
  QWidget *target = w->focusWidget() ? w->focusWidget() : w;
  QTest::keyClick(target, key, mods);
}

HWND FocusWindow() { return FromWidget(QApplication::focusWidget()); }

void FocusKey(Qt::Key key, Qt::KeyboardModifiers mods) {
  if (QWidget *w = QApplication::focusWidget()) QTest::keyClick(w, key, mods);
}

void Click(HWND hwnd, Qt::MouseButton button) {
  if (QWidget *w = Widget(hwnd)) QTest::mouseClick(w, button);
}

void CloseWindow(HWND hwnd) {
  if (QWidget *w = Widget(hwnd)) {
    QCloseEvent e;
    QCoreApplication::sendEvent(w, &e);
  }
}

std::string ScreenshotWidget(QWidget *widget, const std::string &name) {
  if (!widget) return "";
  const char *dir = getenv("TARSEL_SCREENSHOTS");
  QString d = dir ? QString::fromLocal8Bit(dir) : QStringLiteral("screenshots");
  QDir().mkpath(d);
  QString path = d + "/" + QString::fromStdString(name) + ".png";
  if (!widget->grab().save(path)) return "";
  return path.toStdString();
}

bool HourGraphPlotArea(HWND graph, int *left, int *top, int *width, int *height) {
  QRect r = pm::HourGraphPlotArea(graph);
  if (r.isEmpty()) return false;
  *left = r.left(), *top = r.top(), *width = r.width(), *height = r.height();
  return true;
}

std::string Screenshot(HWND hwnd, const std::string &name) {
  return ScreenshotWidget(Widget(hwnd), name);
}

} // namespace pmtest
