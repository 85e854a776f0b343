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
};

// `page` is the saved reply, opened for reading; `days` the first of the ten entries, each
// an EmptyDay of the caller's. A page layout names weekdays alone: its days have no date.
ParseOutcome ParseSource0Page(FILE *page, Day *days);
ParseOutcome ParseSource1Page(FILE *page, Day *days);
ParseOutcome ParseSource2Page(FILE *page, Day *days);
