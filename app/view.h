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
};

struct ForecastRecord {
  RECORDCORE core;
  PSZ pszDate;
  PSZ pszHigh;
  PSZ pszLow;
  PSZ pszCondition;
  int32_t day;       // the day's index among the forecast's days
};

extern HPOINTER conditionIcons[CONDITION_CLASS_COUNT]; // by condition class
extern DayTexts dayTexts[FORECAST_DAYS];

void LoadConditionIcons(void);
int SetupForecastView(HWND hwnd);
// Shows the stored days from today on; returns how many it shows.
int FillForecastView(void);
// A day's name as the view shows it, into `name` of `size` bytes.
void DayName(const Day &day, char *name, size_t size);
// The forecast's day that a record of the view shows; -1 for none.
int DayOfRecord(const RECORDCORE *record);
// A high or low as the view shows it, in the units `celsius` says, with `unit` after it.
void TemperatureText(char *text, size_t size, float celsiusValue, int32_t celsius,
                     const char *unit);
