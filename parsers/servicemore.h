// What the two live services give beyond a day's condition, high and low: each day's rain and
// its chance, its wind, its sunrise and sunset, the hours of the days, and the weather now.
//
// Each reader works on the parsed reply and a forecast whose first dayCount days the service's
// day reader has read from the same reply, in the reply's order (day i is the reply's day i).
// It fills in those days' other values, the hours of those days (local time, in the reply's
// order, at most FORECAST_HOURS) and the weather now. Whatever the reply does not give, or
// gives as null or as a figure out of its range, stays "not known" (NAN, -1 or the field's
// "none"); it never becomes 0. Figures come in the program's units: degrees Celsius, km/h,
// millimetres, percent and degrees of the compass.
#pragma once
#include <stdint.h>

#include "core/forecast.h"

struct json_object;

// Open-Meteo: the "daily" block's precipitation_sum, precipitation_probability_max,
// wind_speed_10m_max, wind_direction_10m_dominant, sunrise and sunset; the "hourly" block's
// temperature_2m, precipitation_probability, precipitation, weather_code, wind_speed_10m and
// wind_direction_10m; the "current" block's temperature_2m, apparent_temperature,
// weather_code, wind_speed_10m, wind_direction_10m, relative_humidity_2m and is_day. The
// units are those the reply names in daily_units, hourly_units and current_units (°F, mp/h,
// m/s, kn, inch are turned into the program's); a unit it names that is not one of those
// makes that value not known. Times are ISO local times, or with timeformat=unixtime UTC
// seconds, made local by utc_offset_seconds.
void ReadOpenMeteoMore(json_object *root, Forecast *forecast);

// wttr.in's j1: the hours from each day's "hourly" entries (every 3 hours: tempC,
// chanceofrain and chanceofsnow, the higher of which is the hour's chance, precipMM,
// windspeedKmph, winddirDegree, weatherCode); each day's values made from its hours (the
// highest chance, the sum of the amounts, the strongest wind and where it comes from); its
// sunrise and sunset from astronomy[0] ("07:45 AM"); and the weather now from
// current_condition[0] (temp_C, FeelsLikeC, weatherCode, windspeedKmph, winddirDegree,
// humidity, at localObsDateTime). Its weather codes are the service's own (WWO) codes.
void ReadWttrInMore(json_object *root, Forecast *forecast);

// ---- what the two readers share -----------------------------------------------------------

// A local date and time "YYYY-MM-DDTHH:MM" (or with a space for the T; seconds may follow):
// the date as YYYYMMDD and the minutes after midnight. False for anything else.
bool ReadLocalDateTime(const char *text, uint32_t *date, int *minute);
// A 12-hour time of day "07:45 AM" / "12:05 PM" as minutes after midnight; -1 for anything
// else ("No sunrise" in the polar night).
int ReadTwelveHourTime(const char *text);
// UTC seconds of a local date and minute at `utcOffset` seconds east of UTC.
int64_t UtcSecondsOf(uint32_t date, int minute, int64_t utcOffset);

// How a figure of the reply becomes one in the program's units (a Quantity of
// core/forecast.h).
struct UnitRule {
  int known;      // 0 when the reply names a unit this program does not know
  int fahrenheit; // a temperature in °F, turned by the program's own factor
  double factor;  // otherwise the figure times this
  Quantity quantity;
};
// The rule for the unit named at `key` in the units object `units`; a unit that is not named
// is the service's default (°C, km/h, mm, %, °).
UnitRule UnitOf(json_object *units, const char *key, Quantity quantity);
// A figure (a JSON number, or with `text` a string that is wholly one) in the program's units;
// NAN when it is not known or out of its quantity's range.
float ServiceValue(json_object *value, bool text, const UnitRule &rule);
