// A day's hours: dialog 300, opened from the main window on one of the forecast's days. It
// shows the day's sunrise and sunset, its hours as a graph of the temperature over the chance
// of rain, and the same hours as a list that a screen reader reads line by line; a day without
// hours (a page layout's, or one past the service's hours) says so in their place.
#pragma once
#include <stddef.h>

#include "os2.h"
#include "core/forecast.h"

// The most hours one day has: 25, on the day summer time ends.
#define DAY_HOURS 25

// The units the user reads the hours in, from the settings, with the temperature's unit as
// the view writes it ("\xF8C").
struct ShownUnits {
  int32_t celsius;
  uint32_t wind, rain; // a WindUnit, a RainUnit
  char temperature[16];
};

// What the dialog shows, copied out of the shared forecast under its lock.
struct DayHours {
  Day day;
  int hourCount;
  Hour hours[DAY_HOURS];
  ShownUnits units;
};

// Day `index` of the forecast in memory with its hours, in the units of the settings; false
// when the forecast has no such day.
bool ReadDayHours(int index, DayHours *out);

// One hour as the list shows it, its parts left out where they are not known:
// "09:00 1.5°C, 40%, 0.3 mm, W 12 km/h, Light snow", in the user's units and language.
// Returns the length.
int HourLine(char *text, size_t size, const Hour &hour, const ShownUnits &units);

// The dialog, filled for `hours`, owned by `owner` and not yet run; NULLHANDLE when it could
// not be made.
HWND LoadDayDetails(HWND owner, const DayHours &hours);
// Shows day `index`'s hours and returns when the user closes them.
void OpenDayDetails(HWND owner, int index);
