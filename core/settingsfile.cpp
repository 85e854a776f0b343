// The settings file's bytes: the 1678-byte record, then the chain of chunks.
#include "core/settingsfile.h"

#include <stdlib.h>
#include <string.h>

#include "core/dates.h"
#include "core/texts.h"

// ---- the record -------------------------------------------------------------------------

static void Terminate(char *field, size_t size) { field[size - 1] = '\0'; }

void RepairSettings(SettingsRecord *rec) {
  if (rec->source >= SOURCE_COUNT) rec->source = SOURCE_COUNT - 1;
  for (auto &url : rec->url) Terminate(url, sizeof(url));
  ForecastTable &f = rec->forecast;
  if (f.dayCount < 0) f.dayCount = 0;
  if (f.dayCount > FORECAST_DAYS) f.dayCount = FORECAST_DAYS;
  for (ForecastDay &d : f.days) {
    Terminate(d.dayName, sizeof(d.dayName));
    Terminate(d.condition, sizeof(d.condition));
    if (d.conditionClass < 0 || d.conditionClass >= CONDITION_CLASS_COUNT)
      d.conditionClass = CONDITION_OTHER;
  }
  uint32_t v = rec->viewCommand;
  if (v != 0 && v != IDM_VIEW_ICON && v != IDM_VIEW_NAME && v != IDM_VIEW_DETAIL)
    rec->viewCommand = DEFAULT_VIEW_COMMAND;
  Terminate(rec->proxyHost, sizeof(rec->proxyHost));
  Terminate(rec->proxyUser, sizeof(rec->proxyUser));
  Terminate(rec->proxyPassword, sizeof(rec->proxyPassword));
  Terminate(rec->statusText, sizeof(rec->statusText));
  ClampWindowPlace(rec);
}

void ClampWindowPlace(SettingsRecord *rec) {
  if (rec->windowX < -WINDOW_PLACE_MAX) rec->windowX = -WINDOW_PLACE_MAX;
  if (rec->windowX > WINDOW_PLACE_MAX) rec->windowX = WINDOW_PLACE_MAX;
  if (rec->windowY < -WINDOW_PLACE_MAX) rec->windowY = -WINDOW_PLACE_MAX;
  if (rec->windowY > WINDOW_PLACE_MAX) rec->windowY = WINDOW_PLACE_MAX;
}

// The record's field of a day that its date names: the label, then zeros.
static int MadeLabel(uint32_t date, char (&field)[sizeof(ForecastDay::dayName)]) {
  char label[sizeof(field)];
  if (!FormatDayLabel(date, label, sizeof(label))) return 0;
  memset(field, 0, sizeof(field));
  memcpy(field, label, strlen(label));
  return 1;
}

void ModelsToRecord(const Settings *s, const Forecast *f, const RefreshStatus *status,
                    SettingsRecord *rec, SettingsExtension *ext) {
  memset(rec, 0, sizeof(*rec));
  rec->source = s->source;
  memcpy(rec->url, s->url, sizeof(rec->url));
  rec->showIcon = s->showIcon;
  rec->charsetCodepage = s->charsetCodepage;
  rec->celsius = s->celsius;
  int count = f->dayCount < 0 ? 0 : f->dayCount > FORECAST_DAYS ? FORECAST_DAYS : f->dayCount;
  rec->forecast.dayCount = (int16_t)count;
  for (int i = 0; i < FORECAST_DAYS; ++i) {
    const Day &day = f->days[i];
    ForecastDay &d = rec->forecast.days[i];
    memcpy(d.dayName, day.label, sizeof(d.dayName));
    // A day a service dated is shown with the label its date makes; the record has always
    // held that label in English's short form.
    if (i < count && day.label[0] == '\0' && day.date != 0) MadeLabel(day.date, d.dayName);
    memcpy(d.condition, day.condition, sizeof(d.condition));
    d.conditionClass = day.conditionClass;
    // The temperatures' bits as they are, whatever a NaN a file held.
    memcpy(&d.high, &day.high, sizeof(d.high));
    memcpy(&d.low, &day.low, sizeof(d.low));
  }
  rec->viewCommand = s->viewCommand;
  memcpy(rec->proxyHost, s->proxyHost, sizeof(rec->proxyHost));
  rec->proxyPort = s->proxyPort;
  memcpy(rec->proxyUser, s->proxyUser, sizeof(rec->proxyUser));
  // The password never reaches the disk.
  rec->windowX = s->windowX;
  rec->windowY = s->windowY;
  if (status) {
    memcpy(rec->statusText, status->text, sizeof(rec->statusText));
    rec->lastRefreshFailed = status->failed;
  }
  ext->lastRefresh = f->fetched;
  ext->firstDay = FirstDayDate(f);
  ext->refreshInterval = s->refreshInterval;
}

