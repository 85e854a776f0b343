// The settings file's bytes: the 1678-byte record, then the chain of chunks.
#include "core/settingsfile.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "core/dates.h"
#include "core/texts.h"
#include "core/units.h"
#include "res/resids.h"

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

// ---- the options and the forecast's values in the chunks --------------------------------

void DefaultOptions(SettingsOptions *options) {
  memset(options, 0, sizeof(*options));
  options->rainChance = DEFAULT_RAIN_CHANCE;
}

// Each option in its range; one out of it is its default.
static void SoundOptions(SettingsOptions *o) {
  if (o->windUnit >= WIND_UNIT_COUNT) o->windUnit = WIND_KMH;
  if (o->rainUnit >= RAIN_UNIT_COUNT) o->rainUnit = RAIN_MM;
  o->showInPanel = o->showInPanel ? 1 : 0;
  o->closeToPanel = o->closeToPanel ? 1 : 0;
  if (o->rainHours > RAIN_HOURS_MAX) o->rainHours = 0;
  if (o->rainChance < 1 || o->rainChance > 100) o->rainChance = DEFAULT_RAIN_CHANCE;
}

// A figure as kept: NAN as it is, any other that is no weather NAN too.
static float Figure(float v, Quantity quantity) {
  return isnan(v) || PlausibleValue(v, quantity) ? v : NAN;
}
static int32_t Code(int32_t code) { return code >= 0 && code <= 99 ? code : WEATHER_CODE_NONE; }
static int16_t Minute(int16_t minute) { return minute >= 0 && minute <= 1499 ? minute : -1; }

static void SoundDay(WeatherDay *d) {
  d->weatherCode = Code(d->weatherCode);
  if (d->conditionWords < IDS_CONDITION_FIRST || d->conditionWords > IDS_CONDITION_LAST)
    d->conditionWords = 0;
  d->precipitation = Figure(d->precipitation, QUANTITY_AMOUNT);
  d->precipitationChance = Figure(d->precipitationChance, QUANTITY_PERCENT);
  d->windSpeed = Figure(d->windSpeed, QUANTITY_SPEED);
  d->windDirection = Figure(d->windDirection, QUANTITY_DEGREES);
  d->sunrise = Minute(d->sunrise);
  d->sunset = Minute(d->sunset);
}

static void SoundHour(WeatherHour *h) {
  h->temperature = Figure(h->temperature, QUANTITY_TEMPERATURE);
  h->precipitation = Figure(h->precipitation, QUANTITY_AMOUNT);
  h->precipitationChance = Figure(h->precipitationChance, QUANTITY_PERCENT);
  h->windSpeed = Figure(h->windSpeed, QUANTITY_SPEED);
  h->windDirection = Figure(h->windDirection, QUANTITY_DEGREES);
  h->weatherCode = Code(h->weatherCode);
}

// The weather now made sound; one not known, or without a time, is all zero, as the chunk
// keeps it.
static void SoundNow(WeatherNow *n) {
  if (n->known != 1 || n->time <= 0) {
    memset(n, 0, sizeof(*n));
    return;
  }
  if (n->isDay < -1 || n->isDay > 1) n->isDay = -1;
  n->temperature = Figure(n->temperature, QUANTITY_TEMPERATURE);
  n->feelsLike = Figure(n->feelsLike, QUANTITY_TEMPERATURE);
  n->windSpeed = Figure(n->windSpeed, QUANTITY_SPEED);
  n->windDirection = Figure(n->windDirection, QUANTITY_DEGREES);
  n->humidity = Figure(n->humidity, QUANTITY_PERCENT);
  n->weatherCode = Code(n->weatherCode);
}

