// Code page translation of the day texts and their classification.
#pragma once
#include "os2.h"
#include "core/forecast.h"

// The days' label and condition from the pages' code page (0: the program's own) into the
// program's; 0, or the code of the failed look-up of the program's code page.
ULONG TranslateDays(Forecast *forecast, uint32_t pageCodepage);
// Each day's condition class: from its weather code, or else from the keywords its
// condition holds.
void ClassifyDays(Forecast *forecast);
// The class of a WMO weather code; CONDITION_OTHER for a code the services do not define.
int32_t ClassOfWeatherCode(int32_t code);
char *FindText(char *text, const char *pattern, int ignoreCase);
void UpperCase(char *text);
