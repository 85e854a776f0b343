// Any bytes, of any length, load as a settings file without harm and leave a sound record.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "app/dates.h"
#include "app/settings.h"
#include "app/tarsel.h"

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
  if (r.source > 2) abort();
  if (r.viewCommand != 0 && (r.viewCommand < 502 || r.viewCommand > 504)) abort();
  if (r.forecast.dayCount < 0 || r.forecast.dayCount > 10) abort();
  for (const ForecastDay &d : r.forecast.days) {
    if (d.conditionClass < 0 || d.conditionClass > 6) abort();
    if (!Terminated(d.dayName, sizeof(d.dayName)) || !Terminated(d.condition, sizeof(d.condition)))
      abort();
  }
  for (const auto &url : r.url)
    if (!Terminated(url, sizeof(url))) abort();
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
  if (size >= 2 && data[0] + 256 * data[1] <= 2 && r.source != data[0] + 256 * data[1]) abort();
  if (size >= 778 && memcmp(rec + 770, data + 770, 8) != 0) abort(); // showIcon, charsetCodepage
  return 0;
}
