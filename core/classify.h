// Code page translation of the day texts and their classification by keyword.
#pragma once
#include "core/forecast.h"

// Translates the texts of the forecast's days from `pagesCodepage`, the code page the pages
// wrote them in, into the program's own; nothing when it is 0. Returns 0, or the return code
// of the query of the program's code page.
ULONG TranslateDays(ForecastTable *forecast, ULONG pagesCodepage);
// Gives each day the class its condition text names.
void ClassifyDays(ForecastTable *forecast);
char *FindText(char *text, const char *pattern, int ignoreCase);
void UpperCase(char *text);