void ModelsToChunks(const Settings *s, const Forecast *f, SettingsOptions *options,
                    ForecastWeather *weather) {
  options->windUnit = s->windUnit;
  options->rainUnit = s->rainUnit;
  options->showInPanel = s->showInPanel;
  options->closeToPanel = s->closeToPanel;
  options->rainHours = s->rainHours;
  options->rainChance = s->rainChance;
  SoundOptions(options);

  memset(weather, 0, sizeof(*weather));
  int days = f->dayCount < 0 ? 0 : f->dayCount > FORECAST_DAYS ? FORECAST_DAYS : f->dayCount;
  weather->dayCount = days;
  for (int i = 0; i < days; ++i) {
    const Day &day = f->days[i];
    WeatherDay &d = weather->days[i];
    d.weatherCode = day.weatherCode;
    d.conditionWords = day.conditionWords;
    d.precipitation = day.precipitation;
    d.precipitationChance = day.precipitationChance;
    d.windSpeed = day.windSpeed;
    d.windDirection = day.windDirection;
    d.sunrise = day.sunrise;
    d.sunset = day.sunset;
  }
  int hours = f->hourCount < 0 ? 0 : f->hourCount > FORECAST_HOURS ? FORECAST_HOURS : f->hourCount;
  weather->hourCount = hours;
  for (int i = 0; i < hours; ++i) {
    const Hour &hour = f->hours[i];
    WeatherHour &h = weather->hours[i];
    h.date = hour.date;
    h.minute = hour.minute;
    h.temperature = hour.temperature;
    h.precipitation = hour.precipitation;
    h.precipitationChance = hour.precipitationChance;
    h.windSpeed = hour.windSpeed;
    h.windDirection = hour.windDirection;
    h.weatherCode = hour.weatherCode;
  }
  const CurrentWeather &now = f->now;
  WeatherNow &n = weather->now;
  if (now.known) {
    n.known = 1;
    n.isDay = (int8_t)(now.isDay < -1 || now.isDay > 1 ? -1 : now.isDay);
    n.time = now.time;
    n.temperature = now.temperature;
    n.feelsLike = now.feelsLike;
    n.windSpeed = now.windSpeed;
    n.windDirection = now.windDirection;
    n.humidity = now.humidity;
    n.weatherCode = now.weatherCode;
  }
}

