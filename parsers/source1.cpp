// The page of source 1: a forecast section with a label line and a condition line per day,
// then a section of highs and one of lows, each between banner comments. One forward read.
#include <stdio.h>
#include <string.h>

#include "parsers/parsercommon.h"
#include "parsers/parsers.h"

namespace {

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

// The page as it is read: the line in hand with its length, the markers, and the days so far.
struct Source1Page {
  LineReader reader;
  char line[LINE_SIZE];
  int length;
  Marker mk[MARKER_COUNT];
  Day *days;
  int16_t count;
};

// Reads the next line. At the end of the input it returns false and leaves the line in hand
// and its length as they were, so the last line read is the one tested again.
bool NextLine(Source1Page *p) {
  int got = ReadLine(&p->reader, p->line);
  if (got < 0) return false;
  p->length = got;
  return true;
}

const char *InLine(const Source1Page *p, int marker) {
  return FindMarker(&p->mk[marker], p->line, p->length);
}

// The forecast section's opening banner; false when the page has none.
bool FindForecast(Source1Page *p) {
  p->length = SkipToMarker(&p->reader, p->line, &p->mk[FORECAST_OPEN]);
  return p->length >= 0;
}

// The labels, each with its condition on the next line, up to the section's closing banner,
// the last day the forecast holds or the end of the input. Each line is read before the count
// is tested, so the line after the last day is consumed without being looked at.
void ReadLabels(Source1Page *p) {
  while (NextLine(p) && p->count < FORECAST_DAYS && !InLine(p, FORECAST_CLOSE)) {
    const char *at = InLine(p, LABEL);
    if (!at) continue;
    Day &day = p->days[p->count];
    CopyDayLabel(day.label, at + p->mk[LABEL].length);
    // Whatever this read yields: at the end of the input the label's line is tested again.
    NextLine(p);
    at = InLine(p, CONDITION);
    if (at) CopyCondition(day.condition, at + p->mk[CONDITION].length, '"');
    ++p->count;
  }
}

void StoreHigh(Day *day, const char *field) {
  day->high = FahrenheitToCelsius(ReadNumber(field));
}
void StoreLow(Day *day, const char *field) {
  day->low = FahrenheitToCelsius(ReadNumber(field));
}

// A section of values, the highs or the lows, up to its closing banner or the end of the
// input; each opening banner in it starts the days afresh. Lines without a value are passed
// over; once every day has its value, the next line is read and not examined.
void ReadValueSection(Source1Page *p, int close, int open, int value,
                      void (*store)(Day *, const char *)) {
  while (NextLine(p) && !InLine(p, close)) {
    if (!InLine(p, open)) continue;
    int got = ReadDayValues(&p->reader, p->line, &p->mk[value], p->days, p->count, store);
    if (got >= 0) p->length = got;
  }
}

} // namespace

ParseOutcome ParseSource1Page(FILE *page, Day *days) {
  char loaded[MARKER_COUNT][STRING_SIZE]; // strings 110 to 119
  Source1Page p;
  if (ULONG missing = LoadPageMarkers(110, MARKER_COUNT, loaded, p.mk))
    return MissingString(missing);
  LineReaderInit(&p.reader, page);
  p.line[0] = '\0';
  p.length = -1;
  p.days = days;
  p.count = 0;

  if (FindForecast(&p)) {
    ReadLabels(&p);
    ReadValueSection(&p, HIGHS_CLOSE, HIGHS_OPEN, HIGH, StoreHigh);
    ReadValueSection(&p, LOWS_CLOSE, LOWS_OPEN, LOW, StoreLow);
  }
  LineReaderFinish(&p.reader);
  return DaysFound(p.count);
}
