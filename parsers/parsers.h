// Page parsers: each reads one source's saved page and fills up to ten forecast days.
#pragma once
#include <stdio.h>
#include "../app/settings.h"

// `page` is the saved reply, opened for reading; `days` the first of the ten entries, zeroed
// by the caller. The result is the number of days found, 0 to 10.
int16_t ParseSource0Page(FILE *page, ForecastDay *days);
int16_t ParseSource1Page(FILE *page, ForecastDay *days);
int16_t ParseSource2Page(FILE *page, ForecastDay *days);
