// The settings file, tarsel.ini: the one module that turns the models (core/settings.h,
// core/forecast.h) into the file's bytes and back.
//
// The file is the 1678-byte record that the program has always written, then a chain of
// chunks. Each chunk is a 4-byte tag, a uint16 version, a uint16 length of what follows (the
// CRC included), the payload, and a CRC-32 of the bytes from the tag to the end of the
// payload; numbers are little-endian. The program's own chunks come first, in this order:
//
//   "TRSX" version 1, always: the last good refresh's time, the first day's date and the
//          refresh interval (SettingsBlock).
//   "TRSO" version 1, when an option differs from its default: the wind and rain units, the
//          panel's two options and the rain notice's hours and chance (OptionsBlock).
//   "TRSW" version 1, when the forecast has any of it: what the record has no room for, so
//          that the next start shows it again (WeatherHead, then the days and the hours):
//          each day's weather code, the string id of its condition's words, its rain and
//          its chance, its wind and where from, sunrise and sunset; the hours; the weather
//          now with its time. A value not known is stored as such (NAN, -1,
//          WEATHER_CODE_NONE), never as 0.
//
// A reader of the record alone sees the file unchanged, and a file without TRSO or TRSW
// loads with the defaults of what they hold.
//
// On load, a chunk this program does not know (another tag, or a later version of a tag it
// knows) is kept as it stood and written back after the program's own chunks on save; none
// of it is used. A damaged chunk (its CRC fails, or its length runs past the end of the file)
// is dropped, and so is everything after it; the chunks before it are kept. One of the
// program's own chunks that is sound but cannot be used (another length, or counts past their
// bounds) gives the defaults of what it holds and is written anew at the next save; a value
// out of its range inside a usable one is read as "not known" (or the option's default), and
// an hour without a real date and minute, or before the hour ahead of it, is left out.
#pragma once
#include <stddef.h>

#include "os2.h"
#include "core/forecast.h"
#include "core/settings.h"

// ---- the record -------------------------------------------------------------------------
#pragma pack(push, 1)
struct ForecastDay {
  char dayName[16];
  char condition[21];
  int32_t conditionClass; // a ConditionClass
  float high;             // degrees Celsius
  float low;
};

struct ForecastTable {
  ForecastDay days[FORECAST_DAYS];
  int16_t dayCount;
};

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

static_assert(sizeof(ForecastDay) == 49);
static_assert(sizeof(ForecastTable) == 492);
static_assert(offsetof(ForecastDay, condition) == 16);
static_assert(offsetof(ForecastDay, conditionClass) == 37);
static_assert(offsetof(ForecastDay, high) == 41);
static_assert(offsetof(ForecastDay, low) == 45);
static_assert(offsetof(ForecastTable, dayCount) == 490);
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
// The models hold the record's texts in fields of the same sizes, so that what a page gave,
// and whatever a file held after a text's terminator, goes back unchanged.
static_assert(sizeof(Day::label) == sizeof(ForecastDay::dayName));
static_assert(sizeof(Day::condition) == sizeof(ForecastDay::condition));
static_assert(sizeof(Settings::url) == sizeof(SettingsRecord::url));
static_assert(sizeof(Settings::proxyHost) == sizeof(SettingsRecord::proxyHost));
static_assert(sizeof(Settings::proxyUser) == sizeof(SettingsRecord::proxyUser));
static_assert(sizeof(Settings::proxyPassword) == sizeof(SettingsRecord::proxyPassword));
static_assert(sizeof(RefreshStatus::text) == sizeof(SettingsRecord::statusText));

// Makes a record read from a file sound: counts, classes, source and view in range, every
// text field terminated inside its field, and the window's place clamped. Everything else is
// kept as read; the temperatures too, which the view shows only when they are plausible.
void RepairSettings(SettingsRecord *rec);
// Brings windowX and windowY into -WINDOW_PLACE_MAX..WINDOW_PLACE_MAX.
void ClampWindowPlace(SettingsRecord *rec);

// ---- the chunks -------------------------------------------------------------------------
#pragma pack(push, 1)
struct ChunkHeader {
  char tag[4];
  uint16_t version;
  uint16_t length; // the bytes after this field: the payload and the CRC
};
#pragma pack(pop)
static_assert(sizeof(ChunkHeader) == 8);
#define CHUNK_CRC_SIZE 4

