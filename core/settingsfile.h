// The settings file, tarsel.ini: the one module that turns the models (core/settings.h,
// core/forecast.h) into the file's bytes and back.
//
// The file is the 1678-byte record that the program has always written, then a chain of
// chunks. Each chunk is a 4-byte tag, a uint16 version, a uint16 length of what follows (the
// CRC included), the payload, and a CRC-32 of the bytes from the tag to the end of the
// payload; numbers are little-endian. The first chunk is "TRSX" version 1, with the last good
// refresh's time, the first day's date and the refresh interval. A reader of the record alone
// sees the file unchanged.
//
// On load, a chunk this program does not know (another tag, or a later version of a tag it
// knows) is kept as it stood and written back after the program's own chunks on save; none
// of it is used. A damaged chunk (its CRC fails, or its length runs past the end of the file)
// is dropped, and so is everything after it; the chunks before it are kept.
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
  KeptChunks kept;             // the chunks this program does not know, in their order
  size_t keptCount;
  size_t droppedBytes;         // from the first damaged chunk to the end; 0 when none
};
// Reads the `size` bytes after the record. Returns 0 when there was not memory to keep the
// chunks this program does not know; the rest is read all the same.
int ReadChunkChain(const unsigned char *bytes, size_t size, ChunkChain *chain);
// The chain as this program writes it: TRSX of *ext, then the kept chunks. `out` has room
// for SETTINGS_BLOCK_SIZE + kept->size bytes.
void WriteChunkChain(const SettingsExtension *ext, const KeptChunks *kept, unsigned char *out);
#define SETTINGS_BLOCK_SIZE sizeof(SettingsBlock)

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
