// settings-seeds FOLDER [CHAINS]: writes the seed files for fuzz_settings into FOLDER, each a
// whole settings file as the program itself saves it, and prints the length of the longest.
// With CHAINS, each file's bytes after the record go there too, the seeds of fuzz_chunks.
//
// The fuzzer alone takes a long time to grow an input past the first few hundred bytes of
// the record; from these it starts at full length, in every part: the defaults of a first
// start, a full forecast with every text at its longest and the block's fields set, a failed
// refresh, a service's whole forecast with the options set (TRSO and TRSW), and a file of the
// record alone, as an older program wrote it.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <utility>

#include <string>

#include "core/texts.h"
#include "core/settings.h"
#include "core/settingsfile.h"
#include "core/dates.h"
#include "core/units.h"
#include "res/resids.h"

namespace {

std::string folder;

// Fills a text field with `text` repeated, to its last byte before the NUL.
template <size_t N> void FillText(char (&field)[N], const char *text) {
  size_t n = strlen(text);
  for (size_t i = 0; i + 1 < N; ++i) field[i] = text[i % n];
  field[N - 1] = '\0';
}

RefreshStatus status;

// Saves the shared settings and forecast under `name` in the folder, the way the program
// saves them.
bool Save(const char *name) {
  std::string path = folder + "/" + name;
  std::string sysPath = path;
  for (char &c : sysPath)
    if (c == '/') c = '\\';
  settingsPath = sysPath.data();
  bool ok = SaveSettings(&status) == NO_ERROR;
  settingsPath = nullptr;
  if (!ok) fprintf(stderr, "settings-seeds: could not save %s\n", path.c_str());
  return ok;
}

void LoadDefaults() {
  std::string missing = folder + "\\no such file";
  for (char &c : missing)
    if (c == '/') c = '\\';
  settingsPath = missing.data();
  LoadSettings(&status);
  settingsPath = nullptr;
}

} // namespace

