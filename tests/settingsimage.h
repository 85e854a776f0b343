// Settings files for the tests, made from the models by the program's own writer.
#pragma once
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "core/settingsfile.h"

namespace testsettings {

// As a file of zeros reads: every field of the record zero, no days, and the options that
// the chunks after the record would hold at their defaults.
inline SettingsContents Zero() {
  SettingsContents c;
  memset(&c, 0, sizeof(c));
  ClearForecast(&c.forecast);
  c.settings.rainChance = DEFAULT_RAIN_CHANCE;
  return c;
}

// What a first start has: the default settings, no days.
inline SettingsContents Defaults() {
  SettingsContents c = Zero();
  DefaultSettings(&c.settings);
  return c;
}

// The file's bytes, as the program would save them.
inline std::string Bytes(const SettingsContents &c) {
  size_t size = 0;
  unsigned char *image = WriteSettingsBytes(&c, &size);
  std::string bytes(image ? (const char *)image : "", image ? size : 0);
  free(image);
  return bytes;
}

inline bool Write(const std::string &path, const SettingsContents &c) {
  std::string bytes = Bytes(c);
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok && !bytes.empty();
}

} // namespace testsettings
