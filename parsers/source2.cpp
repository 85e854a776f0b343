// The page of source 2: a table that opens with an empty grey cell, then the labels, the
// highs, the lows and the condition images, each in day order. Temperatures are in Celsius.
#include <stdio.h>
#include <string.h>

#include "parsers/parsercommon.h"
#include "parsers/parsers.h"

enum { OPENING_CELL, LABEL, TEMPERATURE, CONDITION, MARKER_COUNT };

ParseOutcome ParseSource2Page(FILE *page, Day *days) {
  char loaded[MARKER_COUNT][STRING_SIZE]; // strings 120 to 123
  char line[LINE_SIZE];
  int16_t n = 0, i = 0, j = 0, k = 0;
  int length;
  const char *at;
  LineReader reader;
  Marker mk[MARKER_COUNT];

  if (ULONG missing = LoadMarkers(120, MARKER_COUNT, loaded)) return MissingString(missing);
  for (int m = 0; m < MARKER_COUNT; ++m) MarkerInit(&mk[m], loaded[m]);
  LineReaderInit(&reader, page);

  // Scan 1: the opening cell.
  if (SkipToMarker(&reader, line, &mk[OPENING_CELL]) < 0) goto done;
  // Scan 2: one label line after another; the first other line ends them unexamined.
  for (;;) {
    if ((length = ReadLine(&reader, line)) < 0) goto highs;
    if (n >= FORECAST_DAYS) goto highs;
    if (!(at = FindMarker(&mk[LABEL], line, length))) goto highs;
    CopyDayLabel(days[n].label, at + mk[LABEL].length);
    ++n;
  }
highs:
  // Scans 3 to 5 pass over lines without their marker; once a count is reached, the next
  // line is read and not examined. Scans 3 and 4 share one marker: the first n values are the
  // highs, the next n the lows.
  for (; i < n; ++i) {
    if ((length = SkipToMarker(&reader, line, &mk[TEMPERATURE])) < 0) goto lows;
    at = FindMarker(&mk[TEMPERATURE], line, length);
    days[i].high = (float)ReadNumber(at + mk[TEMPERATURE].length);
  }
  ReadLine(&reader, line);
lows:
  for (; j < n; ++j) {
    if ((length = SkipToMarker(&reader, line, &mk[TEMPERATURE])) < 0) goto conditions;
    at = FindMarker(&mk[TEMPERATURE], line, length);
    days[j].low = (float)ReadNumber(at + mk[TEMPERATURE].length);
  }
  ReadLine(&reader, line);
conditions:
  // Scan 5: the images' alternative texts, only after the lows.
  for (; k < n; ++k) {
    if ((length = SkipToMarker(&reader, line, &mk[CONDITION])) < 0) goto done;
    at = FindMarker(&mk[CONDITION], line, length);
    CopyCondition(days[k].condition, at + mk[CONDITION].length, '"');
  }
  ReadLine(&reader, line);
done:
  LineReaderFinish(&reader);
  return DaysFound(n);
}
