// wttr.in's j1 reply: an object whose "weather" array holds one object a day, with "date",
// "maxtempC" and "mintempC" (figures written as strings) and "hourly", the day's three-hourly
// entries, each with its "time" ("0", "300", ... "2100") and its WWO "weatherCode".
#include <string.h>

#include "core/dates.h"
#include "parsers/jsonreply.h"
#include "parsers/services.h"
#include "res/resids.h"

namespace {

// Each code has the WMO code of the same weather, whose class is that of the words. The
// English words (in the string table) are chosen so that the keyword classification gives
// each code its icon: thunder is a storm; snow, sleet and ice are snow; showers and rain
// "at times" are showers; rain and drizzle are rain; clear is sunny; partly cloudy, cloudy
// and overcast are cloudy; mist and fog are none. "Snow showers" would classify as showers,
// so snow that comes in showers is "flurries"; sleet is "wet snow", as "sleet" holds no
// keyword.
const CodeWords wwoCodes[] = {
    {113, 113, IDS_COND_CLEARSUNNY, 0},
    {116, 116, IDS_COND_PARTLYCLOUDY, 2},
    {119, 119, IDS_COND_CLOUDY, 3},
    {122, 122, IDS_COND_OVERCASTCLOUDY, 3},
    {143, 143, IDS_COND_MIST, 45},
    {176, 176, IDS_COND_PATCHYSHOWERS, 80},
    {179, 179, IDS_COND_PATCHYSNOW, 71},
    {182, 182, IDS_COND_PATCHYWETSNOW, 71},
    {185, 185, IDS_COND_PATCHYFREEZINGRAIN, 56},
    {200, 200, IDS_COND_THUNDERSTORMRISK, 95},
    {227, 227, IDS_COND_BLOWINGSNOW, 73},
    {230, 230, IDS_COND_BLIZZARDHEAVYSNOW, 75},
    {248, 248, IDS_COND_FOG, 45},
    {260, 260, IDS_COND_FREEZINGFOG, 48},
    {263, 263, IDS_COND_PATCHYLIGHTSHOWERS, 80},
    {266, 266, IDS_COND_LIGHTDRIZZLINGRAIN, 51},
    {281, 281, IDS_COND_ICYDRIZZLINGRAIN, 56},
    {284, 284, IDS_COND_HEAVYICYRAIN, 57},
    {293, 293, IDS_COND_PATCHYLIGHTRAIN, 61},
    {296, 296, IDS_COND_LIGHTRAIN, 61},
    {299, 299, IDS_COND_SHOWERSATTIMES, 81},
    {302, 302, IDS_COND_RAIN, 63},
    {305, 305, IDS_COND_HEAVYSHOWERS, 82},
    {308, 308, IDS_COND_HEAVYRAIN, 65},
    {311, 311, IDS_COND_LIGHTFREEZINGRAIN, 66},
    {314, 314, IDS_COND_HEAVYFREEZINGRAIN, 67},
    {317, 317, IDS_COND_LIGHTWETSNOW, 71},
    {320, 320, IDS_COND_WETSNOW, 73},
    {323, 323, IDS_COND_PATCHYLIGHTSNOW, 71},
    {326, 326, IDS_COND_LIGHTSNOW, 71},
    {329, 329, IDS_COND_PATCHYMODERATESNOW, 73},
    {332, 332, IDS_COND_SNOW, 73},
    {335, 335, IDS_COND_PATCHYHEAVYSNOW, 75},
    {338, 338, IDS_COND_HEAVYSNOW, 75},
    {317, 338, IDS_COND_SNOW, 73}, // the codes between those above
    {350, 350, IDS_COND_SNOWICEPELLETS, 77},
    {353, 353, IDS_COND_LIGHTSHOWERS, 80},
    {356, 356, IDS_COND_HEAVYSHOWERS, 81},
    {359, 359, IDS_COND_TORRENTIALSHOWERS, 82},
    {362, 362, IDS_COND_WETSNOWFLURRIES, 85},
    {365, 365, IDS_COND_HEAVYWETSNOW, 86},
    {368, 368, IDS_COND_SNOWFLURRIES, 85},
    {371, 371, IDS_COND_HEAVYSNOWFLURRIES, 86},
    {374, 374, IDS_COND_LIGHTSNOWICE, 77},
    {377, 377, IDS_COND_HEAVYSNOWICE, 77},
    {362, 377, IDS_COND_SNOW, 85}, // the codes between those above
    {386, 386, IDS_COND_PATCHYTHUNDERSTORMS, 95},
    {389, 389, IDS_COND_HEAVYTHUNDERSTORMS, 95},
    {392, 392, IDS_COND_LIGHTSNOWSTORMS, 95},
    {395, 395, IDS_COND_HEAVYSNOWSTORMS, 95},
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
