// wttr.in's j1 reply: an object whose "weather" array holds one object a day, with "date",
// "maxtempC" and "mintempC" (figures written as strings) and "hourly", the day's three-hourly
// entries, each with its "time" ("0", "300", ... "2100") and its WWO "weatherCode".
#include <string.h>

#include "parsers/jsonreply.h"
#include "parsers/services.h"

namespace {

// The words are chosen so that the keyword classification gives each code its icon:
// thunder is a storm; snow, sleet and ice are snow; showers and rain "at times" are showers;
// rain and drizzle are rain; clear is sunny; partly cloudy, cloudy and overcast are cloudy;
// mist and fog are none. "Snow showers" would classify as showers, so snow that comes in
// showers is "flurries"; sleet is "wet snow", as "sleet" holds no keyword.
const CodeWords wwoCodes[] = {
    {113, 113, "Clear, sunny"},
    {116, 116, "Partly cloudy"},
    {119, 119, "Cloudy"},
    {122, 122, "Overcast, cloudy"},
    {143, 143, "Mist"},
    {176, 176, "Patchy showers"},
    {179, 179, "Patchy snow"},
    {182, 182, "Patchy wet snow"},
    {185, 185, "Patchy freezing rain"},
    {200, 200, "Thunderstorm risk"},
    {227, 227, "Blowing snow"},
    {230, 230, "Blizzard, heavy snow"},
    {248, 248, "Fog"},
    {260, 260, "Freezing fog"},
    {263, 263, "Patchy light showers"},
    {266, 266, "Light drizzling rain"},
    {281, 281, "Icy drizzling rain"},
    {284, 284, "Heavy icy rain"},
    {293, 293, "Patchy light rain"},
    {296, 296, "Light rain"},
    {299, 299, "Showers at times"},
    {302, 302, "Rain"},
    {305, 305, "Heavy showers"},
    {308, 308, "Heavy rain"},
    {311, 311, "Light freezing rain"},
    {314, 314, "Heavy freezing rain"},
    {317, 317, "Light wet snow"},
    {320, 320, "Wet snow"},
    {323, 323, "Patchy light snow"},
    {326, 326, "Light snow"},
    {329, 329, "Patchy moderate snow"},
    {332, 332, "Snow"},
    {335, 335, "Patchy heavy snow"},
    {338, 338, "Heavy snow"},
    {317, 338, "Snow"}, // the codes between those above
    {350, 350, "Snow, ice pellets"},
    {353, 353, "Light showers"},
    {356, 356, "Heavy showers"},
    {359, 359, "Torrential showers"},
    {362, 362, "Wet snow flurries"},
    {365, 365, "Heavy wet snow"},
    {368, 368, "Snow flurries"},
    {371, 371, "Heavy snow flurries"},
    {374, 374, "Light snow, ice"},
    {377, 377, "Heavy snow, ice"},
    {362, 377, "Snow"}, // the codes between those above
    {386, 386, "Patchy thunderstorms"},
    {389, 389, "Heavy thunderstorms"},
    {392, 392, "Light snow, storms"},
    {395, 395, "Heavy snow, storms"},
};

bool IsNoon(json_object *time) {
  if (json_object_is_type(time, json_type_string))
    return strcmp(json_object_get_string(time), "1200") == 0;
  return json_object_is_type(time, json_type_int) && json_object_get_int64(time) == 1200;
}

// The day's code is that of its 12:00 entry; a day without one has no code.
const char *NoonConditionWords(json_object *day) {
  json_object *hourly = JsonArrayMember(day, "hourly");
  size_t count = hourly ? json_object_array_length(hourly) : 0;
  for (size_t i = 0; i < count; ++i) {
    json_object *entry = json_object_array_get_idx(hourly, i);
    if (!IsNoon(JsonMember(entry, "time"))) continue;
    long code;
    return JsonCode(JsonMember(entry, "weatherCode"), &code) ? WttrInConditionWords(code) : "";
  }
  return "";
}

// The keys are there, whatever their values (a null value still names the shape).
bool HasDayFields(json_object *day) {
  return json_object_is_type(day, json_type_object) &&
         json_object_object_get_ex(day, "date", nullptr) &&
         json_object_object_get_ex(day, "maxtempC", nullptr) &&
         json_object_object_get_ex(day, "mintempC", nullptr);
}

} // namespace

const char *WttrInConditionWords(long code) {
  return WordsForCode(wwoCodes, sizeof wwoCodes / sizeof wwoCodes[0], code);
}

bool IsWttrInForecast(json_object *root) {
  json_object *weather = JsonArrayMember(root, "weather");
  return weather && json_object_array_length(weather) > 0 &&
         HasDayFields(json_object_array_get_idx(weather, 0));
}

int16_t ReadWttrInDays(json_object *root, ForecastDay *days) {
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
    ForecastDay *d = &days[n];
    int year = 0, month = 0, date = 0;
    json_object *when = JsonMember(day, "date");
    if (json_object_is_type(when, json_type_string))
      ReadIsoDate(json_object_get_string(when), &year, &month, &date);
    WriteDayLabel(d->dayName, year, month, date);
    WriteCondition(d->condition, NoonConditionWords(day));
    d->high = StoredTemperature(high, false);
    d->low = StoredTemperature(low, false);
  }
  return n;
}

uint32_t WttrInDayDate(json_object *root, size_t i) {
  json_object *weather = JsonArrayMember(root, "weather");
  if (!weather || i >= json_object_array_length(weather)) return 0;
  json_object *when = JsonMember(json_object_array_get_idx(weather, i), "date");
  if (!json_object_is_type(when, json_type_string)) return 0;
  int year = 0, month = 0, date = 0;
  ReadIsoDate(json_object_get_string(when), &year, &month, &date);
  return DateNumber(year, month, date);
}

uint32_t WttrInFirstDate(json_object *root) { return WttrInDayDate(root, 0); }
