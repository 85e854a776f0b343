// The display-specific part of start-up: which Qt platform the program runs on, and the probes
// of the X display and the Wayland display that let WinInitialize fail instead of Qt ending
// the process. Also what the placement of windows reads from the X server itself.
#include <QApplication>
#include <QThreadPool>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <string>

#include "pmint.h"

namespace pm {
namespace {

char appName[] = "tarsel";
char platformOption[] = "-platform";
char platformX[] = "xcb";
char platformWayland[] = "wayland";
int appArgc = 1;
char *appArgv[] = {appName, platformOption, platformX, nullptr};

// Why the display could not be had, for WinQueryDisplayFailure.
ULONG failure = DSF_NONE;
std::string failedName, failedPath;

void Fail(ULONG why, const char *name, const std::string &path = "") {
  failure = why;
  failedName = name ? name : "";
  failedPath = path;
}

// Qt ends the whole process when its platform cannot open the display. The X display is
// opened here first, as Qt's X platform opens it, so that WinInitialize fails instead and the
// program ends the documented way and can say why (WinQueryDisplayFailure) on stderr, where
// it can be read when no message box can be shown.
xcb_connection_t *OpenXDisplay() {
  const char *display = getenv("DISPLAY");
  if (!display || !*display) {
    Fail(DSF_NO_DISPLAY, nullptr);
    return nullptr;
  }
  xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
  if (connection && !xcb_connection_has_error(connection)) return connection;
  if (connection) xcb_disconnect(connection);
  Fail(DSF_X_NOT_OPENED, display);
  return nullptr;
}

// The Wayland compositor's socket, as its client library finds it: WAYLAND_DISPLAY is a path,
// or a name in XDG_RUNTIME_DIR. Tried here first for the same reason as the X display.
bool ReachWaylandDisplay() {
  const char *name = getenv("WAYLAND_DISPLAY");
  const char *runtime = getenv("XDG_RUNTIME_DIR");
  std::string path = name ? name : "";
  if (path.empty() || path[0] != '/') path = std::string(runtime ? runtime : "") + "/" + path;
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  bool fits = path.size() < sizeof(address.sun_path);
  if (fits) memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = fits ? socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
  bool reached = fd >= 0 && connect(fd, (sockaddr *)&address, sizeof(address)) == 0;
  if (fd >= 0) close(fd);
  if (!reached) Fail(DSF_WAYLAND_UNREACHABLE, name, path);
  return reached;
}

// The connection to the X server that Qt's X platform opened; null on another platform.
xcb_connection_t *QtXConnection() {
  auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

} // namespace

bool XTrayOwned() {
  xcb_connection_t *c = QtXConnection();
  if (!c) return false;
  static const char name[] = "_NET_SYSTEM_TRAY_S0";
  xcb_intern_atom_reply_t *atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof(name) - 1, name), nullptr);
  if (!atom) return false;
  xcb_atom_t selection = atom->atom;
  free(atom);
  if (selection == XCB_ATOM_NONE) return false;
  xcb_get_selection_owner_reply_t *owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
  bool owned = owner && owner->owner != XCB_WINDOW_NONE;
  free(owner);
  return owned;
}

const char *ChooseQtPlatform(const char *qtPlatform, const char *display,
                             const char *waylandDisplay) {
  if (qtPlatform && *qtPlatform) return nullptr;
  if (display && *display) return "xcb";
  if (waylandDisplay && *waylandDisplay) return "wayland";
  return "xcb";
}

bool CreateApplication() {
  // The program places its own windows, which X lets it do, so X it is whenever there is an X
  // display; in a Wayland session without one, Wayland. QT_QPA_PLATFORM, when set, names the
  // platform itself (the tests' offscreen one, for example).
  const char *platform = getenv("QT_QPA_PLATFORM");
  const char *chosen = ChooseQtPlatform(platform, getenv("DISPLAY"), getenv("WAYLAND_DISPLAY"));
  bool onX = chosen ? strcmp(chosen, "xcb") == 0 : strncmp(platform, "xcb", 3) == 0;
  xcb_connection_t *probe = onX ? OpenXDisplay() : nullptr;
  if (onX && !probe) return false;
  if (chosen && strcmp(chosen, "wayland") == 0) {
    if (!ReachWaylandDisplay()) return false;
    appArgv[2] = platformWayland;
  }
  if (chosen) appArgc = 3; // "-platform xcb" or "-platform wayland"
  new QApplication(appArgc, appArgv);
  // Qt's painter splits a fill of many spans (a header section's lines, a gradient) over the
  // global thread pool, which would start a thread per core for the first window's first
  // paint, each with its own stack and heap arena. The program's windows are small and it
  // gives the pool no work of its own, so one helper thread does these fills.
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  // The probe's connection is given back only once Qt has its own: an X server that loses its
  // last client resets, and turns away a client that connects meanwhile.
  if (probe) xcb_disconnect(probe);
  return true;
}

// The frame a reparenting window manager has put around top-level window `window`: the
// window's ancestor just below the root, and where the window lies inside it, read from the
// X server itself. Qt knows the frame from the window manager's _NET_FRAME_EXTENTS or else by
// the same walk, but it keeps what it found the first time; where the frame comes after that
// (weston's window manager, which publishes no extents) it keeps no frame at all.
QMargins XFrameMargins(WId window) {
  xcb_connection_t *c = QtXConnection();
  if (!c || !window) return QMargins();
  xcb_window_t top = (xcb_window_t)window;
  for (;;) {
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
    if (!tree) return QMargins();
    bool atRoot = tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE;
    xcb_window_t parent = tree->parent;
    free(tree);
    if (atRoot) break;
    top = parent;
  }
  if (top == (xcb_window_t)window) return QMargins();
  xcb_get_geometry_reply_t *frame = xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr);
  xcb_get_geometry_reply_t *inner =
      xcb_get_geometry_reply(c, xcb_get_geometry(c, (xcb_window_t)window), nullptr);
  xcb_translate_coordinates_reply_t *at = xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, (xcb_window_t)window, top, 0, 0), nullptr);
  QMargins m;
  if (frame && inner && at) {
    int border = frame->border_width;
    int left = at->dst_x + border, above = at->dst_y + border;
    m = QMargins(left, above, frame->width + 2 * border - left - inner->width,
                 frame->height + 2 * border - above - inner->height);
  }
  free(frame);
  free(inner);
  free(at);
  return m;
}

// Where the X server has window `window`, in root coordinates; (-1, -1) where it cannot say.
QPoint XWindowOrigin(WId window) {
  xcb_connection_t *c = QtXConnection();
  if (!c || !window) return {-1, -1};
  xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen) return {-1, -1};
  xcb_translate_coordinates_reply_t *at = xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, (xcb_window_t)window, screen->root, 0, 0), nullptr);
  QPoint origin = at ? QPoint(at->dst_x, at->dst_y) : QPoint(-1, -1);
  free(at);
  return origin;
}

} // namespace pm

extern "C" ULONG APIENTRY WinQueryDisplayFailure(ULONG cbName, PCHAR pszName, ULONG cbPath,
                                                 PCHAR pszPath) {
  if (pszName && cbName) snprintf(pszName, cbName, "%s", pm::failedName.c_str());
  if (pszPath && cbPath) snprintf(pszPath, cbPath, "%s", pm::failedPath.c_str());
  return pm::failure;
}
