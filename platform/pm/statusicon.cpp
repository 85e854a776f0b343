// Status icons in the desktop's panel, and notices through its notification service.
//
// The icon is Qt's QSystemTrayIcon, which speaks StatusNotifierItem over D-Bus where a host
// has registered with the session's StatusNotifierWatcher, and docks into an XEmbed system
// tray elsewhere. Whether a host is there is watched here: the watcher's name on the bus and
// its host signals tell of the D-Bus kind as they happen, and the X tray's selection is
// looked at every few seconds while an icon exists and no D-Bus host does. The owner window
// hears of every change.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "pmcnr.h"

namespace pm {
namespace {

const char kWatcherService[] = "org.kde.StatusNotifierWatcher";
const char kWatcherPath[] = "/StatusNotifierWatcher";
const char kNoticeService[] = "org.freedesktop.Notifications";
// How often the X tray's selection is looked at while an icon exists: it has no signal the
// program could hear without a window of its own on the selection.
const int kTrayPollMs = 2000;

// Bit 29 tags a status icon handle, apart from windows (bit 31) and pointers (bit 30).
const ULONG kIconTag = 0x20000000u;

struct StatusIcon {
  HWND owner = NULLHANDLE;
  USHORT id = 0;
  // Goes with the application, whose widgets an X tray's icon is made of, should the program
  // end without destroying it.
  QPointer<QSystemTrayIcon> tray;
  HWND menu = NULLHANDLE;
};

std::vector<std::unique_ptr<StatusIcon>> icons; // by slot; null where free
std::vector<uint16_t> generations;
QObject *hostWatch = nullptr; // lives while any icon does
QTimer *trayPoll = nullptr;   // runs only while no D-Bus host is there
bool hostKnown = false;       // what the owners were last told

HSTATUSICON MakeHandle(size_t index) {
  return kIconTag | ((ULONG)(generations[index] & 0x1FFF) << 16) | (ULONG)index;
}

StatusIcon *FromIconHandle(HSTATUSICON hsi) {
  if ((hsi & 0xE0000000u) != kIconTag || !OnMainThread()) return nullptr;
  size_t index = hsi & 0xFFFF;
  if (index >= icons.size() || !icons[index] || !icons[index]->tray || MakeHandle(index) != hsi)
    return nullptr;
  return icons[index].get();
}

bool SessionBusUp() { return QDBusConnection::sessionBus().isConnected(); }

bool NameOnBus(const char *name) {
  QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
  return bus && bus->isServiceRegistered(QString::fromLatin1(name)).value();
}

// A StatusNotifierWatcher is there and says that a host has registered with it.
bool DBusHostPresent() {
  if (!SessionBusUp() || !NameOnBus(kWatcherService)) return false;
  QDBusMessage ask = QDBusMessage::createMethodCall(
      QString::fromLatin1(kWatcherService), QString::fromLatin1(kWatcherPath),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  ask << QString::fromLatin1(kWatcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
  QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, 2000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

// Either kind of host; the X tray is looked at every few seconds only while there is no
// D-Bus host, which is heard of as it changes and costs no wake-up.
bool HostPresent() {
  bool dbus = DBusHostPresent();
  if (trayPoll) {
    if (dbus)
      trayPoll->stop();
    else if (!trayPoll->isActive())
      trayPoll->start();
  }
  return dbus || XTrayOwned();
}

void TellOwners(bool present) {
  for (auto &icon : icons)
    if (icon) WinPostMsg(icon->owner, WM_STATUSHOST, MPFROMLONG(present ? TRUE : FALSE), 0);
}

// Looks at the host again; owners hear only of a change. An icon whose host has come back is
// shown again, which registers it with the new host.
void CheckHost() {
  bool present = HostPresent();
  if (present == hostKnown) return;
  hostKnown = present;
  if (present)
    for (auto &icon : icons)
      if (icon && icon->tray && !icon->tray->icon().isNull()) {
        icon->tray->hide();
        icon->tray->show();
      }
  TellOwners(present);
}

// Hears of the D-Bus host's changes: the watcher's name changing owner, and its signals that a
// host registered or went. Each is looked at once the bus has settled.
class HostWatch : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
public slots:
  void Changed() { QTimer::singleShot(100, this, CheckHost); }
};

void StartHostWatch() {
  if (hostWatch) return;
  auto *watch = new HostWatch(QApplication::instance());
  hostWatch = watch;
  if (SessionBusUp()) {
    auto *watcher = new QDBusServiceWatcher(QString::fromLatin1(kWatcherService),
                                            QDBusConnection::sessionBus(),
                                            QDBusServiceWatcher::WatchForOwnerChange, watch);
    QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, watch,
                     &HostWatch::Changed);
    for (const char *signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
      QDBusConnection::sessionBus().connect(QString(), QString::fromLatin1(kWatcherPath),
                                            QString::fromLatin1(kWatcherService),
                                            QString::fromLatin1(signal), watch, SLOT(Changed()));
  }
  trayPoll = new QTimer(watch);
  trayPoll->setInterval(kTrayPollMs);
  QObject::connect(trayPoll, &QTimer::timeout, watch, CheckHost);
  hostKnown = HostPresent();
}

void StopHostWatch() {
  for (auto &icon : icons)
    if (icon) return;
  delete hostWatch;
  hostWatch = nullptr;
  trayPoll = nullptr;
}

void OnActivated(HSTATUSICON hsi, QSystemTrayIcon::ActivationReason reason) {
  StatusIcon *icon = FromIconHandle(hsi);
  if (!icon) return;
  USHORT code = 0;
  switch (reason) {
  case QSystemTrayIcon::Trigger: code = SIN_ACTIVATE; break;
  case QSystemTrayIcon::Context: code = SIN_CONTEXTMENU; break;
  default: return;
  }
  WinPostMsg(icon->owner, WM_STATUSICON, MPFROM2SHORT(icon->id, code), 0);
}

} // namespace
} // namespace pm

using namespace pm;

extern "C" BOOL APIENTRY WinQueryStatusHost(HAB hab) {
  if (hab != TheAnchorBlock() || !OnMainThread()) return FALSE;
  return HostPresent() ? TRUE : FALSE;
}

extern "C" HSTATUSICON APIENTRY WinCreateStatusIcon(HWND hwndOwner, USHORT id) {
  if (!OnMainThread() || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
    SetLastError(PMERR_CALL_FROM_WRONG_THREAD);
    return NULLHANDLE;
  }
  if (!IsValidHandle(hwndOwner)) {
    SetLastError(PMERR_INVALID_HWND);
    return NULLHANDLE;
  }
  size_t index = 0;
  while (index < icons.size() && icons[index]) ++index;
  if (index >= 0xFFFF) {
    SetLastError(PMERR_INSUFFICIENT_MEMORY);
    return NULLHANDLE;
  }
  if (index == icons.size()) {
    icons.emplace_back();
    generations.push_back(1);
  }
  auto icon = std::make_unique<StatusIcon>();
  icon->owner = hwndOwner;
  icon->id = id;
  icon->tray = new QSystemTrayIcon(QApplication::instance());
  HSTATUSICON hsi = MakeHandle(index);
  QObject::connect(icon->tray.data(), &QSystemTrayIcon::activated,
                   [hsi](QSystemTrayIcon::ActivationReason reason) { OnActivated(hsi, reason); });
  icons[index] = std::move(icon);
  // A window hidden to the panel is the last one shown; the program goes on all the same.
  QApplication::setQuitOnLastWindowClosed(false);
  StartHostWatch();
  return hsi;
}

extern "C" BOOL APIENTRY WinDestroyStatusIcon(HSTATUSICON hsi) {
  StatusIcon *icon = FromIconHandle(hsi);
  if (!icon) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  size_t index = hsi & 0xFFFF;
  delete icon->tray.data();
  HWND menu = icon->menu;
  icons[index].reset();
  generations[index] = (uint16_t)((generations[index] % 0x1FFF) + 1);
  if (menu) WinDestroyWindow(menu);
  StopHostWatch();
  return TRUE;
}

extern "C" BOOL APIENTRY WinSetStatusIconPointer(HSTATUSICON hsi, HPOINTER hptr) {
  StatusIcon *icon = FromIconHandle(hsi);
  if (!icon) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsValidPointer(hptr)) {
    SetLastError(PMERR_INVALID_HPTR);
    return FALSE;
  }
  icon->tray->setIcon(IconFromPointer(hptr));
  if (!icon->tray->isVisible()) icon->tray->show();
  return TRUE;
}

extern "C" BOOL APIENTRY WinSetStatusIconTip(HSTATUSICON hsi, PCSZ pszText) {
  StatusIcon *icon = FromIconHandle(hsi);
  if (!icon) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  icon->tray->setToolTip(pszText ? ToQt(pszText) : QString());
  return TRUE;
}

extern "C" BOOL APIENTRY WinSetStatusIconMenu(HSTATUSICON hsi, HWND hwndMenu) {
  StatusIcon *icon = FromIconHandle(hsi);
  if (!icon) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  QMenu *menu = hwndMenu ? BuildKeptMenu(hwndMenu) : nullptr;
  if (hwndMenu && !menu) {
    SetLastError(PMERR_INVALID_HWND);
    return FALSE;
  }
  HWND old = icon->menu;
  icon->tray->setContextMenu(menu);
  icon->menu = hwndMenu;
  if (old && old != hwndMenu) WinDestroyWindow(old);
  return TRUE;
}

extern "C" BOOL APIENTRY WinNotify(HAB hab, PCSZ pszTitle, PCSZ pszText) {
  if (hab != TheAnchorBlock() || !OnMainThread() || !SessionBusUp()) return FALSE;
  QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
  if (!bus) return FALSE;
  // A service the bus would start on the first call counts as there.
  const QString service = QString::fromLatin1(kNoticeService);
  if (!bus->isServiceRegistered(service).value()) {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
    QDBusMessage names = QDBusConnection::sessionBus().call(ask, QDBus::Block, 2000);
    if (names.type() != QDBusMessage::ReplyMessage || names.arguments().isEmpty() ||
        !names.arguments().first().toStringList().contains(service))
      return FALSE;
  }
  QDBusMessage notify = QDBusMessage::createMethodCall(
      service, QStringLiteral("/org/freedesktop/Notifications"), service, QStringLiteral("Notify"));
  notify << QStringLiteral("Tarsel") << (uint)0 << QStringLiteral(TARSEL_APP_ID)
         << (pszTitle ? ToQt(pszTitle) : QString()) << (pszText ? ToQt(pszText) : QString())
         << QStringList() << QVariantMap() << (int)-1;
  return QDBusConnection::sessionBus().send(notify) ? TRUE : FALSE;
}

#include "statusicon.moc"
