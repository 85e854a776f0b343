// The forecast model's empty values.
#include "core/forecast.h"

#include <string.h>

void ClearDay(Day *day) {
  memset(day, 0, sizeof(*day));
  day->conditionClass = CONDITION_OTHER;
  day->high = day->low = NAN;
  day->weatherCode = WEATHER_CODE_NONE;
  day->precipitation = day->precipitationChance = NAN;
  day->windSpeed = day->windDirection = NAN;
  day->sunrise = day->sunset = -1;
}

void ClearForecast(Forecast *forecast) {
  memset(forecast, 0, sizeof(*forecast));
  for (Day &day : forecast->days) ClearDay(&day);
  forecast->now.isDay = -1;
}
