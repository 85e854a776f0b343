// Open-Meteo's reply beyond the days' condition, high and low: the "daily" block's other
// arrays, the "hourly" block and the "current" block, each with its own units object. A
// reply that asks for less simply lacks the arrays or blocks, and what they would have given
// stays not known.
#include <math.h>

#include "core/dates.h"
#include "parsers/jsonreply.h"
#include "parsers/servicemore.h"

namespace {

// The place's offset from UTC, which makes unixtime times local.
int64_t UtcOffset(json_object *root) {
  json_object *offset = JsonMember(root, "utc_offset_seconds");
  int64_t utcOffset = 0;
  if (json_object_is_type(offset, json_type_int)) utcOffset = json_object_get_int64(offset);
  if (utcOffset < -86400 || utcOffset > 86400) utcOffset = 0;
  return utcOffset;
}

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// A time of the reply as a local date and minute: "2026-03-29T14:00", or UTC seconds.
bool LocalTime(json_object *time, int64_t utcOffset, uint32_t *date, int *minute) {
  if (json_object_is_type(time, json_type_string))
    return ReadLocalDateTime(json_object_get_string(time), date, minute);
  if (!json_object_is_type(time, json_type_int)) return false;
  int64_t seconds = json_object_get_int64(time);
  if (seconds <= -1000000000000LL || seconds >= 1000000000000LL) return false;
  int64_t local = seconds + utcOffset;
  int64_t days = FloorDiv(local, 86400);
  uint32_t number = DateOfDayNumber((int32_t)days);
  if (!ValidDate(number)) return false;
  *date = number;
  *minute = (int)((local - days * 86400) / 60);
  return true;
}

// A day's date: "2026-03-29", or the UTC seconds of its local midnight.
uint32_t DayDate(json_object *time, int64_t utcOffset) {
  uint32_t date = 0;
  int minute;
  if (json_object_is_type(time, json_type_string)) {
    int year, month, day;
    if (!ReadIsoDate(json_object_get_string(time), &year, &month, &day)) return 0;
    date = (uint32_t)year * 10000 + (uint32_t)month * 100 + (uint32_t)day;
    return ValidDate(date) ? date : 0;
  }
  return LocalTime(time, utcOffset, &date, &minute) ? date : 0;
}

// One block of parallel arrays ("daily", "hourly") or of single values ("current"), and the
// units object that goes with it.
struct Block {
  json_object *values;
  json_object *units;
};

Block BlockOf(json_object *root, const char *name, const char *unitsName) {
  return {JsonMember(root, name), JsonMember(root, unitsName)};
}

// One series of a block: its array and the rule for its unit.
struct Series {
  json_object *array;
  UnitRule rule;
};

Series SeriesOf(const Block &block, const char *key, Quantity quantity) {
  return {JsonArrayMember(block.values, key), UnitOf(block.units, key, quantity)};
}

float ValueAt(const Series &series, size_t i) {
  if (!series.array || i >= json_object_array_length(series.array)) return NAN;
  return ServiceValue(json_object_array_get_idx(series.array, i), false, series.rule);
}

int32_t CodeAt(json_object *codes, size_t i) {
  long code;
  if (!codes || i >= json_object_array_length(codes) ||
      !JsonCode(json_object_array_get_idx(codes, i), &code) || code < 0 || code > 99)
    return WEATHER_CODE_NONE;
  return (int32_t)code;
}

json_object *CodesOf(json_object *block) {
  json_object *codes = JsonArrayMember(block, "weather_code");
  return codes ? codes : JsonArrayMember(block, "weathercode");
}

// A sunrise or sunset as minutes after the day's local midnight; -1 when not known.
int16_t MinuteAt(json_object *times, size_t i, int64_t utcOffset) {
  uint32_t date;
  int minute;
  if (!times || i >= json_object_array_length(times) ||
      !LocalTime(json_object_array_get_idx(times, i), utcOffset, &date, &minute))
    return -1;
  return (int16_t)minute;
}

void ReadDays(json_object *root, int64_t utcOffset, Forecast *forecast) {
  Block daily = BlockOf(root, "daily", "daily_units");
  Series amount = SeriesOf(daily, "precipitation_sum", QUANTITY_AMOUNT);
  Series chance = SeriesOf(daily, "precipitation_probability_max", QUANTITY_PERCENT);
  Series speed = SeriesOf(daily, "wind_speed_10m_max", QUANTITY_SPEED);
  Series direction = SeriesOf(daily, "wind_direction_10m_dominant", QUANTITY_DEGREES);
  json_object *sunrise = JsonArrayMember(daily.values, "sunrise");
  json_object *sunset = JsonArrayMember(daily.values, "sunset");
  for (int i = 0; i < forecast->dayCount; ++i) {
    Day *day = &forecast->days[i];
    day->precipitation = ValueAt(amount, (size_t)i);
    day->precipitationChance = ValueAt(chance, (size_t)i);
    day->windSpeed = ValueAt(speed, (size_t)i);
    day->windDirection = ValueAt(direction, (size_t)i);
    day->sunrise = MinuteAt(sunrise, (size_t)i, utcOffset);
    day->sunset = MinuteAt(sunset, (size_t)i, utcOffset);
  }
}

// The hours kept are those of the days read: from the first day's date to the last's. When
// the days carry no readable date, the hours are kept from the first on.
void ReadHours(json_object *root, int64_t utcOffset, Forecast *forecast) {
  Block hourly = BlockOf(root, "hourly", "hourly_units");
  json_object *times = JsonArrayMember(hourly.values, "time");
  if (!times || forecast->dayCount == 0) return;
  json_object *dayTimes = JsonArrayMember(JsonMember(root, "daily"), "time");
  uint32_t first = DayDate(json_object_array_get_idx(dayTimes, 0), utcOffset);
  uint32_t last =
      DayDate(json_object_array_get_idx(dayTimes, (size_t)forecast->dayCount - 1), utcOffset);
  Series temperature = SeriesOf(hourly, "temperature_2m", QUANTITY_TEMPERATURE);
  Series chance = SeriesOf(hourly, "precipitation_probability", QUANTITY_PERCENT);
  Series amount = SeriesOf(hourly, "precipitation", QUANTITY_AMOUNT);
  Series speed = SeriesOf(hourly, "wind_speed_10m", QUANTITY_SPEED);
  Series direction = SeriesOf(hourly, "wind_direction_10m", QUANTITY_DEGREES);
  json_object *codes = CodesOf(hourly.values);

  size_t count = json_object_array_length(times);
  for (size_t i = 0; i < count && forecast->hourCount < FORECAST_HOURS; ++i) {
    uint32_t date;
    int minute;
    if (!LocalTime(json_object_array_get_idx(times, i), utcOffset, &date, &minute)) continue;
    if (first && last && (date < first || date > last)) continue;
    Hour *hour = &forecast->hours[forecast->hourCount++];
    hour->date = date;
    hour->minute = (int16_t)minute;
    hour->temperature = ValueAt(temperature, i);
    hour->precipitation = ValueAt(amount, i);
    hour->precipitationChance = ValueAt(chance, i);
    hour->windSpeed = ValueAt(speed, i);
    hour->windDirection = ValueAt(direction, i);
    hour->weatherCode = CodeAt(codes, i);
  }
}

float CurrentValue(const Block &current, const char *key, Quantity quantity) {
  return ServiceValue(JsonMember(current.values, key), false,
                      UnitOf(current.units, key, quantity));
}

// The weather now counts as known when the block has a readable time.
void ReadNow(json_object *root, int64_t utcOffset, Forecast *forecast) {
  Block current = BlockOf(root, "current", "current_units");
  json_object *time = JsonMember(current.values, "time");
  uint32_t date;
  int minute;
  if (!LocalTime(time, utcOffset, &date, &minute)) return;
  CurrentWeather *now = &forecast->now;
  now->known = 1;
  // An ISO time is local; UTC seconds are already what the field keeps.
  now->time = json_object_is_type(time, json_type_int) ? json_object_get_int64(time)
                                                        : UtcSecondsOf(date, minute, utcOffset);
  now->temperature = CurrentValue(current, "temperature_2m", QUANTITY_TEMPERATURE);
  now->feelsLike = CurrentValue(current, "apparent_temperature", QUANTITY_TEMPERATURE);
  now->windSpeed = CurrentValue(current, "wind_speed_10m", QUANTITY_SPEED);
  now->windDirection = CurrentValue(current, "wind_direction_10m", QUANTITY_DEGREES);
  now->humidity = CurrentValue(current, "relative_humidity_2m", QUANTITY_PERCENT);
  long code;
  json_object *codeValue = JsonMember(current.values, "weather_code");
  if (!codeValue) codeValue = JsonMember(current.values, "weathercode");
  now->weatherCode =
      JsonCode(codeValue, &code) && code >= 0 && code <= 99 ? (int32_t)code : WEATHER_CODE_NONE;
  json_object *isDay = JsonMember(current.values, "is_day");
  long day;
  now->isDay = JsonCode(isDay, &day) && (day == 0 || day == 1) ? (int)day : -1;
}

} // namespace

void ReadOpenMeteoMore(json_object *root, Forecast *forecast) {
  int64_t utcOffset = UtcOffset(root);
  if (forecast->dayCount < 0) forecast->dayCount = 0;
  if (forecast->dayCount > FORECAST_DAYS) forecast->dayCount = FORECAST_DAYS;
  forecast->hourCount = 0;
  ClearCurrentWeather(&forecast->now);
  ReadDays(root, utcOffset, forecast);
  ReadHours(root, utcOffset, forecast);
  ReadNow(root, utcOffset, forecast);
}
