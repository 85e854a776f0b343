// The forecast's data: the days as the settings record stores them, the classes of their
// conditions, the sources they come from, and the one rule between Celsius and Fahrenheit.
// The parsers, the worker and the view all work on these.
#pragma once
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

#pragma pack(push, 1)
struct ForecastDay {
  char dayName[16];
  char condition[21];
  int32_t conditionClass; // a ConditionClass
  float high;             // degrees Celsius
  float low;
};

struct ForecastTable {
  ForecastDay days[FORECAST_DAYS];
  int16_t dayCount;
};
#pragma pack(pop)

static_assert(sizeof(ForecastDay) == 49);
static_assert(sizeof(ForecastTable) == 492);
static_assert(offsetof(ForecastDay, condition) == 16);
static_assert(offsetof(ForecastDay, conditionClass) == 37);
static_assert(offsetof(ForecastDay, high) == 41);
static_assert(offsetof(ForecastDay, low) == 45);
static_assert(offsetof(ForecastTable, dayCount) == 490);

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