// The program's own chunk: what the record lacks.
#define SETTINGS_BLOCK_TAG "TRSX"
#define SETTINGS_BLOCK_VERSION 1
struct SettingsExtension {
  int64_t lastRefresh;      // UTC seconds of the last good refresh; 0: none known
  uint32_t firstDay;        // date of the first day as YYYYMMDD, when its reader knew it; 0: not
  uint32_t refreshInterval; // minutes between refreshes by themselves; 0: never
};
#pragma pack(push, 1)
struct SettingsBlock {
  ChunkHeader header;
  int64_t lastRefresh;
  uint32_t firstDay;
  uint32_t refreshInterval;
  uint32_t checksum;
};
#pragma pack(pop)
static_assert(sizeof(SettingsBlock) == 28);
#define SETTINGS_BLOCK_LENGTH (sizeof(SettingsBlock) - sizeof(ChunkHeader))
#define SETTINGS_RECORD_SIZE sizeof(SettingsRecord)
// A file as this program writes it with no chunks kept: the record and TRSX.
#define SETTINGS_FILE_SIZE (sizeof(SettingsRecord) + sizeof(SettingsBlock))
// The most of a file that is read; a chunk that runs past it is one that runs past the end.
#define SETTINGS_FILE_LIMIT (1024 * 1024)

// The options the record has no room for.
#define OPTIONS_BLOCK_TAG "TRSO"
#define OPTIONS_BLOCK_VERSION 1
struct SettingsOptions {
  uint32_t windUnit;   // a WindUnit
  uint32_t rainUnit;   // a RainUnit
  int32_t showInPanel; // 0 or 1
  int32_t closeToPanel;
  uint32_t rainHours;  // 0 to RAIN_HOURS_MAX
  uint32_t rainChance; // 1 to 100
};
#pragma pack(push, 1)
struct OptionsBlock {
  ChunkHeader header;
  uint8_t windUnit;
  uint8_t rainUnit;
  uint8_t showInPanel;
  uint8_t closeToPanel;
  uint8_t rainHours;
  uint8_t rainChance;
  uint32_t checksum;
};
#pragma pack(pop)
static_assert(sizeof(OptionsBlock) == 18);
#define OPTIONS_BLOCK_LENGTH (sizeof(OptionsBlock) - sizeof(ChunkHeader))

// The forecast's values the record has no room for. The days' and the hours' fields are those
// of Day and Hour (core/forecast.h), packed.
#define WEATHER_BLOCK_TAG "TRSW"
#define WEATHER_BLOCK_VERSION 1
#pragma pack(push, 1)
struct WeatherDay {
  int32_t weatherCode;     // WEATHER_CODE_NONE or a WMO code, 0 to 99
  uint16_t conditionWords; // 0 or a condition's string id, IDS_CONDITION_FIRST..LAST
  float precipitation;
  float precipitationChance;
  float windSpeed;
  float windDirection;
  int16_t sunrise;         // -1, or 0 to 1499 minutes after local midnight
  int16_t sunset;
};
struct WeatherHour {
  uint32_t date;           // a date from 1900 on
  int16_t minute;          // 0 to 1499
  float temperature;
  float precipitation;
  float precipitationChance;
  float windSpeed;
  float windDirection;
  int32_t weatherCode;
};
struct WeatherNow {
  uint8_t known;           // 0 or 1; with 0 the rest is zero
  int8_t isDay;            // 1, 0, or -1 when not known
  int64_t time;            // UTC seconds, above 0
  float temperature;
  float feelsLike;
  float windSpeed;
  float windDirection;
  float humidity;
  int32_t weatherCode;
};
// The payload: this, then dayCount WeatherDay and hourCount WeatherHour.
struct WeatherHead {
  uint16_t dayCount;       // 0 to FORECAST_DAYS
  uint16_t hourCount;      // 0 to FORECAST_HOURS
  WeatherNow now;
};
#pragma pack(pop)
static_assert(sizeof(WeatherDay) == 26);
static_assert(sizeof(WeatherHour) == 30);
static_assert(sizeof(WeatherNow) == 34);
static_assert(sizeof(WeatherHead) == 38);
// TRSW's length field for these counts: the payload and the CRC.
#define WEATHER_BLOCK_LENGTH(days, hours)                                                      \
  (sizeof(WeatherHead) + (size_t)(days) * sizeof(WeatherDay) +                                 \
   (size_t)(hours) * sizeof(WeatherHour) + CHUNK_CRC_SIZE)
