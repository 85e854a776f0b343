// What the parsers share beyond reading: loading their marker strings, and their outcomes.
#include "parsers/parsercommon.h"

#include <string.h>

#include "core/texts.h"
#include "res/resids.h"

ULONG LoadMarkers(ULONG firstId, int count, char (*buffers)[STRING_SIZE]) {
  for (int i = 0; i < count; ++i)
    if (!LoadStr(firstId + (ULONG)i, buffers[i])) return firstId + (ULONG)i;
  return 0;
}

ULONG LoadPageMarkers(ULONG firstId, int count, char (*buffers)[STRING_SIZE], Marker *markers) {
  if (ULONG missing = LoadMarkers(firstId, count, buffers)) return missing;
  for (int i = 0; i < count; ++i) MarkerInit(&markers[i], buffers[i]);
  return 0;
}

int ReadDayValues(LineReader *reader, char *line, const Marker *marker, Day *days,
                  int16_t count, void (*store)(Day *day, const char *field)) {
  int last = -1;
  for (int16_t i = 0; i < count; ++i) {
    int length = SkipToMarker(reader, line, marker);
    if (length < 0) return last;
    last = length;
    store(&days[i], FindMarker(marker, line, length) + marker->length);
  }
  int length = ReadLine(reader, line);
  return length >= 0 ? length : last;
}

ParseOutcome DaysFound(int16_t count) {
  ParseOutcome outcome;
  memset(&outcome, 0, sizeof(outcome));
  outcome.dayCount = count;
  return outcome;
}

ParseOutcome MissingString(ULONG id) {
  ParseOutcome outcome = DaysFound(0);
  outcome.failed = 1;
  outcome.code = (long)id;
  if (!LoadStr(IDS_NOSTRING, outcome.failure)) outcome.failure[0] = '\0';
  return outcome;
}
