// The forecast model's empty values.
#include "core/forecast.h"

#include <math.h>
#include <string.h>

#include "core/dates.h"
#include "core/texts.h"
#include "res/resids.h"

// Gives a forecast's parts their empty values, finds where past days and hours end, and judges
// figures by range. ClearForecast fills its slots through EmptyDay, which starts from ClearDay, so
// a value "not known" for a day is set in one place. DropPastHours cuts the hours at the index
// FirstCurrentHour returns.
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

void ClearCurrentWeather(CurrentWeather *now) {
  *now = CurrentWeather{};
  now->temperature = now->feelsLike = now->windSpeed = now->windDirection = now->humidity = NAN;
  now->weatherCode = WEATHER_CODE_NONE;
  now->isDay = -1;
}

void EmptyDay(Day *day) {
  ClearDay(day);
  day->conditionClass = 0;
  day->high = day->low = 0;
}

int ConditionFromWords(Day *day, unsigned long words) {
  char text[STRING_SIZE];
  if (words < IDS_CONDITION_FIRST || words > IDS_CONDITION_LAST || !LoadStr(words, text)) return 0;
  // Zeroing all 21 bytes and copying at most 20 keeps the text terminated, with nothing left of a
  // longer one before it.
  memset(day->condition, 0, sizeof(day->condition));
  memcpy(day->condition, text, strnlen(text, sizeof(day->condition) - 1));
  day->conditionWords = (uint16_t)words;
  return 1;
}

uint32_t FirstDayDate(const Forecast *forecast) {
  uint32_t date = forecast->days[0].date;
  return ValidDate(date) ? date : 0;
}

int TodayIndex(const Forecast *forecast, uint32_t today) {
  // A count above the array's ten slots is cut to ten, so the result never points past `days`.
  int count = forecast->dayCount < FORECAST_DAYS ? forecast->dayCount : FORECAST_DAYS;
  if (count <= 0) return -1;
  int past = PastDayCount(FirstDayDate(forecast), today, count);
  return past < count ? past : -1;
}

int FirstCurrentHour(const Hour *hours, int count, uint32_t today, int nowMinute) {
  if (count <= 0 || !ValidDate(today)) return 0;
  const int64_t minutesPerDay = 24 * 60;
  // Day and minute become one count, so midnight needs no special case. An hour begun at 13:00
  // (780) stays at 13:59, as 840 > 839, and is past at 14:00.
  int64_t now = (int64_t)DayNumber(today) * minutesPerDay + nowMinute;
  int i = 0;
  // An hour without a date, which no reader keeps, is never taken for a past one.
  for (; i < count && ValidDate(hours[i].date); ++i)
    if ((int64_t)DayNumber(hours[i].date) * minutesPerDay + hours[i].minute + 60 > now) break;
  return i;
}

void DropPastHours(Forecast *forecast, uint32_t today, int nowMinute) {
  int count = forecast->hourCount;
  if (count < 0) count = 0;
  if (count > FORECAST_HOURS) count = FORECAST_HOURS;
  int past = FirstCurrentHour(forecast->hours, count, today, nowMinute);
  if (past == 0) return;
  // With 48 hours and 5 past, 43 move to the front, over their own old places, hence memmove; the
  // last 5 slots are zeroed.
  memmove(forecast->hours, forecast->hours + past, sizeof(Hour) * (size_t)(count - past));
  memset(forecast->hours + (count - past), 0, sizeof(Hour) * (size_t)past);
  forecast->hourCount = count - past;
}

// NaN fails every comparison, so it gives 0 without a test of its own.
int PlausibleValue(double v, Quantity quantity) {
  switch (quantity) {
  case QUANTITY_TEMPERATURE: return v >= -150 && v <= 150;
  case QUANTITY_SPEED: return v >= 0 && v <= 1000;
  case QUANTITY_AMOUNT: return v >= 0 && v <= 10000;
  case QUANTITY_PERCENT: return v >= 0 && v <= 100;
  case QUANTITY_DEGREES: return v >= 0 && v <= 360;
  }
  return 0;
}

int ShowableTemperature(float celsius) {
  // Half a tenth beyond the bound still shows as the bound itself.
  const float bound = TEMPERATURE_SHOWN_MAX + 0.05f;
  // 100.04 shows as 100.0 and passes; 100.06 would show as 100.1 and fails.
  return isfinite(celsius) && celsius > -bound && celsius < bound;
}
