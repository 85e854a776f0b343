// The forecast view: container 251 of the main window.
#pragma once
#include "os2.h"
#include "core/forecast.h"

struct DayTexts {
  char highText[16];
  char lowText[16];
  char label[128];
  char dayName[sizeof(Day::label)];       // copies of the day's texts, so the view never
  char condition[sizeof(Day::condition)]; // reads the shared forecast
  char rain[32];                          // "80% 4.2 mm"
  char wind[32];                          // "NW 25 km/h"
};

struct ForecastRecord {
  RECORDCORE core;
  PSZ pszDate;
  PSZ pszHigh;
  PSZ pszLow;
  PSZ pszCondition;
  PSZ pszRain;
  PSZ pszWind;
  int32_t day;       // the day's index among the forecast's days
};

extern HPOINTER conditionIcons[CONDITION_CLASS_COUNT]; // by condition class
extern DayTexts dayTexts[FORECAST_DAYS];

void LoadConditionIcons(void);
int SetupForecastView(HWND hwnd);
// Shows the stored days from today on, and the weather now above them; returns how many days
// it shows. The detail view's rain and wind columns show only while a shown day has them.
int FillForecastView(void);
// A day's name as the view shows it, into `name` of `size` bytes.
void DayName(const Day &day, char *name, size_t size);
// The forecast's day that a record of the view shows; -1 for none.
int DayOfRecord(const RECORDCORE *record);
// The weather now as the line above the forecast says it, "Now 1.2°C, feels -3.0°C, Light
// snow, NW 18 km/h", with its own time when it is older than an hour at `nowSeconds` (UTC):
// "Now (09:00) ...". Each part not known is left out; 0 and "" when the weather now is not
// known or nothing of it is, else the length.
int WeatherNowText(char *text, size_t size, const CurrentWeather &now, int32_t celsius,
                   uint32_t windUnit, int64_t nowSeconds);
// A high or low as the view shows it, in the units `celsius` says, with `unit` after it.
void TemperatureText(char *text, size_t size, float celsiusValue, int32_t celsius,
                     const char *unit);
