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
  Day *days;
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
    CopyDayLabel(p->days[p->count].label, at + p->mk[LABEL].length);
    ++p->count;
  }
}

void StoreHigh(Day *day, const char *field) { day->high = (float)ReadNumber(field); }
void StoreLow(Day *day, const char *field) { day->low = (float)ReadNumber(field); }
void StoreCondition(Day *day, const char *field) {
  CopyCondition(day->condition, field, '"');
}

} // namespace

ParseOutcome ParseSource2Page(FILE *page, Day *days) {
  char loaded[MARKER_COUNT][STRING_SIZE]; // strings 120 to 123
  Source2Page p;
  if (ULONG missing = LoadPageMarkers(120, MARKER_COUNT, loaded, p.mk))
    return MissingString(missing);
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