int main(int argc, char *argv[]) {
  if (argc != 2 && argc != 3) {
    fprintf(stderr, "usage: settings-seeds FOLDER [CHAINS]\n");
    return 2;
  }
  folder = argv[1];

  // A first start's record.
  LoadDefaults();
  if (!Save("defaults.ini")) return 1;

  // Everything set: a full forecast in every class, both units' worth of values, texts at
  // their longest, a proxy, a position off the origin and the block's three fields.
  LoadDefaults();
  settings.source = SOURCE_COUNT - 1;
  for (auto &url : settings.url) FillText(url, "http://forecast.example/day?id=248&");
  settings.showIcon = 1;
  settings.charsetCodepage = 1251;
  settings.celsius = 0;
  forecast.dayCount = FORECAST_DAYS;
  for (int i = 0; i < FORECAST_DAYS; ++i) {
    Day &d = forecast.days[i];
    FillText(d.label, i % 2 ? "Wednesday " : "Mon ");
    FillText(d.condition, i % 3 ? "Scattered Showers " : "Partly Cloudy ");
    d.conditionClass = i % CONDITION_CLASS_COUNT;
    d.high = 30.5f - i;
    d.low = -12.25f + i;
  }
  settings.viewCommand = IDM_VIEW_ICON;
  FillText(settings.proxyHost, "proxy.example.org.");
  settings.proxyPort = 3128;
  FillText(settings.proxyUser, "user");
  settings.windowX = 220;
  settings.windowY = -40;
  FillText(status.text, "Done. ");
  forecast.fetched = 1766620800;
  forecast.days[0].date = 20251225;
  settings.refreshInterval = REFRESH_INTERVAL_MAX;
  if (!Save("full.ini")) return 1;

  // A service's whole forecast, with values not known among them, and every option set.
  settings.windUnit = WIND_BEAUFORT;
  settings.rainUnit = RAIN_INCH;
  settings.showInPanel = settings.closeToPanel = 1;
  settings.rainHours = RAIN_HOURS_MAX;
  settings.rainChance = 35;
  const int32_t first = DayNumber(20251225);
  for (int i = 0; i < FORECAST_DAYS; ++i) {
    Day &d = forecast.days[i];
    d.date = DateOfDayNumber(first + i);
    d.weatherCode = i * 9;
    ConditionFromWords(&d, IDS_CONDITION_FIRST + (unsigned long)i);
    d.precipitation = i == 2 ? NAN : 0.5f * i;
    d.precipitationChance = 10.0f * i;
    d.windSpeed = 12.5f + i;
    d.windDirection = 359.5f - i;
    d.sunrise = (int16_t)(i == 3 ? -1 : 480 + i);
    d.sunset = (int16_t)(1000 - i);
  }
  forecast.hourCount = FORECAST_HOURS;
  for (int i = 0; i < FORECAST_HOURS; ++i) {
    Hour &h = forecast.hours[i];
    h.date = DateOfDayNumber(first + i / 25);
    h.minute = (int16_t)(i % 25 * 60);
    h.temperature = i == 7 ? NAN : -5.0f + 0.1f * i;
    h.precipitation = 0.25f * (i % 5);
    h.precipitationChance = (float)(i % 101);
    h.windSpeed = 3.0f + i % 40;
    h.windDirection = (float)(i % 361);
    h.weatherCode = i % 5 ? i % 100 : WEATHER_CODE_NONE;
  }
  forecast.now = {1, 1766620800 - 600, 3.25f, NAN, 18.0f, 225.0f, 81.0f, 3, 0};
  if (!Save("weather.ini")) return 1;

  // A refresh that failed after three days had been kept.
  LoadDefaults();
  settings.source = 1;
  forecast.dayCount = 3;
  for (int i = 0; i < 3; ++i) {
    Day &d = forecast.days[i];
    snprintf(d.label, sizeof d.label, "Day %d", i + 1);
    snprintf(d.condition, sizeof d.condition, "Snow");
    d.conditionClass = CONDITION_SNOW;
    d.high = -1.0f;
    d.low = -8.5f;
  }
  snprintf(status.text, sizeof status.text, "connect() error: rc = 61");
  status.failed = 1;
  forecast.fetched = 1766534400;
  settings.refreshInterval = 30;
  if (!Save("failed.ini")) return 1;

  // The record alone, without the block after it.
  std::string recordOnly = folder + "/record-only.ini";
  if (!Save("record-only.ini") || truncate(recordOnly.c_str(), sizeof(SettingsRecord)) != 0) {
    perror(recordOnly.c_str());
    return 1;
  }

  // A file of a later program: a chunk of another tag and a later TRSX after the program's.
  std::string chunks = folder + "/chunks.ini";
  if (!Save("chunks.ini")) return 1;
  FILE *f = fopen(chunks.c_str(), "ab");
  if (!f) {
    perror(chunks.c_str());
    return 1;
  }
  const char payload[] = "north-east";
  for (const auto &[tag, version] : {std::pair{"WIND", 1}, std::pair{"TRSX", 2}}) {
    unsigned char chunk[sizeof(ChunkHeader) + sizeof(payload) + CHUNK_CRC_SIZE];
    ChunkHeader h;
    memcpy(h.tag, tag, sizeof(h.tag));
    h.version = (uint16_t)version;
    h.length = (uint16_t)(sizeof(payload) + CHUNK_CRC_SIZE);
    memcpy(chunk, &h, sizeof(h));
    memcpy(chunk + sizeof(h), payload, sizeof(payload));
    uint32_t crc = Crc32(chunk, sizeof(h) + sizeof(payload));
    memcpy(chunk + sizeof(h) + sizeof(payload), &crc, sizeof(crc));
    fwrite(chunk, sizeof(chunk), 1, f);
  }
  if (fclose(f) != 0) {
    perror(chunks.c_str());
    return 1;
  }

  // Values only a damaged file holds: window places the placement's sums could not hold, and
  // temperatures that are no weather.
  LoadDefaults();
  settings.windowX = INT32_MAX;
  settings.windowY = INT32_MIN;
  forecast.dayCount = 4;
  forecast.days[0].high = __builtin_nanf("");
  forecast.days[1].low = __builtin_inff();
  forecast.days[2].high = -__builtin_inff();
  forecast.days[3].low = 1e30f;
  forecast.fetched = 1766534400;
  forecast.days[0].date = 20251224;
  settings.refreshInterval = 60;
  if (!Save("wild-values.ini")) return 1;

  // TRSX, the first chunk after the record, damaged each way its reader tells apart, so that each of its
  // checks is a byte or two away: a later version, another length, a wrong checksum, an
  // interval past its bound, a date that is no day, and bytes after the block.
  struct Damage {
    const char *name;
    size_t offset; // in the block
    unsigned char byte;
  } damages[] = {
      {"block-version.ini", offsetof(SettingsBlock, header) + offsetof(ChunkHeader, version), 2},
      {"block-length.ini", offsetof(SettingsBlock, header) + offsetof(ChunkHeader, length), 21},
      {"block-checksum.ini", offsetof(SettingsBlock, checksum), 0x5A},
      {"block-interval.ini", offsetof(SettingsBlock, refreshInterval) + 1, 0x10},
      {"block-date.ini", offsetof(SettingsBlock, firstDay), 0xFF},
  };
  for (const Damage &d : damages) {
    std::string path = folder + "/" + d.name;
    std::string full = folder + "/full.ini";
    FILE *in = fopen(full.c_str(), "rb");
    unsigned char bytes[SETTINGS_FILE_SIZE + 16];
    size_t n = in ? fread(bytes, 1, SETTINGS_FILE_SIZE, in) : 0;
    if (in) fclose(in);
    if (n != SETTINGS_FILE_SIZE) {
      fprintf(stderr, "settings-seeds: could not read %s\n", full.c_str());
      return 1;
    }
    bytes[sizeof(SettingsRecord) + d.offset] = d.byte;
    FILE *out = fopen(path.c_str(), "wb");
    if (!out || fwrite(bytes, 1, n, out) != n || fclose(out) != 0) {
      perror(path.c_str());
      return 1;
    }
  }
  std::string longer = folder + "/longer.ini";
  if (!Save("longer.ini") || truncate(longer.c_str(), SETTINGS_FILE_SIZE + 16) != 0) {
    perror(longer.c_str());
    return 1;
  }

  // The longest seed, and each seed's chain for fuzz_chunks.
  size_t longest = 0;
  for (const char *name : {"defaults.ini", "full.ini", "weather.ini", "failed.ini", "record-only.ini",
                           "chunks.ini", "wild-values.ini", "block-version.ini", "block-length.ini",
                           "block-checksum.ini", "block-interval.ini", "block-date.ini", "longer.ini"}) {
    std::string path = folder + "/" + name;
    FILE *in = fopen(path.c_str(), "rb");
    std::string bytes;
    char buf[4096];
    for (size_t n; in && (n = fread(buf, 1, sizeof buf, in)) > 0;) bytes.append(buf, n);
    if (!in || fclose(in) != 0) {
      perror(path.c_str());
      return 1;
    }
    if (bytes.size() > longest) longest = bytes.size();
    if (argc == 3 && bytes.size() > sizeof(SettingsRecord)) {
      std::string chain = std::string(argv[2]) + "/" + name;
      FILE *out = fopen(chain.c_str(), "wb");
      size_t n = bytes.size() - sizeof(SettingsRecord);
      if (!out || fwrite(bytes.data() + sizeof(SettingsRecord), 1, n, out) != n || fclose(out) != 0) {
        perror(chain.c_str());
        return 1;
      }
    }
  }
  printf("%zu\n", longest);
  return 0;
}
