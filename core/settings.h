// The settings record: all persistent state, and the exact image of tarsel.ini.
#pragma once
#include "os2.h"
#include "core/forecast.h"
#include "res/resids.h"

#pragma pack(push, 1)
struct SettingsRecord {
  uint16_t source;
  char url[SOURCE_COUNT][256];
  int32_t showIcon;
  uint32_t charsetCodepage;
  int32_t celsius;
  ForecastTable forecast;
  uint32_t viewCommand;
  char proxyHost[64];
  uint32_t proxyPort;
  char proxyUser[32];
  char proxyPassword[32];
  int32_t windowX;
  int32_t windowY;
  char statusText[256];
  int32_t lastRefreshFailed;
};
#pragma pack(pop)

static_assert(sizeof(SettingsRecord) == 1678);
static_assert(offsetof(SettingsRecord, url) == 2);
static_assert(offsetof(SettingsRecord, showIcon) == 770);
static_assert(offsetof(SettingsRecord, charsetCodepage) == 774);
static_assert(offsetof(SettingsRecord, celsius) == 778);
static_assert(offsetof(SettingsRecord, forecast) == 782);
static_assert(offsetof(SettingsRecord, viewCommand) == 1274);
static_assert(offsetof(SettingsRecord, proxyHost) == 1278);
static_assert(offsetof(SettingsRecord, proxyPort) == 1342);
static_assert(offsetof(SettingsRecord, proxyUser) == 1346);
static_assert(offsetof(SettingsRecord, proxyPassword) == 1378);
static_assert(offsetof(SettingsRecord, windowX) == 1410);
static_assert(offsetof(SettingsRecord, windowY) == 1414);
static_assert(offsetof(SettingsRecord, statusText) == 1418);
static_assert(offsetof(SettingsRecord, lastRefreshFailed) == 1674);

extern SettingsRecord settings;
// The settings file in use, in the original form (backslashes); set once at start-up.
extern char *settingsPath;

// The settings file's name: the executable's full name up to and including its last
// backslash, then "tarsel.ini". Only a backslash separates directories.
char *MakeSettingsPath(const char *exeName);
// The settings file of the program whose executable is exeName (its full name): an installed
// program keeps it in its folder under the user's settings folder, a portable folder beside
// the executable. Either way the name is made by MakeSettingsPath.
char *SettingsPathFor(const char *exeName);


// What the record lacks lives in a tagged block after its 1678 bytes, so that a reader of the
// record alone sees the file unchanged. In memory it is this, beside `settings` and under the
// same lock.
struct SettingsExtension {
  int64_t lastRefresh;      // UTC seconds of the last good refresh; 0: none known
  uint32_t firstDay;        // date of the first day as YYYYMMDD, when its reader knew it; 0: not
  uint32_t refreshInterval; // minutes between refreshes by themselves; 0: never
};
extern SettingsExtension settingsExtension;

#define REFRESH_INTERVAL_MAX 1440

// The block in the file, little-endian and packed: the tag "TRSX", the version, the number of
// bytes that follow the length field, the three fields above, and a CRC-32 of everything
// before it. A block that is short, not tagged, of another version or length, failing its
// checksum or holding a value out of range is not used: its fields keep their defaults.
#define SETTINGS_BLOCK_TAG "TRSX"
#define SETTINGS_BLOCK_VERSION 1
#pragma pack(push, 1)
struct SettingsBlock {
  char tag[4];
  uint16_t version;
  uint16_t length;
  int64_t lastRefresh;
  uint32_t firstDay;
  uint32_t refreshInterval;
  uint32_t checksum;
};
#pragma pack(pop)
static_assert(sizeof(SettingsBlock) == 28);
#define SETTINGS_BLOCK_LENGTH (sizeof(SettingsBlock) - offsetof(SettingsBlock, lastRefresh))
#define SETTINGS_FILE_SIZE (sizeof(SettingsRecord) + sizeof(SettingsBlock))

// Reads the block from the `size` bytes that follow the record in a file. Returns 1 and
// fills *ext when the block is sound; otherwise returns 0 and *ext holds the defaults.
int ReadSettingsBlock(const void *bytes, size_t size, SettingsExtension *ext);
// The block image of *ext, sizeof(SettingsBlock) bytes.
void WriteSettingsBlock(const SettingsExtension *ext, SettingsBlock *block);

// What a program without a settings file starts with, and what every writer of a fresh record
// (the program, tarsel-ini, the benches) uses: source 0, the three sources' own URLs, degrees
// Celsius, the detail view, no proxy and the usual proxy port.
#define DEFAULT_VIEW_COMMAND IDM_VIEW_DETAIL
#define DEFAULT_PROXY_PORT 8080
// The default record into *rec; every other field zero.
void DefaultSettings(SettingsRecord *rec);

void LoadSettings(void);
APIRET SaveSettings(void);
// Claims the settings file for this process, so that no other copy runs on it: NO_ERROR,
// ERROR_SHARING_VIOLATION while another copy holds it, the code of a lock file that cannot be
// trusted (DosClaimFile's), or another code when no claim can be made there (a read-only
// folder; ERROR_PATH_NOT_FOUND when a missing folder cannot be made). An installed program's
// settings folder is made first if it is not there yet, as its first save would make it.
APIRET ClaimSettingsFile(void);

// Makes a record read from a file sound: counts, classes, source and view in range, every
// text field terminated inside its field, and the window's place clamped. Everything else is
// kept as read; the temperatures too, which the view shows only when they are plausible.
void RepairSettings(SettingsRecord *rec);

// The farthest a stored window place may lie from the desktop's origin, either way. Far more
// than any desktop spans (a place off the desktop is applied as it stands), and little enough
// that the placement's sums with the window's size and frame cannot overflow.
#define WINDOW_PLACE_MAX 1000000
// Brings windowX and windowY into -WINDOW_PLACE_MAX..WINDOW_PLACE_MAX.
void ClampWindowPlace(SettingsRecord *rec);

// The view shows a day's high or low only when it is a number from -100 to +100 degrees
// Celsius as the view rounds it, to a tenth (so 212 F, which the parsers store as 100.006,
// is in); NaN, an infinity or 1e30 from a damaged file or page are shown as unknown and kept
// in the record as they came.
#define TEMPERATURE_SHOWN_MAX 100.0f
int ShowableTemperature(float celsius);

// The main thread and the retrieval worker share the record. The fields both touch
// (source, url, proxyHost, proxyPort, charsetCodepage, celsius, the forecast, statusText,
// lastRefreshFailed) are read and written only while this lock is held.
void LockSettings(void);
void UnlockSettings(void);