void RecordToModels(const SettingsRecord *rec, const SettingsExtension *ext, Settings *s,
                    Forecast *f, RefreshStatus *status) {
  memset(s, 0, sizeof(*s));
  s->source = rec->source;
  memcpy(s->url, rec->url, sizeof(s->url));
  s->showIcon = rec->showIcon;
  s->charsetCodepage = rec->charsetCodepage;
  s->celsius = rec->celsius;
  s->viewCommand = rec->viewCommand;
  memcpy(s->proxyHost, rec->proxyHost, sizeof(s->proxyHost));
  s->proxyPort = rec->proxyPort;
  memcpy(s->proxyUser, rec->proxyUser, sizeof(s->proxyUser));
  memcpy(s->proxyPassword, rec->proxyPassword, sizeof(s->proxyPassword));
  s->windowX = rec->windowX;
  s->windowY = rec->windowY;
  s->refreshInterval = ext->refreshInterval;

  ClearForecast(f);
  f->fetched = ext->lastRefresh;
  f->dayCount = rec->forecast.dayCount;
  // The file dates the first day; the others follow it one a day, as every reader that
  // dates its days gives them. A later day that the file left without a label had no date
  // its reader could read, so it gets none here either, and the next save leaves it as it
  // was; the first day's date is kept all the same, since the file names it.
  int32_t first = ValidDate(ext->firstDay) ? DayNumber(ext->firstDay) : 0;
  for (int i = 0; i < FORECAST_DAYS; ++i) {
    const ForecastDay &d = rec->forecast.days[i];
    Day &day = f->days[i];
    memcpy(day.label, d.dayName, sizeof(day.label));
    memcpy(day.condition, d.condition, sizeof(day.condition));
    day.conditionClass = d.conditionClass;
    memcpy(&day.high, &d.high, sizeof(day.high));
    memcpy(&day.low, &d.low, sizeof(day.low));
    if (first && (i == 0 || day.label[0] != '\0')) day.date = DateOfDayNumber(first + i);
    // A label that is the one the day's date makes was made so, not given by a page: the day
    // is named by its date again where it is shown, and the next save makes the same bytes.
    char made[sizeof(d.dayName)];
    if (day.date && MadeLabel(day.date, made) && memcmp(made, d.dayName, sizeof(made)) == 0)
      memset(day.label, 0, sizeof(day.label));
  }
  if (status) {
    memcpy(status->text, rec->statusText, sizeof(status->text));
    status->failed = rec->lastRefreshFailed;
  }
}

// ---- the chunks -------------------------------------------------------------------------

