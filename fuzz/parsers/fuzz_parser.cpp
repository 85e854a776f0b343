// Any bytes as a saved page: the parser returns 0 to 10 days, leaves every text terminated
// inside its field, never writes conditionClass, and reads and writes nothing out of bounds.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/forecast.h"
#include "parsers/parsers.h"

#if FUZZ_SOURCE == 0
#define PARSE ParseSource0Page
#elif FUZZ_SOURCE == 1
#define PARSE ParseSource1Page
#else
#define PARSE ParseSource2Page
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // fmemopen refuses an empty buffer; an empty page is /dev/null.
  FILE *page = size ? fmemopen((void *)data, size, "r") : fopen("/dev/null", "r");
  if (!page) abort();
  // Exactly the ten entries on the heap, so a write past them is caught.
  Day *days = (Day *)malloc(FORECAST_DAYS * sizeof(Day));
  if (!days) abort();
  for (int i = 0; i < FORECAST_DAYS; ++i) EmptyDay(&days[i]);
  int16_t n = PARSE(page, days).dayCount;
  fclose(page);
  if (n < 0 || n > FORECAST_DAYS) abort();
  for (int i = 0; i < FORECAST_DAYS; ++i) {
    if (memchr(days[i].label, 0, sizeof days[i].label) == nullptr) abort();
    if (days[i].label[sizeof days[i].label - 1] != 0 ||
        days[i].condition[sizeof days[i].condition - 1] != 0) abort();
    if (days[i].conditionClass != 0) abort();
    // A page layout names weekdays alone, and gives no weather code.
    if (days[i].date != 0 || days[i].weatherCode != WEATHER_CODE_NONE) abort();
    // Entries past the count are only ever written by source 0's labels of later days,
    // which never exist: the count ends at the first missing label.
    if (i >= n && (days[i].label[0] || days[i].condition[0] || days[i].high != 0.0f ||
                   days[i].low != 0.0f))
      abort();
  }
  free(days);
  return 0;
}
