// Page parsers: each reads one source's saved page and fills up to ten forecast days.
#pragma once
#include <stdio.h>
#include "core/forecast.h"
#include "core/texts.h"

// What a reader of a saved reply gives back: the days it found, or why it found none.
struct ParseOutcome {
  int16_t dayCount;  // 0 to 10: the days written, from the first entry on
  int failed;        // nonzero: the reply could not be read for a forecast; `failure` says why
  long code;         // what the failure is about: the id of a string that could not be
                     // loaded, or the HTTP status of a service's reply
  char failure[STRING_SIZE]; // the failure's text as the log gives it; empty without a failure
  uint32_t firstDay; // the first day's date as YYYYMMDD when the reader knew it (a live
                     // service's reply); 0 for a page layout, which names weekdays alone
};

// `page` is the saved reply, opened for reading; `days` the first of the ten entries, zeroed
// by the caller.
ParseOutcome ParseSource0Page(FILE *page, ForecastDay *days);
ParseOutcome ParseSource1Page(FILE *page, ForecastDay *days);
ParseOutcome ParseSource2Page(FILE *page, ForecastDay *days);
