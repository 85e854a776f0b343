// The words of the services' weather codes, from the string table, so that a condition is in
// the user's language: the rows that map codes to words, and the WMO codes' own table, which
// Open-Meteo's days, the weather now and the hours of either service are named by.
#pragma once
#include <stddef.h>

#include "os2.h"

// One row of a service's table of weather codes: the codes first..last have these words, the
// string `words` of the string table (at most CONDITION_TEXT_LIMIT bytes in every language).
// A service with codes of its own names in `wmo` the WMO weather code of the same weather,
// whose condition class is that of the English words; the class comes from that code, so a
// translation never changes a day's icon.
struct CodeWords {
  long first, last;
  unsigned long words;
  int32_t wmo;
};
// The first row that holds `code`; null when none does.
const CodeWords *RowForCode(const CodeWords *table, size_t rows, long code);
// The row of a WMO weather code; null for a code the WMO table does not define.
const CodeWords *WmoCodeRow(long code);
// The words of a WMO weather code in the user's language, "Light snow", into `text` of
// `size` bytes, cut to fit; its length, or 0 (and "") for a code without words
// (WEATHER_CODE_NONE among them) or a string that cannot be loaded.
int WeatherCodeText(char *text, size_t size, int32_t code);
