// The page of source 0: every piece of a day is marked by a comment that carries the day's
// number. Pass 1 finds the labels, seeking each day's from the top of the page; pass 2 takes
// conditions and temperatures in one forward read.
#include <stdio.h>
#include <string.h>

#include "core/texts.h"
#include "parsers/parsercommon.h"
#include "parsers/parsers.h"

ParseOutcome ParseSource0Page(FILE *page, Day *days) {
  char loaded[5][STRING_SIZE]; // strings 100 to 104, formats with the day number
  char sought[STRING_SIZE];    // the label marker of the day sought; later string 105
  char dayMarkers[4][STRING_SIZE];
  char line[LINE_SIZE];
  int16_t n = 0;
  LineReader reader;
  Marker marker;

  if (ULONG missing = LoadMarkers(100, 5, loaded)) return MissingString(missing);
  LineReaderInit(&reader, page);

  // Pass 1.
  snprintf(sought, sizeof sought, loaded[0], (short)(n + 1));
  MarkerInit(&marker, sought);
  for (;;) {
    if (n >= FORECAST_DAYS) {
      ReadLine(&reader, line); // read, and not examined
      break;
    }
    // Lines without the marker are passed over.
    int length = SkipToMarker(&reader, line, &marker);
    if (length < 0) break;
    const char *at = FindMarker(&marker, line, length);
    CopyDayLabel(days[n].label, at + marker.length);
    RewindPage(&reader);
    ++n;
    snprintf(sought, sizeof sought, loaded[0], (short)(n + 1));
    MarkerInit(&marker, sought);
  }
  if (n == 0) {
    LineReaderFinish(&reader);
    return DaysFound(0);
  }

  // Pass 2.
  RewindPage(&reader);
  if (!LoadStr(105, sought)) {
    LineReaderFinish(&reader);
    return DaysFound(0);
  }
  Marker iconEnd;
  MarkerInit(&iconEnd, sought);
  for (int16_t i = 0; i < n; ++i) {
    Marker forecast, icon, high, low;
    for (int k = 0; k < 4; ++k)
      snprintf(dayMarkers[k], sizeof dayMarkers[k], loaded[k + 1], (short)(i + 1));
    MarkerInit(&forecast, dayMarkers[0]);
    MarkerInit(&icon, dayMarkers[1]);
    MarkerInit(&high, dayMarkers[2]);
    MarkerInit(&low, dayMarkers[3]);
    Day *day = &days[i];
    for (;;) {
      int length = ReadLine(&reader, line);
      if (length < 0) break; // this day and every later one keep what they have
      const char *at;
      if ((at = FindMarker(&forecast, line, length)) != nullptr) {
        CopyCondition(day->condition, at + forecast.length, '<');
      } else if ((at = FindMarker(&icon, line, length)) != nullptr) {
        int from = (int)(at - line);
        const char *gif = FindMarker(&iconEnd, at, length - from);
        if (gif) {
          line[gif - line] = '\0';
          char *slash = strrchr(line, '/');
          if (slash) {
            strncpy(day->condition, slash + 1, sizeof(day->condition) - 1);
            day->condition[sizeof(day->condition) - 1] = '\0';
          }
        }
      } else if ((at = FindMarker(&high, line, length)) != nullptr) {
        day->high = FahrenheitToCelsius(ReadNumber(at + high.length));
      } else if ((at = FindMarker(&low, line, length)) != nullptr) {
        day->low = FahrenheitToCelsius(ReadNumber(at + low.length));
        break;
      }
    }
  }
  LineReaderFinish(&reader);
  return DaysFound(n);
}
