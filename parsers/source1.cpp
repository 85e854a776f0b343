// The page of source 1: a forecast section with a label line and a condition line per day,
// then a section of highs and one of lows, each between banner comments. One forward read.
#include <stdio.h>
#include <string.h>

#include "parsers/parsercommon.h"
#include "parsers/parsers.h"

enum {
  FORECAST_OPEN,
  FORECAST_CLOSE,
  LABEL,
  CONDITION,
  HIGHS_CLOSE,
  HIGHS_OPEN,
  HIGH,
  LOWS_CLOSE,
  LOWS_OPEN,
  LOW,
  MARKER_COUNT
};

ParseOutcome ParseSource1Page(FILE *page, Day *days) {
  char loaded[MARKER_COUNT][STRING_SIZE]; // strings 110 to 119
  char line[LINE_SIZE];
  int16_t n = 0;
  int16_t i;
  int length = -1;
  LineReader reader;
  Marker mk[MARKER_COUNT];

  if (ULONG missing = LoadMarkers(110, MARKER_COUNT, loaded)) return MissingString(missing);
  for (int k = 0; k < MARKER_COUNT; ++k) MarkerInit(&mk[k], loaded[k]);
  LineReaderInit(&reader, page);
  line[0] = '\0';

// Each scan reads first and tests after; a line read when a count has been reached is
// consumed without being looked at.
#define READ_OR(target)                                     \
  do {                                                      \
    int got = ReadLine(&reader, line);                      \
    if (got < 0) goto target;                               \
    length = got;                                           \
  } while (0)
#define IN_LINE(k) FindMarker(&mk[k], line, length)

  // Scan 1: the forecast section's opening banner.
  if ((length = SkipToMarker(&reader, line, &mk[FORECAST_OPEN])) < 0) goto done;

  // Scan 2: labels, each with its condition on the next line.
  for (;;) {
    READ_OR(highs);
    if (n >= FORECAST_DAYS) goto highs;
    if (IN_LINE(FORECAST_CLOSE)) goto highs;
    const char *at = IN_LINE(LABEL);
    if (!at) continue;
    CopyDayLabel(days[n].label, at + mk[LABEL].length);
    // Whatever this read yields: at the end of the input the label's line is tested again.
    {
      int got = ReadLine(&reader, line);
      if (got >= 0) length = got;
    }
    at = IN_LINE(CONDITION);
    if (at) CopyCondition(days[n].condition, at + mk[CONDITION].length, '"');
    ++n;
  }

highs:
  // Scan 3: up to the highs' closing banner; each opening banner starts the days afresh.
  for (;;) {
    READ_OR(lows);
    if (IN_LINE(HIGHS_CLOSE)) goto lows;
    if (!IN_LINE(HIGHS_OPEN)) continue;
    // Lines without a value are passed over; once the count is reached, the next line is
    // read and not examined.
    for (i = 0;; ++i) {
      if (i >= n) {
        READ_OR(next_high_line);
        break;
      }
      int got = SkipToMarker(&reader, line, &mk[HIGH]);
      if (got < 0) goto next_high_line;
      length = got;
      days[i].high = FahrenheitToCelsius(ReadNumber(IN_LINE(HIGH) + mk[HIGH].length));
    }
  next_high_line:;
  }

lows:
  // Scan 4: the same for the lows, up to their closing banner.
  for (;;) {
    READ_OR(done);
    if (IN_LINE(LOWS_CLOSE)) goto done;
    if (!IN_LINE(LOWS_OPEN)) continue;
    // Lines without a value are passed over; once the count is reached, the next line is
    // read and not examined.
    for (i = 0;; ++i) {
      if (i >= n) {
        READ_OR(next_low_line);
        break;
      }
      int got = SkipToMarker(&reader, line, &mk[LOW]);
      if (got < 0) goto next_low_line;
      length = got;
      days[i].low = FahrenheitToCelsius(ReadNumber(IN_LINE(LOW) + mk[LOW].length));
    }
  next_low_line:;
  }

#undef READ_OR
#undef IN_LINE
done:
  LineReaderFinish(&reader);
  return DaysFound(n);
}
