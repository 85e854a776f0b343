// Alarms: WM_TIMER when the system clock reaches a given time, and early when the clock
// jumps. Each alarm is a real-time clock timer of the host, which the kernel runs to its
// absolute time and cancels when the clock is set or the machine resumes from sleep; the
// event loop hears of either through the timer's descriptor, so a waiting alarm costs no
// wake-up at all.
#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>
#include <errno.h>
#include <map>
#include <sys/timerfd.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "testseam.h"
#include "pmint.h"

namespace pm {
namespace {

struct Alarm {
  int fd = -1;                         // -1 under a fixed clock: the alarm waits for a jump
  QSocketNotifier *notifier = nullptr;
};

using AlarmKey = std::pair<HWND, ULONG>;
std::map<AlarmKey, Alarm> alarms; // main thread only

void Release(Alarm &alarm) {
  if (alarm.notifier) {
    alarm.notifier->setEnabled(false);
    alarm.notifier->deleteLater();
  }
  if (alarm.fd >= 0) close(alarm.fd);
}

void Forget(const AlarmKey &key) {
  auto it = alarms.find(key);
  if (it == alarms.end()) return;
  Release(it->second);
  alarms.erase(it);
}

void Fire(const AlarmKey &key) {
  Forget(key);
  WinPostMsg(key.first, WM_TIMER, MPFROMLONG(key.second), 0);
}

void FireAll() {
  std::vector<AlarmKey> keys;
  for (const auto &entry : alarms) keys.push_back(entry.first);
  for (const AlarmKey &key : keys) Fire(key);
}

// The fixed clock of the tests was set: every alarm started before now rings, as after a
// jump of the host clock. The alarms live on the main thread; a jump from another thread
// reaches them through its queue.
void OnClockJump() {
  if (OnMainThread()) {
    FireAll();
    return;
  }
  QCoreApplication *app = QCoreApplication::instance();
  if (app) QMetaObject::invokeMethod(app, [] { FireAll(); }, Qt::QueuedConnection);
}

// A timer of the host's real-time clock that expires at utcMs and is cancelled by a jump of
// the clock; -1 when the host gives none.
int ArmClockTimer(int64_t utcMs) {
  int fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd < 0) return -1;
  struct itimerspec when = {};
  if (utcMs > 0) {
    when.it_value.tv_sec = (time_t)(utcMs / 1000);
    when.it_value.tv_nsec = (long)(utcMs % 1000) * 1000000L;
  } else {
    when.it_value.tv_nsec = 1; // an all-zero time would disarm the timer
  }
  if (timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

} // namespace
} // namespace pm

using namespace pm;

extern "C" ULONG APIENTRY WinStartAlarm(HAB, HWND hwnd, ULONG idTimer, int64_t utcMs) {
  if (!OnMainThread()) {
    SetLastError(PMERR_CALL_FROM_WRONG_THREAD);
    return 0;
  }
  if (idTimer == 0 || !FromHandle(hwnd)) return 0;
  static bool hooked = false;
  if (!hooked) {
    dos::SetClockJumpHandler(OnClockJump);
    hooked = true;
  }
  AlarmKey key(hwnd, idTimer);
  Forget(key);

  int64_t fixedNow;
  if (dos::FixedUtcMs(&fixedNow)) {
    // A fixed clock never runs: the alarm is due now or after the clock is next set.
    if (utcMs <= fixedNow)
      WinPostMsg(hwnd, WM_TIMER, MPFROMLONG(idTimer), 0);
    else
      alarms[key] = Alarm();
    return idTimer;
  }

  int fd = ArmClockTimer(utcMs);
  if (fd < 0) return 0;
  Alarm &alarm = alarms[key];
  alarm.fd = fd;
  alarm.notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
  // Readable once: the time has come (the read gives the count) or the clock jumped (the read
  // fails with ECANCELED). Either way the window looks at the clock.
  QObject::connect(alarm.notifier, &QSocketNotifier::activated, [key] {
    auto it = alarms.find(key);
    if (it == alarms.end()) return;
    uint64_t expirations;
    if (read(it->second.fd, &expirations, sizeof expirations) < 0 && errno == EAGAIN) return;
    Fire(key);
  });
  return idTimer;
}

extern "C" BOOL APIENTRY WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
  if (!OnMainThread()) return FALSE;
  AlarmKey key(hwnd, idTimer);
  if (alarms.find(key) == alarms.end()) return FALSE;
  Forget(key);
  return TRUE;
}
