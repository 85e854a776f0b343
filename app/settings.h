// The settings record: all persistent state, and the exact image of tarsel.ini.
#pragma once
#include "os2.h"

#pragma pack(push, 1)
struct ForecastDay {
  char dayName[16];
  char condition[21];
  int32_t conditionClass;
  float high;
  float low;
};

struct ForecastTable {
  ForecastDay days[10];
  int16_t dayCount;
};

struct SettingsRecord {
  uint16_t source;
  char url[3][256];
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

static_assert(sizeof(ForecastDay) == 49);
static_assert(sizeof(ForecastTable) == 492);
static_assert(sizeof(SettingsRecord) == 1678);
static_assert(offsetof(ForecastDay, condition) == 16);
static_assert(offsetof(ForecastDay, conditionClass) == 37);
static_assert(offsetof(ForecastDay, high) == 41);
static_assert(offsetof(ForecastDay, low) == 45);
static_assert(offsetof(ForecastTable, dayCount) == 490);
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

void LoadSettings(void);
APIRET SaveSettings(void);

// Makes a record read from a file sound: counts, classes, source and view in range, and every
// text field terminated inside its field. Everything else is kept as read.
void RepairSettings(SettingsRecord *rec);

// The main thread and the retrieval worker share the record. The fields both touch
// (source, url, proxyHost, proxyPort, charsetCodepage, celsius, the forecast, statusText,
// lastRefreshFailed) are read and written only while this lock is held.
void LockSettings(void);
void UnlockSettings(void);
