// wttr.in's j1 reply beyond the days' condition, high and low. The service gives no daily
// rain or wind of its own, so each day's are made from its three-hourly entries; its figures
// are strings, in °C, km/h and mm.
#include <math.h>
#include <string.h>

#include "core/dates.h"
#include "parsers/jsonreply.h"
#include "parsers/servicemore.h"
#include "parsers/services.h"

namespace {

const UnitRule kCelsius = {1, 0, 1.0, QUANTITY_TEMPERATURE};
const UnitRule kKmh = {1, 0, 1.0, QUANTITY_SPEED};
const UnitRule kMm = {1, 0, 1.0, QUANTITY_AMOUNT};
const UnitRule kPercent = {1, 0, 1.0, QUANTITY_PERCENT};
const UnitRule kDegrees = {1, 0, 1.0, QUANTITY_DEGREES};

float Figure(json_object *object, const char *key, const UnitRule &rule) {
  return ServiceValue(JsonMember(object, key), true, rule);
}

// The service's own weather code of an entry; WEATHER_CODE_NONE when it has none.
int32_t CodeOf(json_object *entry) {
  long code;
  if (!JsonCode(JsonMember(entry, "weatherCode"), &code) || code < 0 || code > 9999)
    return WEATHER_CODE_NONE;
  // The service's own code becomes the WMO code of the same weather, as a day's does.
  const CodeWords *row = WttrInCodeRow(code);
  return row ? row->wmo : WEATHER_CODE_NONE;
}

// The higher of two chances, either of which may be not known.
float Higher(float a, float b) {
  if (isnan(a)) return b;
  if (isnan(b)) return a;
  return a > b ? a : b;
}

// An entry's "time", "0" to "2100" (hours and minutes as one number), as minutes after
// midnight; -1 for anything else.
int EntryMinute(json_object *entry) {
  long hhmm;
  if (!JsonCode(JsonMember(entry, "time"), &hhmm) || hhmm < 0 || hhmm > 2359 || hhmm % 100 > 59)
    return -1;
  return (int)(hhmm / 100 * 60 + hhmm % 100);
}

uint32_t DateOf(json_object *day) {
  json_object *when = JsonMember(day, "date");
  int year, month, date;
  if (!json_object_is_type(when, json_type_string) ||
      !ReadIsoDate(json_object_get_string(when), &year, &month, &date))
    return 0;
  uint32_t number = (uint32_t)year * 10000 + (uint32_t)month * 100 + (uint32_t)date;
  return ValidDate(number) ? number : 0;
}

int16_t AstronomyTime(json_object *day, const char *key) {
  json_object *astronomy = JsonArrayMember(day, "astronomy");
  json_object *first = astronomy ? json_object_array_get_idx(astronomy, 0) : nullptr;
  json_object *text = JsonMember(first, key);
  if (!json_object_is_type(text, json_type_string)) return -1;
  return (int16_t)ReadTwelveHourTime(json_object_get_string(text));
}

// What a day's values are made from, entry by entry.
struct DayTotals {
  float chance = NAN, amount = NAN, speed = NAN, direction = NAN;

