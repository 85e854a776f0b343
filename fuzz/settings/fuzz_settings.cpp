// Any bytes, of any length, load as a settings file without harm and leave a sound record.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "core/texts.h"
#include "core/dates.h"
#include "core/settings.h"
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = fopen(hostPath.c_str(), "wb");
  if (!f) abort();
  if (size) fwrite(data, 1, size, f);
  fclose(f);

  memset(&settings, 0xA5, sizeof(settings));
  LoadSettings();
  const SettingsRecord &r = settings;
  if (r.source >= SOURCE_COUNT) abort();
  if (r.viewCommand != 0 && (r.viewCommand < IDM_VIEW_ICON || r.viewCommand > IDM_VIEW_DETAIL))
    abort();
  if (r.forecast.dayCount < 0 || r.forecast.dayCount > FORECAST_DAYS) abort();
  for (const ForecastDay &d : r.forecast.days) {
    if (d.conditionClass < 0 || d.conditionClass >= CONDITION_CLASS_COUNT) abort();
    if (!Terminated(d.dayName, sizeof(d.dayName)) || !Terminated(d.condition, sizeof(d.condition)))
      abort();
  }
  for (const auto &url : r.url)
    if (!Terminated(url, sizeof(url))) abort();
  // The window's place is one the placement's sums can hold.
  if (r.windowX < -WINDOW_PLACE_MAX || r.windowX > WINDOW_PLACE_MAX) abort();
  if (r.windowY < -WINDOW_PLACE_MAX || r.windowY > WINDOW_PLACE_MAX) abort();
  if (!Terminated(r.proxyHost, sizeof(r.proxyHost)) || !Terminated(r.proxyUser, sizeof(r.proxyUser)) ||
      !Terminated(r.proxyPassword, sizeof(r.proxyPassword)) ||
      !Terminated(r.statusText, sizeof(r.statusText)))
    abort();
  // The block after the record is used only when it is sound, and never holds a wild value.
  const SettingsExtension &x = settingsExtension;
  if (x.refreshInterval > REFRESH_INTERVAL_MAX || x.lastRefresh < 0) abort();
  if (x.firstDay != 0 && !ValidDate(x.firstDay)) abort();
  if (size < SETTINGS_FILE_SIZE && (x.lastRefresh || x.firstDay || x.refreshInterval)) abort();
  // What the file did not hold is zero; what it held and was sound is kept.
  const uint8_t *rec = (const uint8_t *)&r;
  // (A view command cut by the end of the file may have been repaired into its other bytes.)
  const size_t view = offsetof(SettingsRecord, viewCommand);
  for (size_t i = size; i < sizeof(r); ++i)
    if (rec[i] != 0 && !(size > view && i < view + 4)) abort();
  // A sound source, showIcon and charsetCodepage come through as the file stored them.
  const size_t source = offsetof(SettingsRecord, source);
  if (size >= source + 2) {
    unsigned stored = data[source] + 256u * data[source + 1];
    if (stored < SOURCE_COUNT && r.source != stored) abort();
  }
  const size_t icon = offsetof(SettingsRecord, showIcon);
  const size_t kept = sizeof(r.showIcon) + sizeof(r.charsetCodepage);
  static_assert(offsetof(SettingsRecord, charsetCodepage) == offsetof(SettingsRecord, showIcon) + 4);
  if (size >= icon + kept && memcmp(rec + icon, data + icon, kept) != 0) abort();
  // The temperatures come through as the file stored them, whatever they are.
  const size_t days = offsetof(SettingsRecord, forecast);
  for (int i = 0; i < FORECAST_DAYS; ++i) {
    const size_t high = days + i * sizeof(ForecastDay) + offsetof(ForecastDay, high);
    if (size >= high + 8 && memcmp(rec + high, data + high, 8) != 0) abort();
  }
  return 0;
}
