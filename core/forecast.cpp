// The forecast model's empty values.
#include "core/forecast.h"

#include <math.h>
#include <string.h>

#include "core/dates.h"

void ClearDay(Day *day) {
  memset(day, 0, sizeof(*day));
  day->conditionClass = CONDITION_OTHER;
  day->high = day->low = NAN;
  day->weatherCode = WEATHER_CODE_NONE;
  day->precipitation = day->precipitationChance = NAN;
  day->windSpeed = day->windDirection = NAN;
  day->sunrise = day->sunset = -1;
}

// Its slots are empty ones, which the file's record keeps as zeros.
void ClearForecast(Forecast *forecast) {
  memset(forecast, 0, sizeof(*forecast));
  for (Day &day : forecast->days) EmptyDay(&day);
  forecast->now.isDay = -1;
}

void EmptyDay(Day *day) {
  ClearDay(day);
  day->conditionClass = 0;
  day->high = day->low = 0;
}

uint32_t FirstDayDate(const Forecast *forecast) {
  uint32_t date = forecast->days[0].date;
  return ValidDate(date) ? date : 0;
}

int ShowableTemperature(float celsius) {
  // Half a tenth beyond the bound still shows as the bound itself.
  const float bound = TEMPERATURE_SHOWN_MAX + 0.05f;
  return isfinite(celsius) && celsius > -bound && celsius < bound;
}
