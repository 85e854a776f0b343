// The page of source 2: a table that opens with an empty grey cell, then the labels, the
// highs, the lows and the condition images, each in day order. Temperatures are in Celsius.
#include <stdio.h>
#include <string.h>

#include "parsers/parsercommon.h"
#include "parsers/parsers.h"

namespace {

enum { OPENING_CELL, LABEL, TEMPERATURE, CONDITION, MARKER_COUNT };

// The page as it is read: the line in hand, the markers, and the days so far.
struct Source2Page {
  LineReader reader;
  char line[LINE_SIZE];
  Marker mk[MARKER_COUNT];
  ForecastDay *days;
  int16_t count;
};

// The opening cell; false when the page has none.
bool FindTable(Source2Page *p) {
  return SkipToMarker(&p->reader, p->line, &p->mk[OPENING_CELL]) >= 0;
}

// One label line after another; the first other line ends them unexamined, and so does the
// line read after the last day the forecast holds.
void ReadLabels(Source2Page *p) {
  for (;;) {
    int length = ReadLine(&p->reader, p->line);
    if (length < 0 || p->count >= FORECAST_DAYS) return;
    const char *at = FindMarker(&p->mk[LABEL], p->line, length);
    if (!at) return;
    CopyDayLabel(p->days[p->count].dayName, at + p->mk[LABEL].length);
    ++p->count;
  }
}

void StoreHigh(ForecastDay *day, const char *field) { day->high = (float)ReadNumber(field); }
void StoreLow(ForecastDay *day, const char *field) { day->low = (float)ReadNumber(field); }
void StoreCondition(ForecastDay *day, const char *field) {
  CopyCondition(day->condition, field, '"');
}

} // namespace

ParseOutcome ParseSource2Page(FILE *page, ForecastDay *days) {
  char loaded[MARKER_COUNT][STRING_SIZE]; // strings 120 to 123
  if (ULONG missing = LoadMarkers(120, MARKER_COUNT, loaded)) return MissingString(missing);

  Source2Page p;
  for (int m = 0; m < MARKER_COUNT; ++m) MarkerInit(&p.mk[m], loaded[m]);
  LineReaderInit(&p.reader, page);
  p.days = days;
  p.count = 0;

  if (FindTable(&p)) {
    ReadLabels(&p);
    // The highs and the lows share one marker: the first values are the highs, the next ones
    // the lows. The images' alternative texts come only after the lows.
    ReadDayValues(&p.reader, p.line, &p.mk[TEMPERATURE], days, p.count, StoreHigh);
    ReadDayValues(&p.reader, p.line, &p.mk[TEMPERATURE], days, p.count, StoreLow);
    ReadDayValues(&p.reader, p.line, &p.mk[CONDITION], days, p.count, StoreCondition);
  }
  LineReaderFinish(&p.reader);
  return DaysFound(p.count);
}
