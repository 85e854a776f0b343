// make-forecast-ini FILE: a settings file with the default settings and ten stored days.
#include <stdio.h>
#include <string.h>

#include "app/settings.h"

int main(int argc, char *argv[]) {
  if (argc != 2) {
    fprintf(stderr, "usage: make-forecast-ini FILE\n");
    return 2;
  }
  static const char *names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  static const char *conditions[] = {"Sunny", "Partly Cloudy", "Rain", "Showers", "Thunderstorms",
                                     "Snow", "Fog", "Mostly Sunny", "Cloudy", "Rain and Snow"};
  static const int classes[] = {0, 1, 2, 3, 4, 5, 6, 0, 1, 2};
  SettingsRecord r;
  memset(&r, 0, sizeof(r));
  strcpy(r.url[0], "http://www.usatoday.com/weather/basemaps/europe/nw260630.htm");
  strcpy(r.url[1], "http://www.cnn.com/WEATHER/eu/Russia/St.PetersburgULLL.html");
  strcpy(r.url[2], "http://weather.rambler.ru/db/weather/index.html?id=248");
  r.celsius = 1;
  r.viewCommand = 504;
  r.proxyPort = 8080;
  r.forecast.dayCount = 10;
  for (int i = 0; i < 10; ++i) {
    ForecastDay &d = r.forecast.days[i];
    strcpy(d.dayName, names[i]);
    strcpy(d.condition, conditions[i]);
    d.conditionClass = classes[i];
    d.high = 12.5f + i;
    d.low = 3.0f - i;
  }
  FILE *f = fopen(argv[1], "wb");
  if (!f || fwrite(&r, sizeof(r), 1, f) != 1 || fclose(f) != 0) {
    perror(argv[1]);
    return 1;
  }
  return 0;
}
