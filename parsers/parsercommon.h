// Marker loading and the outcomes, shared by the three parsers.
#pragma once
#include "os2.h"
#include "core/texts.h"
#include "parsers/linereader.h"
#include "parsers/parsers.h"

// Loads strings firstId .. firstId+count-1 in ascending order into LoadStr's buffers. Returns
// 0 when all were loaded, else the id of the first one that could not be.
ULONG LoadMarkers(ULONG firstId, int count, char (*buffers)[STRING_SIZE]);
// The same, and each loaded text made the search pattern of markers[i].
ULONG LoadPageMarkers(ULONG firstId, int count, char (*buffers)[STRING_SIZE], Marker *markers);
// One value for each of the `count` days, from the lines that hold `marker`, in day order:
// `store` takes each value's text, which starts right after the marker. Lines without the
// marker are passed over. Once every day has its value, the next line is read and not
// examined; at the end of the input the days left keep what they had. Returns the length of
// the last line read, or -1 when none could be read.
int ReadDayValues(LineReader *reader, char *line, const Marker *marker, Day *days,
                  int16_t count, void (*store)(Day *day, const char *field));
// The outcome of a page read to its end: `count` days found.
ParseOutcome DaysFound(int16_t count);
// The outcome of a page that could not be read because string `id` could not be loaded:
// string 33 is the failure's text.
ParseOutcome MissingString(ULONG id);