void ChunksToModels(const SettingsOptions *options, const ForecastWeather *weather, Settings *s,
                    Forecast *f) {
  s->windUnit = options->windUnit;
  s->rainUnit = options->rainUnit;
  s->showInPanel = options->showInPanel;
  s->closeToPanel = options->closeToPanel;
  s->rainHours = options->rainHours;
  s->rainChance = options->rainChance;

  // The record's days alone; a value for a slot past them is none of a day's.
  int days = weather->dayCount < f->dayCount ? weather->dayCount : f->dayCount;
  for (int i = 0; i < days; ++i) {
    const WeatherDay &d = weather->days[i];
    Day &day = f->days[i];
    day.weatherCode = d.weatherCode;
    // The words are those of the language the day was read in; they are made again in the
    // user's language now. The condition class, which comes from the code, is the record's.
    ConditionFromWords(&day, d.conditionWords);
    day.precipitation = d.precipitation;
    day.precipitationChance = d.precipitationChance;
    day.windSpeed = d.windSpeed;
    day.windDirection = d.windDirection;
    day.sunrise = d.sunrise;
    day.sunset = d.sunset;
  }
  f->hourCount = weather->hourCount;
  for (int i = 0; i < weather->hourCount; ++i) {
    const WeatherHour &h = weather->hours[i];
    Hour &hour = f->hours[i];
    memset(&hour, 0, sizeof(hour));
    hour.date = h.date;
    hour.minute = h.minute;
    hour.temperature = h.temperature;
    hour.precipitation = h.precipitation;
    hour.precipitationChance = h.precipitationChance;
    hour.windSpeed = h.windSpeed;
    hour.windDirection = h.windDirection;
    hour.weatherCode = h.weatherCode;
  }
  CurrentWeather &now = f->now;
  const WeatherNow &n = weather->now;
  memset(&now, 0, sizeof(now));
  ClearCurrentWeather(&now);
  if (n.known) {
    now.known = 1;
    now.time = n.time;
    now.temperature = n.temperature;
    now.feelsLike = n.feelsLike;
    now.windSpeed = n.windSpeed;
    now.windDirection = n.windDirection;
    now.humidity = n.humidity;
    now.weatherCode = n.weatherCode;
    now.isDay = n.isDay;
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

static int HasTag(const ChunkView *chunk, const char *tag) {
  return memcmp(chunk->header.tag, tag, sizeof(chunk->header.tag)) == 0;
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

// TRSO: its options, each in its range.
static int ReadOptions(const ChunkView *chunk, SettingsOptions *options) {
  if (chunk->header.length != OPTIONS_BLOCK_LENGTH) return 0;
  OptionsBlock block;
  memcpy(&block, chunk->bytes, sizeof(block));
  options->windUnit = block.windUnit;
  options->rainUnit = block.rainUnit;
  options->showInPanel = block.showInPanel;
  options->closeToPanel = block.closeToPanel;
  options->rainHours = block.rainHours;
  options->rainChance = block.rainChance;
  SoundOptions(options);
  return 1;
}

// TRSW: counts within their bounds and the length they make, or nothing is used. Every value
// is made sound; an hour that is not a real date and minute, or that goes back before the
// hour ahead of it, is left out.
static int ReadWeather(const ChunkView *chunk, ForecastWeather *weather) {
  const unsigned char *payload = chunk->bytes + sizeof(ChunkHeader);
  if (chunk->header.length < WEATHER_BLOCK_LENGTH(0, 0)) return 0;
  WeatherHead head;
  memcpy(&head, payload, sizeof(head));
  if (head.dayCount > FORECAST_DAYS || head.hourCount > FORECAST_HOURS ||
      chunk->header.length != WEATHER_BLOCK_LENGTH(head.dayCount, head.hourCount))
    return 0;
  payload += sizeof(head);
  weather->now = head.now;
  SoundNow(&weather->now);
  weather->dayCount = head.dayCount;
  for (int i = 0; i < head.dayCount; ++i, payload += sizeof(WeatherDay)) {
    memcpy(&weather->days[i], payload, sizeof(WeatherDay));
    SoundDay(&weather->days[i]);
  }
  weather->hourCount = 0;
  int64_t last = INT64_MIN;
  for (int i = 0; i < head.hourCount; ++i, payload += sizeof(WeatherHour)) {
    WeatherHour hour;
    memcpy(&hour, payload, sizeof(hour));
    if (!ValidDate(hour.date) || hour.minute < 0 || hour.minute > 1499) continue;
    int64_t at = (int64_t)DayNumber(hour.date) * 1440 + hour.minute;
    if (at < last) continue;
    last = at;
    SoundHour(&hour);
    weather->hours[weather->hourCount++] = hour;
  }
  return 1;
}

static void NoWeather(ForecastWeather *weather) {
  memset(weather, 0, sizeof(*weather));
}

int ReadChunkChain(const unsigned char *bytes, size_t size, ChunkChain *chain) {
  memset(chain, 0, sizeof(*chain));
  DefaultOptions(&chain->options);
  int ok = 1;
  // This program's own chunks are each read once; it writes them anew on every save, so a
  // second copy, or an earlier version, has nothing to keep.
  struct Own {
    const char *tag;
    uint16_t version;
    int seen;
  } own[] = {{SETTINGS_BLOCK_TAG, SETTINGS_BLOCK_VERSION, 0},
             {OPTIONS_BLOCK_TAG, OPTIONS_BLOCK_VERSION, 0},
             {WEATHER_BLOCK_TAG, WEATHER_BLOCK_VERSION, 0}};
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
    Own *mine = nullptr;
    for (Own &o : own)
      if (HasTag(&chunk, o.tag) && chunk.header.version <= o.version) mine = &o;
    if (mine) {
      if (!mine->seen && chunk.header.version == mine->version) {
        if (mine == &own[0])
          chain->extensionUsed = ReadExtension(&chunk, &chain->extension);
        else if (mine == &own[1])
          chain->optionsUsed = ReadOptions(&chunk, &chain->options);
        else
          chain->weatherUsed = ReadWeather(&chunk, &chain->weather);
      }
      mine->seen = 1;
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
  if (!chain->optionsUsed) DefaultOptions(&chain->options);
  if (!chain->weatherUsed) NoWeather(&chain->weather);
  return ok;
}

// TRSO is written when an option is not its default, TRSW when anything of the forecast's
// values is known; a file without them reads as their defaults.
static int OptionsToWrite(const SettingsOptions *options) {
  if (!options) return 0;
  SettingsOptions sound = *options, defaults;
  SoundOptions(&sound);
  DefaultOptions(&defaults);
  return memcmp(&sound, &defaults, sizeof(sound)) != 0;
}

static int DayKnown(const WeatherDay &d) {
  return d.weatherCode != WEATHER_CODE_NONE || d.conditionWords != 0 || !isnan(d.precipitation) ||
         !isnan(d.precipitationChance) || !isnan(d.windSpeed) || !isnan(d.windDirection) ||
         d.sunrise != -1 || d.sunset != -1;
}

static int WeatherToWrite(const ForecastWeather *weather) {
  if (!weather) return 0;
  if (weather->hourCount > 0 || weather->now.known) return 1;
  for (int i = 0; i < weather->dayCount && i < FORECAST_DAYS; ++i)
    if (DayKnown(weather->days[i])) return 1;
  return 0;
}

static int Clamped(int count, int most) { return count < 0 ? 0 : count > most ? most : count; }

size_t ChunkChainSize(const SettingsOptions *options, const ForecastWeather *weather,
                      const KeptChunks *kept) {
  size_t size = SETTINGS_BLOCK_SIZE;
  if (OptionsToWrite(options)) size += sizeof(OptionsBlock);
  if (WeatherToWrite(weather))
    size += sizeof(ChunkHeader) + WEATHER_BLOCK_LENGTH(Clamped(weather->dayCount, FORECAST_DAYS),
                                                       Clamped(weather->hourCount, FORECAST_HOURS));
  if (kept) size += kept->size;
  return size;
}

// A chunk's header at `out`, and its CRC after the payload that follows it; the chunk's size.
static size_t SealChunk(unsigned char *out, const char *tag, uint16_t version, size_t payload) {
  ChunkHeader header;
  memcpy(header.tag, tag, sizeof(header.tag));
  header.version = version;
  header.length = (uint16_t)(payload + CHUNK_CRC_SIZE);
  memcpy(out, &header, sizeof(header));
  uint32_t crc = Crc32(out, sizeof(header) + payload);
  memcpy(out + sizeof(header) + payload, &crc, sizeof(crc));
  return sizeof(header) + payload + CHUNK_CRC_SIZE;
}

static size_t WriteOptions(const SettingsOptions *options, unsigned char *out) {
  SettingsOptions sound = *options;
  SoundOptions(&sound);
  OptionsBlock block;
  block.windUnit = (uint8_t)sound.windUnit;
  block.rainUnit = (uint8_t)sound.rainUnit;
  block.showInPanel = (uint8_t)sound.showInPanel;
  block.closeToPanel = (uint8_t)sound.closeToPanel;
  block.rainHours = (uint8_t)sound.rainHours;
  block.rainChance = (uint8_t)sound.rainChance;
  memcpy(out + sizeof(ChunkHeader), &block.windUnit, OPTIONS_BLOCK_LENGTH - CHUNK_CRC_SIZE);
  return SealChunk(out, OPTIONS_BLOCK_TAG, OPTIONS_BLOCK_VERSION,
                   OPTIONS_BLOCK_LENGTH - CHUNK_CRC_SIZE);
}

static size_t WriteWeather(const ForecastWeather *weather, unsigned char *out) {
  WeatherHead head;
  head.dayCount = (uint16_t)Clamped(weather->dayCount, FORECAST_DAYS);
  head.hourCount = (uint16_t)Clamped(weather->hourCount, FORECAST_HOURS);
  head.now = weather->now;
  unsigned char *p = out + sizeof(ChunkHeader);
  memcpy(p, &head, sizeof(head));
  p += sizeof(head);
  memcpy(p, weather->days, head.dayCount * sizeof(WeatherDay));
  p += head.dayCount * sizeof(WeatherDay);
  memcpy(p, weather->hours, head.hourCount * sizeof(WeatherHour));
  size_t payload = WEATHER_BLOCK_LENGTH(head.dayCount, head.hourCount) - CHUNK_CRC_SIZE;
  return SealChunk(out, WEATHER_BLOCK_TAG, WEATHER_BLOCK_VERSION, payload);
}

size_t WriteChunkChain(const SettingsExtension *ext, const SettingsOptions *options,
                       const ForecastWeather *weather, const KeptChunks *kept, unsigned char *out) {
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
  size_t at = sizeof(block);
  if (OptionsToWrite(options)) at += WriteOptions(options, out + at);
  if (WeatherToWrite(weather)) at += WriteWeather(weather, out + at);
  if (kept && kept->size) memcpy(out + at, kept->bytes, kept->size);
  return at + (kept ? kept->size : 0);
}

// ---- the models and the file ------------------------------------------------------------

void ReadSettingsBytes(const void *bytes, size_t size, SettingsContents *out) {
  SettingsRecord record;
  memset(&record, 0, sizeof(record));
  if (bytes) memcpy(&record, bytes, size < sizeof(record) ? size : sizeof(record));
  RepairSettings(&record);
  ChunkChain chain;
  // No bytes after the record read as a chain with none of its chunks: their defaults.
  static const unsigned char none = 0;
  if (bytes && size > sizeof(record))
    ReadChunkChain((const unsigned char *)bytes + sizeof(record), size - sizeof(record), &chain);
  else
    ReadChunkChain(&none, 0, &chain);
  RecordToModels(&record, &chain.extension, &out->settings, &out->forecast, &out->status);
  ChunksToModels(&chain.options, &chain.weather, &out->settings, &out->forecast);
  out->kept = chain.kept;
}

unsigned char *WriteSettingsBytes(const SettingsContents *in, size_t *size) {
  SettingsRecord record;
  SettingsExtension ext;
  SettingsOptions options;
  ForecastWeather weather;
  ModelsToRecord(&in->settings, &in->forecast, &in->status, &record, &ext);
  ModelsToChunks(&in->settings, &in->forecast, &options, &weather);
  *size = sizeof(SettingsRecord) + ChunkChainSize(&options, &weather, &in->kept);
  unsigned char *image = (unsigned char *)malloc(*size);
  if (!image) return nullptr;
  memcpy(image, &record, sizeof(record));
  WriteChunkChain(&ext, &options, &weather, &in->kept, image + sizeof(record));
  return image;
}