// The whole of the largest TRSW, which its 16-bit length holds.
#define WEATHER_BLOCK_MAX (sizeof(ChunkHeader) + WEATHER_BLOCK_LENGTH(FORECAST_DAYS, FORECAST_HOURS))
static_assert(WEATHER_BLOCK_LENGTH(FORECAST_DAYS, FORECAST_HOURS) <= 0xFFFF);

// TRSW's values as read, or as the next save writes them.
struct ForecastWeather {
  int dayCount;
  WeatherDay days[FORECAST_DAYS];
  int hourCount;
  WeatherHour hours[FORECAST_HOURS];
  WeatherNow now;
};

// CRC-32, the polynomial of zip and PNG.
uint32_t Crc32(const void *data, size_t size);

// One chunk as it stands in the file.
struct ChunkView {
  ChunkHeader header;
  const unsigned char *bytes; // the whole chunk, from its tag to its CRC
  size_t size;                // sizeof(ChunkHeader) + header.length
};
enum ChunkState {
  CHUNK_SOUND,   // *chunk is filled
  CHUNK_END,     // no bytes are left
  CHUNK_DAMAGED, // the bytes left are no sound chunk: too few for a header, a length that
                 // runs past them or leaves no room for the CRC, or a CRC that fails
};
ChunkState ReadChunk(const unsigned char *bytes, size_t size, ChunkView *chunk);

// The chunks kept from a load, one after the other as they stood; bytes is malloc'd.
struct KeptChunks {
  unsigned char *bytes;
  size_t size;
};
void FreeKeptChunks(KeptChunks *kept);

// The chain after the record, read.
struct ChunkChain {
  SettingsExtension extension; // TRSX's fields, when extensionUsed; else the defaults (zero)
  int extensionUsed;
  SettingsOptions options;     // TRSO's, when optionsUsed; else the defaults
  int optionsUsed;
  ForecastWeather weather;     // TRSW's, when weatherUsed; else nothing known
  int weatherUsed;
  KeptChunks kept;             // the chunks this program does not know, in their order
  size_t keptCount;
  size_t droppedBytes;         // from the first damaged chunk to the end; 0 when none
};
// Reads the `size` bytes after the record. Returns 0 when there was not memory to keep the
// chunks this program does not know; the rest is read all the same.
int ReadChunkChain(const unsigned char *bytes, size_t size, ChunkChain *chain);
// The chain as this program writes it: TRSX of *ext, TRSO of *options when they are not the
// defaults, TRSW of *weather when it holds anything, then the kept chunks. A null options,
// weather or kept has nothing to write. `out` has room for ChunkChainSize bytes; returns the
// bytes written, which are as many.
size_t ChunkChainSize(const SettingsOptions *options, const ForecastWeather *weather,
                      const KeptChunks *kept);
size_t WriteChunkChain(const SettingsExtension *ext, const SettingsOptions *options,
                       const ForecastWeather *weather, const KeptChunks *kept, unsigned char *out);
#define SETTINGS_BLOCK_SIZE sizeof(SettingsBlock)
// The options of a first start.
void DefaultOptions(SettingsOptions *options);

// ---- the models and the file ------------------------------------------------------------
// What a settings file holds, in the models.
struct SettingsContents {
  Settings settings;
  Forecast forecast;
  RefreshStatus status;
  KeptChunks kept;
};
// A file's first `size` bytes into *out: the record made sound (the bytes past the end of a
// short file read as zero), then the chain. out->kept is malloc'd.
void ReadSettingsBytes(const void *bytes, size_t size, SettingsContents *out);
// The file's image of *in, malloc'd, with its length in *size; null without memory. The
// password never reaches the image.
unsigned char *WriteSettingsBytes(const SettingsContents *in, size_t *size);

// The record and TRSX's fields of the models, and back. A dated day without a label of its
// own gets in the record the short label that its date makes ("Mon, Jan 4"), so that a
// reader of the record sees what it always saw.
void ModelsToRecord(const Settings *s, const Forecast *f, const RefreshStatus *status,
                    SettingsRecord *rec, SettingsExtension *ext);
void RecordToModels(const SettingsRecord *rec, const SettingsExtension *ext, Settings *s,
                    Forecast *f, RefreshStatus *status);
// TRSO's and TRSW's values of the models, and back (after RecordToModels, whose days they
// complete). A day whose condition a service's code named gets it again in the user's
// language now, from the string id that TRSW keeps.
void ModelsToChunks(const Settings *s, const Forecast *f, SettingsOptions *options,
                    ForecastWeather *weather);
void ChunksToModels(const SettingsOptions *options, const ForecastWeather *weather, Settings *s,
                    Forecast *f);