  void Add(const Hour &hour) {
    chance = Higher(chance, hour.precipitationChance);
    if (!isnan(hour.precipitation)) amount = (isnan(amount) ? 0.0f : amount) + hour.precipitation;
    // The direction is that of the strongest wind, the first entry of it when several tie.
    if (!isnan(hour.windSpeed) && (isnan(speed) || hour.windSpeed > speed)) {
      speed = hour.windSpeed;
      direction = hour.windDirection;
    }
  }
};

Hour ReadEntry(json_object *entry, uint32_t date, int minute) {
  Hour hour;
  hour.date = date;
  hour.minute = (int16_t)minute;
  hour.temperature = Figure(entry, "tempC", kCelsius);
  hour.precipitation = Figure(entry, "precipMM", kMm);
  hour.precipitationChance =
      Higher(Figure(entry, "chanceofrain", kPercent), Figure(entry, "chanceofsnow", kPercent));
  hour.windSpeed = Figure(entry, "windspeedKmph", kKmh);
  hour.windDirection = Figure(entry, "winddirDegree", kDegrees);
  hour.weatherCode = CodeOf(entry);
  return hour;
}

// Day i's values and hours. An entry without a readable time counts for the day but is
// no hour of it.
void ReadDay(json_object *day, Day *out, Forecast *forecast) {
  uint32_t date = DateOf(day);
  json_object *hourly = JsonArrayMember(day, "hourly");
  size_t count = hourly ? json_object_array_length(hourly) : 0;
  DayTotals totals;
  for (size_t i = 0; i < count; ++i) {
    json_object *entry = json_object_array_get_idx(hourly, i);
    if (!json_object_is_type(entry, json_type_object)) continue;
    int minute = EntryMinute(entry);
    Hour hour = ReadEntry(entry, date, minute);
    totals.Add(hour);
    if (date && minute >= 0 && forecast->hourCount < FORECAST_HOURS)
      forecast->hours[forecast->hourCount++] = hour;
  }
  out->precipitationChance = totals.chance;
  out->precipitation = totals.amount;
  out->windSpeed = totals.speed;
  out->windDirection = totals.direction;
  out->sunrise = AstronomyTime(day, "sunrise");
  out->sunset = AstronomyTime(day, "sunset");
}

// The observation's UTC time: its local date and time ("2027-01-04 11:12 AM") less the
// place's offset, which is the difference to the UTC time of day it also gives
// ("08:12 AM"). 0 when either is missing.
int64_t ObservationTime(json_object *current) {
  json_object *local = JsonMember(current, "localObsDateTime");
  json_object *utc = JsonMember(current, "observation_time");
  if (!json_object_is_type(local, json_type_string) || !json_object_is_type(utc, json_type_string))
    return 0;
  const char *text = json_object_get_string(local);
  int year, month, day;
  if (strnlen(text, 20) != 19 || text[10] != ' ' || !ReadIsoDate(text, &year, &month, &day))
    return 0;
  uint32_t date = (uint32_t)year * 10000 + (uint32_t)month * 100 + (uint32_t)day;
  int localMinute = ReadTwelveHourTime(text + 11);
  int utcMinute = ReadTwelveHourTime(json_object_get_string(utc));
  if (!ValidDate(date) || localMinute < 0 || utcMinute < 0) return 0;
  // Offsets run from 12 hours west to 14 east.
  int offset = ((localMinute - utcMinute) % 1440 + 1440) % 1440;
  if (offset > 14 * 60) offset -= 1440;
  return UtcSecondsOf(date, localMinute, (int64_t)offset * 60);
}

void ReadNow(json_object *root, CurrentWeather *now) {
  json_object *conditions = JsonArrayMember(root, "current_condition");
  json_object *current = conditions ? json_object_array_get_idx(conditions, 0) : nullptr;
  if (!json_object_is_type(current, json_type_object)) return;
  now->temperature = Figure(current, "temp_C", kCelsius);
  now->feelsLike = Figure(current, "FeelsLikeC", kCelsius);
  now->windSpeed = Figure(current, "windspeedKmph", kKmh);
  now->windDirection = Figure(current, "winddirDegree", kDegrees);
  now->humidity = Figure(current, "humidity", kPercent);
  now->weatherCode = CodeOf(current);
  now->time = ObservationTime(current);
  // The block counts as the weather now when it gives any of it.
  now->known = !isnan(now->temperature) || !isnan(now->feelsLike) || !isnan(now->windSpeed) ||
               now->weatherCode != WEATHER_CODE_NONE;
}

} // namespace

void ReadWttrInMore(json_object *root, Forecast *forecast) {
  if (forecast->dayCount < 0) forecast->dayCount = 0;
  if (forecast->dayCount > FORECAST_DAYS) forecast->dayCount = FORECAST_DAYS;
  forecast->hourCount = 0;
  ClearCurrentWeather(&forecast->now);
  json_object *weather = JsonArrayMember(root, "weather");
  size_t available = weather ? json_object_array_length(weather) : 0;
  for (int i = 0; i < forecast->dayCount && (size_t)i < available; ++i)
    ReadDay(json_object_array_get_idx(weather, (size_t)i), &forecast->days[i], forecast);
  ReadNow(root, &forecast->now);
  if (!forecast->now.known) ClearCurrentWeather(&forecast->now);
}
