// Open-Meteo's forecast reply: an object whose "daily" member holds parallel arrays, one
// entry a day: "time" (the date), "temperature_2m_max", "temperature_2m_min" and the WMO
// weather code ("weather_code", or "weathercode" in the service's older replies). The units
// stand in "daily_units"; temperature_unit=fahrenheit makes them "°F".
#include <string.h>

#include "core/dates.h"
#include "parsers/jsonreply.h"
#include "parsers/services.h"

namespace {

bool Fahrenheit(json_object *units, const char *key) {
  json_object *unit = JsonMember(units, key);
  if (!json_object_is_type(unit, json_type_string)) return false;
  const char *text = json_object_get_string(unit);
  return strcmp(text, "\xc2\xb0" "F") == 0 || strcmp(text, "F") == 0;
}

// The date of day i: a "YYYY-MM-DD" text, or, with timeformat=unixtime, the seconds of the
// day's start, in the place's time once utc_offset_seconds is added.
// A real day of the years 1 to 9999 as YYYYMMDD; 0 for anything else.
uint32_t ReadDate(json_object *time, long long utcOffset) {
  if (json_object_is_type(time, json_type_string)) {
    int year = 0, month = 0, day = 0;
    ReadIsoDate(json_object_get_string(time), &year, &month, &day);
    return CalendarDate(year, month, day);
  }
  if (json_object_is_type(time, json_type_int)) {
    long long seconds = json_object_get_int64(time);
    if (seconds > -1000000000000LL && seconds < 1000000000000LL) {
      seconds += utcOffset;
      long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
      // Within about 31.7 thousand years of 1970 either way, so the count fits.
      uint32_t date = DateOfDayNumber((int32_t)days);
      return CalendarDate(date / 10000, date / 100 % 100, date % 100) == date ? date : 0;
    }
  }
  return 0;
}

// The place's offset from UTC, which turns unixtime dates into the place's days.
long long UtcOffset(json_object *root) {
  json_object *offset = JsonMember(root, "utc_offset_seconds");
  long long utcOffset = 0;
  if (json_object_is_type(offset, json_type_int)) utcOffset = json_object_get_int64(offset);
  if (utcOffset < -86400 || utcOffset > 86400) utcOffset = 0;
  return utcOffset;
}

} // namespace

// Open-Meteo's codes are WMO's own.
const CodeWords *OpenMeteoCodeRow(long code) { return WmoCodeRow(code); }

bool IsOpenMeteoForecast(json_object *root) {
  json_object *daily = JsonMember(root, "daily");
  return JsonArrayMember(daily, "time") && JsonArrayMember(daily, "temperature_2m_max") &&
         JsonArrayMember(daily, "temperature_2m_min");
}

int16_t ReadOpenMeteoDays(json_object *root, Day *days) {
  json_object *daily = JsonMember(root, "daily");
  json_object *times = JsonArrayMember(daily, "time");
  json_object *highs = JsonArrayMember(daily, "temperature_2m_max");
  json_object *lows = JsonArrayMember(daily, "temperature_2m_min");
  if (!times || !highs || !lows) return 0;
  json_object *codes = JsonArrayMember(daily, "weather_code");
  if (!codes) codes = JsonArrayMember(daily, "weathercode");
  json_object *units = JsonMember(root, "daily_units");
  bool highF = Fahrenheit(units, "temperature_2m_max");
  bool lowF = Fahrenheit(units, "temperature_2m_min");
  long long utcOffset = UtcOffset(root);

  size_t available = json_object_array_length(times);
  int16_t n = 0;
  // A day without its high or its low ends the list; one without a readable date has none.
  for (; n < FORECAST_DAYS && (size_t)n < available; ++n) {
    double high, low;
    if (!JsonTemperature(json_object_array_get_idx(highs, (size_t)n), false, &high) ||
        !JsonTemperature(json_object_array_get_idx(lows, (size_t)n), false, &low))
      break;
    Day *d = &days[n];
    d->date = ReadDate(json_object_array_get_idx(times, (size_t)n), utcOffset);
    long code;
    bool known = codes && JsonCode(json_object_array_get_idx(codes, (size_t)n), &code);
    // Open-Meteo's codes are WMO's own.
    WriteCodeCondition(d, known ? OpenMeteoCodeRow(code) : nullptr, known ? (int32_t)code : 0);
    d->high = StoredTemperature(high, highF);
    d->low = StoredTemperature(low, lowF);
  }
  return n;
}
