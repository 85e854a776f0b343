// The forecast's data: the days as the settings record stores them, the classes of their
// conditions, the sources they come from, and the one rule between Celsius and Fahrenheit.
// The parsers, the worker and the view all work on these.
#pragma once
#include <math.h>

#include "os2.h"

// The most days a forecast holds.
#define FORECAST_DAYS 10

// The three sources, 0 to 2, each with its URL in the record and its page parser.
#define SOURCE_COUNT 3

// The weather class of a day, found by keyword in its condition text. It is also the index
// of the day's icon among the seven condition icons, in this order.
enum ConditionClass : int32_t {
  CONDITION_SUNNY,   // sunny or clear
  CONDITION_CLOUDY,
  CONDITION_RAIN,
  CONDITION_SHOWERS,
  CONDITION_STORM,
  CONDITION_SNOW,
  CONDITION_OTHER,   // none of the keywords
  CONDITION_CLASS_COUNT
};

// ---- the forecast in memory -------------------------------------------------------------
// What the program works with: the days, each with what its reader could give, and the parts
// that only some readers fill (more per-day values, the hours, the weather now). A value that
// is not known is NAN (a float) or the field's stated "none"; never 0, which is a value.
// The file keeps what the 1678-byte record has room for in the record, and the rest in chunks
// after it (core/settingsfile.h).

// No weather code: a day read from one of the page layouts, whose condition is the page's text.
#define WEATHER_CODE_NONE (-1)

struct Day {
  char label[16];          // as a page layout gave it; "" for a day a service dated, whose
                           // label is made from its date when it is shown
  char condition[21];      // the condition in words, as the page or the code names it
  int32_t conditionClass;  // a ConditionClass
  float high;              // degrees Celsius; NAN when not known
  float low;
  uint32_t date;           // YYYYMMDD; 0 when the reader did not know it
  int32_t weatherCode;     // WMO weather code from a service; WEATHER_CODE_NONE otherwise.
                           // A day with a code takes its condition class from it.
  uint16_t conditionWords; // the string id of the words its service's code named for the
                           // condition (IDS_CONDITION_FIRST..LAST), which are loaded again in
                           // the user's language; 0 for a page's own text
  // Values only some services give; NAN when not known.
  float precipitation;     // the day's sum, millimetres
  float precipitationChance; // its highest chance, percent
  float windSpeed;         // the day's strongest wind, km/h
  float windDirection;     // where that wind comes from, degrees
  int16_t sunrise;         // minutes after local midnight; -1 when not known
  int16_t sunset;
};

// One hour of a day's forecast, local time.
struct Hour {
  uint32_t date;           // YYYYMMDD
  int16_t minute;          // minutes after local midnight (0, 60, ... or every 3 hours)
  float temperature;       // degrees Celsius; NAN when not known
  float precipitation;     // millimetres
  float precipitationChance; // percent
  float windSpeed;         // km/h
  float windDirection;     // degrees
  int32_t weatherCode;     // WEATHER_CODE_NONE when not known
};

// The kinds of the forecast's figures, and the bounds past which a figure is no weather,
// whatever a reply or a file said: -150 to 150 degrees Celsius, 0 to 1000 km/h, 0 to 10000
// millimetres, 0 to 100 percent, 0 to 360 degrees of the compass. NAN is none.
enum Quantity { QUANTITY_TEMPERATURE, QUANTITY_SPEED, QUANTITY_AMOUNT, QUANTITY_PERCENT,
                QUANTITY_DEGREES };
int PlausibleValue(double v, Quantity quantity);

// The most hours a forecast keeps: ten days of up to 25 hours (the day summer time ends).
#define FORECAST_HOURS (FORECAST_DAYS * 25)

// The weather at the time of the reply, when the service gave it.
struct CurrentWeather {
  int known;               // nonzero when the rest is filled
  int64_t time;            // UTC seconds the service's values are for
  float temperature;       // degrees Celsius
  float feelsLike;
  float windSpeed;         // km/h
  float windDirection;     // degrees
  float humidity;          // percent
  int32_t weatherCode;
  int isDay;               // 1 day, 0 night, -1 not known
};

struct Forecast {
  int64_t fetched;         // UTC seconds of the refresh that brought it; 0 when not known
  int dayCount;
  Day days[FORECAST_DAYS]; // the slots past dayCount are no days; they keep what the file held
  int hourCount;
  Hour hours[FORECAST_HOURS];
  CurrentWeather now;
};

// A day with every optional value "not known"; a forecast with no days, hours or weather
// now, its day slots each an EmptyDay.
void ClearDay(Day *day);
void ClearForecast(Forecast *forecast);
// The weather now with nothing known.
void ClearCurrentWeather(CurrentWeather *now);
// A slot as a reader starts on it: texts, class and temperatures zero, as the file's record
// keeps an unused day, and every other value "not known".
void EmptyDay(Day *day);
// The condition of `day` in the words of string `words` (one of IDS_CONDITION_FIRST..LAST),
// in the user's language and cut to the field, and `words` kept with it. 0, with the day
// unchanged, for an id outside that range or a text the string table lacks.
int ConditionFromWords(Day *day, unsigned long words);

// The first day's date when its reader knew it and it is a date from 1900 on; 0 otherwise.
uint32_t FirstDayDate(const Forecast *forecast);
// Today among the stored days: the index of the first that is not past by the local date
// `today` (YYYYMMDD); -1 when the forecast has no days or every one is past.
int TodayIndex(const Forecast *forecast, uint32_t today);

// Past hours drop off as past days do. An hour is past once a whole hour has gone since it
// began, by the local date `today` (YYYYMMDD) and the minutes after local midnight
// `nowMinute` as the clock shows them, so the hour that holds now stays (the rule the rain
// notice looks ahead by). On the day summer time ends the clock shows one hour twice, and
// both of a reader's hours of that time stay until it has passed; on the day it begins the
// hour the clock skips has no hours to drop. Returns the index of the first of `hours` (in
// time order) that is not past: 0 when today is not known, `count` when every hour is past.
int FirstCurrentHour(const Hour *hours, int count, uint32_t today, int nowMinute);
// Drops the hours before the first current one from the forecast, moving the rest up.
void DropPastHours(Forecast *forecast, uint32_t today, int nowMinute);

// The view shows a day's high or low only when it is a number from -100 to +100 degrees
// Celsius as the view rounds it, to a tenth (so 212 F, which the parsers store as 100.006,
// is in); NaN, an infinity or 1e30 from a damaged file or page are shown as unknown and kept
// in the record as they came.
#define TEMPERATURE_SHOWN_MAX 100.0f
int ShowableTemperature(float celsius);

// Temperatures are stored in degrees Celsius. A page in Fahrenheit is turned into Celsius
// with the factor 0.5555887, a little above 5/9 (0.5555556): it is the factor the program has
// always used, and the stored forecasts, tarsel-parse's figures and the shown values all rest
// on it, so it stays rather than being corrected. The view turns Celsius back with its exact
// reciprocal (1.7998926184063857 as a double), not 1.8, so that a page's 212 F shows as 212.0
// and not 212.1.
#define FAHRENHEIT_TO_CELSIUS 0.5555887

inline float FahrenheitToCelsius(double fahrenheit) {
  return (float)((fahrenheit - 32.0) * FAHRENHEIT_TO_CELSIUS);
}

inline float CelsiusToFahrenheit(float celsius) {
  constexpr double factor = 1.0 / FAHRENHEIT_TO_CELSIUS;
  return (float)((double)celsius * factor + 32.0);
}
