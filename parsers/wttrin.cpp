// wttr.in's j1 reply: an object whose "weather" array holds one object a day, with "date",
// "maxtempC" and "mintempC" (figures written as strings) and "hourly", the day's three-hourly
// entries, each with its "time" ("0", "300", ... "2100") and its WWO "weatherCode".
#include <string.h>

#include "core/dates.h"
#include "parsers/jsonreply.h"
#include "parsers/services.h"

namespace {

// Each code has the WMO code of the same weather, whose class is that of the words. The
// words are chosen so that the keyword classification gives each code its icon:
// thunder is a storm; snow, sleet and ice are snow; showers and rain "at times" are showers;
// rain and drizzle are rain; clear is sunny; partly cloudy, cloudy and overcast are cloudy;
// mist and fog are none. "Snow showers" would classify as showers, so snow that comes in
// showers is "flurries"; sleet is "wet snow", as "sleet" holds no keyword.
const CodeWords wwoCodes[] = {
    {113, 113, "Clear, sunny", 0},
    {116, 116, "Partly cloudy", 2},
    {119, 119, "Cloudy", 3},
    {122, 122, "Overcast, cloudy", 3},
    {143, 143, "Mist", 45},
    {176, 176, "Patchy showers", 80},
    {179, 179, "Patchy snow", 71},
    {182, 182, "Patchy wet snow", 71},
    {185, 185, "Patchy freezing rain", 56},
    {200, 200, "Thunderstorm risk", 95},
    {227, 227, "Blowing snow", 73},
    {230, 230, "Blizzard, heavy snow", 75},
    {248, 248, "Fog", 45},
    {260, 260, "Freezing fog", 48},
    {263, 263, "Patchy light showers", 80},
    {266, 266, "Light drizzling rain", 51},
    {281, 281, "Icy drizzling rain", 56},
    {284, 284, "Heavy icy rain", 57},
    {293, 293, "Patchy light rain", 61},
    {296, 296, "Light rain", 61},
    {299, 299, "Showers at times", 81},
    {302, 302, "Rain", 63},
    {305, 305, "Heavy showers", 82},
    {308, 308, "Heavy rain", 65},
    {311, 311, "Light freezing rain", 66},
    {314, 314, "Heavy freezing rain", 67},
    {317, 317, "Light wet snow", 71},
    {320, 320, "Wet snow", 73},
    {323, 323, "Patchy light snow", 71},
    {326, 326, "Light snow", 71},
    {329, 329, "Patchy moderate snow", 73},
    {332, 332, "Snow", 73},
    {335, 335, "Patchy heavy snow", 75},
    {338, 338, "Heavy snow", 75},
    {317, 338, "Snow", 73}, // the codes between those above
    {350, 350, "Snow, ice pellets", 77},
    {353, 353, "Light showers", 80},
    {356, 356, "Heavy showers", 81},
    {359, 359, "Torrential showers", 82},
    {362, 362, "Wet snow flurries", 85},
    {365, 365, "Heavy wet snow", 86},
    {368, 368, "Snow flurries", 85},
    {371, 371, "Heavy snow flurries", 86},
    {374, 374, "Light snow, ice", 77},
    {377, 377, "Heavy snow, ice", 77},
    {362, 377, "Snow", 85}, // the codes between those above
    {386, 386, "Patchy thunderstorms", 95},
    {389, 389, "Heavy thunderstorms", 95},
    {392, 392, "Light snow, storms", 95},
    {395, 395, "Heavy snow, storms", 95},
};

bool IsNoon(json_object *time) {
  if (json_object_is_type(time, json_type_string))
    return strcmp(json_object_get_string(time), "1200") == 0;
  return json_object_is_type(time, json_type_int) && json_object_get_int64(time) == 1200;
}

// The day's code is that of its 12:00 entry; a day without one has no code.
const CodeWords *NoonCodeRow(json_object *day) {
  json_object *hourly = JsonArrayMember(day, "hourly");
  size_t count = hourly ? json_object_array_length(hourly) : 0;
  for (size_t i = 0; i < count; ++i) {
    json_object *entry = json_object_array_get_idx(hourly, i);
    if (!IsNoon(JsonMember(entry, "time"))) continue;
    long code;
    return JsonCode(JsonMember(entry, "weatherCode"), &code) ? WttrInCodeRow(code) : nullptr;
  }
  return nullptr;
}

// The keys are there, whatever their values (a null value still names the shape).
bool HasDayFields(json_object *day) {
  return json_object_is_type(day, json_type_object) &&
         json_object_object_get_ex(day, "date", nullptr) &&
         json_object_object_get_ex(day, "maxtempC", nullptr) &&
         json_object_object_get_ex(day, "mintempC", nullptr);
}

} // namespace

const CodeWords *WttrInCodeRow(long code) {
  return RowForCode(wwoCodes, sizeof wwoCodes / sizeof wwoCodes[0], code);
}

bool IsWttrInForecast(json_object *root) {
  json_object *weather = JsonArrayMember(root, "weather");
  return weather && json_object_array_length(weather) > 0 &&
         HasDayFields(json_object_array_get_idx(weather, 0));
}

int16_t ReadWttrInDays(json_object *root, Day *days) {
  json_object *weather = JsonArrayMember(root, "weather");
  if (!weather) return 0;
  size_t available = json_object_array_length(weather);
  int16_t n = 0;
  // A day without its high or its low ends the list.
  for (; n < FORECAST_DAYS && (size_t)n < available; ++n) {
    json_object *day = json_object_array_get_idx(weather, (size_t)n);
    double high, low;
    if (!JsonTemperature(JsonMember(day, "maxtempC"), true, &high) ||
        !JsonTemperature(JsonMember(day, "mintempC"), true, &low))
      break;
    Day *d = &days[n];
    int year = 0, month = 0, date = 0;
    json_object *when = JsonMember(day, "date");
    if (json_object_is_type(when, json_type_string))
      ReadIsoDate(json_object_get_string(when), &year, &month, &date);
    d->date = CalendarDate(year, month, date);
    const CodeWords *row = NoonCodeRow(day);
    WriteCodeCondition(d, row, row ? row->wmo : 0);
    d->high = StoredTemperature(high, false);
    d->low = StoredTemperature(low, false);
  }
  return n;
}
