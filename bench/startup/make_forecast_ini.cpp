// make-forecast-ini FILE: a settings file with the default settings and ten stored days.
#include <stdio.h>
#include <string.h>

#include "app/tarsel.h"
#include "core/settings.h"
#include "core/settingsfile.h"

int main(int argc, char *argv[]) {
  if (argc != 2) {
    fprintf(stderr, "usage: make-forecast-ini FILE\n");
    return 2;
  }
  static const char *names[FORECAST_DAYS] = {"Mon", "Tue", "Wed", "Thu", "Fri",
                                             "Sat", "Sun", "Mon", "Tue", "Wed"};
  static const char *conditions[FORECAST_DAYS] = {
      "Sunny", "Partly Cloudy", "Rain",         "Showers", "Thunderstorms",
      "Snow",  "Fog",           "Mostly Sunny", "Cloudy",  "Rain and Snow"};
  static const int32_t classes[FORECAST_DAYS] = {
      CONDITION_SUNNY, CONDITION_CLOUDY, CONDITION_RAIN,  CONDITION_SHOWERS, CONDITION_STORM,
      CONDITION_SNOW,  CONDITION_OTHER,  CONDITION_SUNNY, CONDITION_CLOUDY,  CONDITION_RAIN};
  static SettingsContents c;
  DefaultSettings(&c.settings);
  ClearForecast(&c.forecast);
  c.forecast.dayCount = FORECAST_DAYS;
  for (int i = 0; i < FORECAST_DAYS; ++i) {
    Day &d = c.forecast.days[i];
    CopyText(d.label, names[i], sizeof(d.label));
    CopyText(d.condition, conditions[i], sizeof(d.condition));
    d.conditionClass = classes[i];
    d.high = 12.5f + (float)i;
    d.low = 3.0f - (float)i;
  }
  size_t size = 0;
  unsigned char *image = WriteSettingsBytes(&c, &size);
  FILE *f = image ? fopen(argv[1], "wb") : nullptr;
  if (!f || fwrite(image, size, 1, f) != 1 || fclose(f) != 0) {
    perror(argv[1]);
    return 1;
  }
  return 0;
}
