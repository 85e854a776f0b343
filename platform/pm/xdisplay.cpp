// The X-specific part of start-up: which Qt platform the program runs on, and the probe of the
// X display that lets WinInitialize fail instead of Qt ending the process.
#include <QApplication>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

#include "pmint.h"

namespace pm {
namespace {

char appName[] = "tarsel";
char platformOption[] = "-platform";
char platformX[] = "xcb";
int appArgc = 1;
char *appArgv[] = {appName, platformOption, platformX, nullptr};

// Qt ends the whole process when its platform cannot open the display. The X display is
// opened here first, as Qt's X platform opens it, so that WinInitialize fails instead and the
// program ends the documented way, with the reason on stderr, where it can be read when no
// message box can be shown.
xcb_connection_t *OpenXDisplay() {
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

} // namespace

bool CreateApplication() {
  // The program places its own windows, which X lets it do, so X it is, unless
  // QT_QPA_PLATFORM names another platform (the tests' offscreen one, for example).
  const char *platform = getenv("QT_QPA_PLATFORM");
  bool onX = !platform || !*platform || strncmp(platform, "xcb", 3) == 0;
  xcb_connection_t *probe = onX ? OpenXDisplay() : nullptr;
  if (onX && !probe) return false;
  if (!platform || !*platform) appArgc = 3; // "-platform xcb"
  new QApplication(appArgc, appArgv);
  // The probe's connection is given back only once Qt has its own: an X server that loses its
  // last client resets, and turns away a client that connects meanwhile.
  if (probe) xcb_disconnect(probe);
  return true;
}

} // namespace pm
