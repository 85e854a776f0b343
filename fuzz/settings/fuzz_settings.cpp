// Any bytes, of any length, load as a settings file without harm and leave sound models,
// and a save of them loads back to the same bytes.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "core/texts.h"
#include "core/dates.h"
#include "core/settings.h"
#include "core/settingsfile.h"
#include "res/resids.h"

static std::string hostPath;
static std::string sysPath;

static bool Terminated(const char *field, size_t size) { return memchr(field, 0, size) != nullptr; }

static std::string dirPath;

// The fuzzer ends with exit() once its time is up; the folder goes with it.
static void RemoveDir() {
  unlink(hostPath.c_str());
  rmdir(dirPath.c_str());
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char dir[] = "/tmp/tarsel-fuzz-XXXXXX";
  if (!mkdtemp(dir)) abort();
  dirPath = dir;
  hostPath = dirPath + "/tarsel.ini";
  atexit(RemoveDir);
  sysPath = hostPath;
  for (char &c : sysPath)
    if (c == '/') c = '\\';
  settingsPath = sysPath.data();
  return 0;
}

static std::string Slurp() {
  std::string bytes;
  FILE *f = fopen(hostPath.c_str(), "rb");
  if (!f) abort();
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  fclose(f);
  return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = fopen(hostPath.c_str(), "wb");
  if (!f) abort();
  if (size) fwrite(data, 1, size, f);
  fclose(f);

  memset(&settings, 0xA5, sizeof(settings));
  memset(&forecast, 0xA5, sizeof(forecast));
  RefreshStatus status;
  memset(&status, 0xA5, sizeof(status));
  LoadSettings(&status);
  const Settings &r = settings;
  if (r.source >= SOURCE_COUNT) abort();
  if (r.viewCommand != 0 && (r.viewCommand < IDM_VIEW_ICON || r.viewCommand > IDM_VIEW_DETAIL))
    abort();
  if (forecast.dayCount < 0 || forecast.dayCount > FORECAST_DAYS) abort();
  for (const Day &d : forecast.days) {
    if (d.conditionClass < 0 || d.conditionClass >= CONDITION_CLASS_COUNT) abort();
    if (!Terminated(d.label, sizeof(d.label)) || !Terminated(d.condition, sizeof(d.condition)))
      abort();
  }
  for (const auto &url : r.url)
    if (!Terminated(url, sizeof(url))) abort();
  // The window's place is one the placement's sums can hold.
  if (r.windowX < -WINDOW_PLACE_MAX || r.windowX > WINDOW_PLACE_MAX) abort();
  if (r.windowY < -WINDOW_PLACE_MAX || r.windowY > WINDOW_PLACE_MAX) abort();
  if (!Terminated(r.proxyHost, sizeof(r.proxyHost)) || !Terminated(r.proxyUser, sizeof(r.proxyUser)) ||
      !Terminated(r.proxyPassword, sizeof(r.proxyPassword)) ||
      !Terminated(status.text, sizeof(status.text)))
    abort();
  // TRSX is used only when it is sound, and never holds a wild value.
  if (r.refreshInterval > REFRESH_INTERVAL_MAX || forecast.fetched < 0) abort();
  uint32_t firstDay = FirstDayDate(&forecast);
  if (forecast.days[0].date != 0 && !ValidDate(forecast.days[0].date)) abort();
  if (size < SETTINGS_FILE_SIZE && (forecast.fetched || firstDay || r.refreshInterval)) abort();
  // A sound source, showIcon and charsetCodepage come through as the file stored them.
  const size_t source = offsetof(SettingsRecord, source);
  if (size >= source + 2) {
    unsigned stored = data[source] + 256u * data[source + 1];
    if (stored < SOURCE_COUNT && r.source != stored) abort();
  }
  const size_t icon = offsetof(SettingsRecord, showIcon);
  if (size >= icon + 8 && (memcmp(&r.showIcon, data + icon, 4) != 0 ||
                           memcmp(&r.charsetCodepage, data + icon + 4, 4) != 0))
    abort();

  // A save writes the record and the chunks it kept; what the file did not hold is zero.
  if (SaveSettings(&status) != NO_ERROR) abort();
  std::string saved = Slurp();
  if (saved.size() < SETTINGS_FILE_SIZE) abort();
  // (A view command cut by the end of the file may have been repaired into its other bytes.)
  const size_t view = offsetof(SettingsRecord, viewCommand);
  for (size_t i = size; i < sizeof(SettingsRecord); ++i)
    if (saved[i] != 0 && !(size > view && i < view + 4)) abort();
  // The next load and save give the same bytes: nothing kept grows or goes.
  LoadSettings(&status);
  if (SaveSettings(&status) != NO_ERROR) abort();
  if (Slurp() != saved) abort();
  // The temperatures come through as the file stored them, whatever they are.
  const size_t days = offsetof(SettingsRecord, forecast);
  for (int i = 0; i < FORECAST_DAYS; ++i) {
    const size_t high = days + i * sizeof(ForecastDay) + offsetof(ForecastDay, high);
    if (size >= high + 8 && (memcmp(&forecast.days[i].high, data + high, 4) != 0 ||
                             memcmp(&forecast.days[i].low, data + high + 4, 4) != 0))
      abort();
  }
  return 0;
}
