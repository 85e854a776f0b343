// The settings in memory: what the program works with, under one lock, beside the forecast
// on screen. The file's bytes are core/settingsfile.h's alone.
#pragma once
#include "os2.h"
#include "core/forecast.h"
#include "res/resids.h"

// The settings the user chooses and the program keeps for the next start.
struct Settings {
  uint16_t source;                  // 0 to SOURCE_COUNT - 1
  char url[SOURCE_COUNT][256];      // each source's field: a URL, a position or a place
  int32_t showIcon;
  uint32_t charsetCodepage;         // the pages' code page; 0: the program's own
  int32_t celsius;                  // nonzero: degrees Celsius, else Fahrenheit
  uint32_t viewCommand;             // the view's menu command; 0: none chosen
  char proxyHost[64];               // "" for no proxy
  uint32_t proxyPort;
  char proxyUser[32];
  char proxyPassword[32];           // kept for this run only: never saved
  int32_t windowX;                  // the window's place on the desktop, each within
  int32_t windowY;                  // -WINDOW_PLACE_MAX..WINDOW_PLACE_MAX
  uint32_t refreshInterval;         // minutes between refreshes by themselves; 0: never
  uint32_t windUnit;                // a WindUnit (core/units.h); km/h by default
  uint32_t rainUnit;                // a RainUnit; millimetres by default
  // The icon in the desktop's panel and the rain notice, as the options page sets them.
  int32_t showInPanel;              // the icon is shown while the desktop has a host for it
  int32_t closeToPanel;             // closing the window hides it to the icon
  uint32_t rainHours;               // hours ahead the rain notice looks, 0 to RAIN_HOURS_MAX;
                                    // none at all turns the notice off
  uint32_t rainChance;              // the least chance of rain it tells of, 1 to 100 percent
};

#define REFRESH_INTERVAL_MAX 1440
#define RAIN_HOURS_MAX 12
#define DEFAULT_RAIN_CHANCE 70

// The farthest a stored window place may lie from the desktop's origin, either way. Far more
// than any desktop spans (a place off the desktop is applied as it stands), and little enough
// that the placement's sums with the window's size and frame cannot overflow.
#define WINDOW_PLACE_MAX 1000000

// What the last refresh said on the status line, and whether it failed. It is no setting:
// it belongs with the refresh's state (net/fetch.h keeps it). The settings file's record has
// always held it, so the file's reader and writer take it as an argument.
#define STATUS_TEXT_SIZE 256
struct RefreshStatus {
  char text[STATUS_TEXT_SIZE];
  int32_t failed;
};

// The settings, and the forecast on screen and in the file (the last good refresh's).
extern Settings settings;
extern Forecast forecast;
// The settings file in use, in the original form (backslashes); set once at start-up.
extern char *settingsPath;

// The settings file's name: the executable's full name up to and including its last
// backslash, then "tarsel.ini". Only a backslash separates directories.
char *MakeSettingsPath(const char *exeName);
// The settings file of the program whose executable is exeName (its full name): an installed
// program keeps it in its folder under the user's settings folder, a portable folder beside
// the executable. Either way the name is made by MakeSettingsPath.
char *SettingsPathFor(const char *exeName);

// What a program without a settings file starts with, and what every writer of a fresh file
// (the program, tarsel-ini, the benches) uses: source 0, the three sources' own URLs, degrees
// Celsius, the detail view, no proxy and the usual proxy port, km/h and millimetres, neither
// the panel's icon nor the rain notice, and a notice's chance of DEFAULT_RAIN_CHANCE.
#define DEFAULT_VIEW_COMMAND IDM_VIEW_DETAIL
#define DEFAULT_PROXY_PORT 8080
// The default settings into *s; every other field zero.
void DefaultSettings(Settings *s);

// Reads the settings file into `settings`, `forecast` and *status (the defaults and no
// forecast when there is none), and keeps the chunks of the file that this program does not
// read, for the next save.
void LoadSettings(RefreshStatus *status);
// Writes `settings`, `forecast`, *status and the chunks kept from the load in one write.
APIRET SaveSettings(const RefreshStatus *status);
// Claims the settings file for this process, so that no other copy runs on it: NO_ERROR,
// ERROR_SHARING_VIOLATION while another copy holds it, the code of a lock file that cannot be
// trusted (DosClaimFile's), or another code when no claim can be made there (a read-only
// folder; ERROR_PATH_NOT_FOUND when a missing folder cannot be made). An installed program's
// settings folder is made first if it is not there yet, as its first save would make it.
APIRET ClaimSettingsFile(void);

// The main thread and the retrieval worker share the settings, the forecast and the
// refresh's status. The fields both touch (source, url, proxyHost, proxyPort,
// charsetCodepage, celsius, the forecast, the status) are read and written only while this
// lock is held.
void LockSettings(void);
void UnlockSettings(void);