// Bit by bit: the chunks are small, and read and written once a run.
uint32_t Crc32(const void *data, size_t size) {
  const unsigned char *p = (const unsigned char *)data;
  uint32_t crc = 0xFFFFFFFFu;
  while (size--) {
    crc ^= *p++;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

ChunkState ReadChunk(const unsigned char *bytes, size_t size, ChunkView *chunk) {
  if (size == 0) return CHUNK_END;
  if (size < sizeof(ChunkHeader)) return CHUNK_DAMAGED;
  memcpy(&chunk->header, bytes, sizeof(chunk->header));
  size_t length = chunk->header.length;
  if (length < CHUNK_CRC_SIZE || length > size - sizeof(ChunkHeader)) return CHUNK_DAMAGED;
  size_t covered = sizeof(ChunkHeader) + length - CHUNK_CRC_SIZE;
  uint32_t crc;
  memcpy(&crc, bytes + covered, sizeof(crc));
  if (crc != Crc32(bytes, covered)) return CHUNK_DAMAGED;
  chunk->bytes = bytes;
  chunk->size = sizeof(ChunkHeader) + length;
  return CHUNK_SOUND;
}

void FreeKeptChunks(KeptChunks *kept) {
  free(kept->bytes);
  kept->bytes = nullptr;
  kept->size = 0;
}

static int IsOwnTag(const ChunkView *chunk) {
  return memcmp(chunk->header.tag, SETTINGS_BLOCK_TAG, sizeof(chunk->header.tag)) == 0;
}

// TRSX of this program's version: its fields when they can be used. One that is not (another
// length, or a value out of range) gives the defaults and is replaced at the next save.
static int ReadExtension(const ChunkView *chunk, SettingsExtension *ext) {
  if (chunk->header.length != SETTINGS_BLOCK_LENGTH) return 0;
  SettingsBlock block;
  memcpy(&block, chunk->bytes, sizeof(block));
  if (block.lastRefresh < 0 || block.refreshInterval > REFRESH_INTERVAL_MAX) return 0;
  if (block.firstDay != 0 && !ValidDate(block.firstDay)) return 0;
  ext->lastRefresh = block.lastRefresh;
  ext->firstDay = block.firstDay;
  ext->refreshInterval = block.refreshInterval;
  return 1;
}

int ReadChunkChain(const unsigned char *bytes, size_t size, ChunkChain *chain) {
  memset(chain, 0, sizeof(*chain));
  int ok = 1;
  int ownSeen = 0;
  size_t at = 0;
  ChunkView chunk;
  for (;;) {
    ChunkState state = ReadChunk(bytes + at, size - at, &chunk);
    if (state == CHUNK_END) break;
    if (state == CHUNK_DAMAGED) {
      chain->droppedBytes = size - at;
      break;
    }
    at += chunk.size;
    if (IsOwnTag(&chunk) && chunk.header.version <= SETTINGS_BLOCK_VERSION) {
      // This program's own chunk is read once; it writes it anew on every save, so a second
      // copy, or an earlier version, has nothing to keep.
      if (!ownSeen && chunk.header.version == SETTINGS_BLOCK_VERSION)
        chain->extensionUsed = ReadExtension(&chunk, &chain->extension);
      ownSeen = 1;
      continue;
    }
    // Another tag, or a later version of this one: kept as it stands, none of it used.
    unsigned char *grown = (unsigned char *)realloc(chain->kept.bytes, chain->kept.size + chunk.size);
    if (!grown) {
      ok = 0;
      continue;
    }
    memcpy(grown + chain->kept.size, chunk.bytes, chunk.size);
    chain->kept.bytes = grown;
    chain->kept.size += chunk.size;
    ++chain->keptCount;
  }
  if (!chain->extensionUsed) memset(&chain->extension, 0, sizeof(chain->extension));
  return ok;
}

void WriteChunkChain(const SettingsExtension *ext, const KeptChunks *kept, unsigned char *out) {
  SettingsBlock block;
  memset(&block, 0, sizeof(block));
  memcpy(block.header.tag, SETTINGS_BLOCK_TAG, sizeof(block.header.tag));
  block.header.version = SETTINGS_BLOCK_VERSION;
  block.header.length = SETTINGS_BLOCK_LENGTH;
  block.lastRefresh = ext->lastRefresh;
  block.firstDay = ext->firstDay;
  block.refreshInterval = ext->refreshInterval;
  block.checksum = Crc32(&block, offsetof(SettingsBlock, checksum));
  memcpy(out, &block, sizeof(block));
  if (kept && kept->size) memcpy(out + sizeof(block), kept->bytes, kept->size);
}

// ---- the models and the file ------------------------------------------------------------

void ReadSettingsBytes(const void *bytes, size_t size, SettingsContents *out) {
  SettingsRecord record;
  memset(&record, 0, sizeof(record));
  if (bytes) memcpy(&record, bytes, size < sizeof(record) ? size : sizeof(record));
  RepairSettings(&record);
  ChunkChain chain;
  if (bytes && size > sizeof(record))
    ReadChunkChain((const unsigned char *)bytes + sizeof(record), size - sizeof(record), &chain);
  else
    memset(&chain, 0, sizeof(chain));
  RecordToModels(&record, &chain.extension, &out->settings, &out->forecast, &out->status);
  out->kept = chain.kept;
}

unsigned char *WriteSettingsBytes(const SettingsContents *in, size_t *size) {
  *size = sizeof(SettingsRecord) + SETTINGS_BLOCK_SIZE + in->kept.size;
  unsigned char *image = (unsigned char *)malloc(*size);
  if (!image) return nullptr;
  SettingsRecord record;
  SettingsExtension ext;
  ModelsToRecord(&in->settings, &in->forecast, &in->status, &record, &ext);
  memcpy(image, &record, sizeof(record));
  WriteChunkChain(&ext, &in->kept, image + sizeof(record));
  return image;
}
