// After parsing: the day texts translated from the pages' code page, then each day's
// condition classified by the first keyword of the table that its text holds.
#include "app/classify.h"

#include <stdlib.h>
#include <string.h>

#include "app/eventlog.h"
#include "app/tarsel.h"

namespace {
struct Keyword {
  const char *text; // small letters; the Russian ones in code page 866
  int32_t conditionClass;
};

// Order matters, since ClassifyDays stops at the first entry found anywhere in the text:
// "rainstorm" holds both "rain" and "storm" and gets 2, not 4.
const Keyword keywords[13] = {
    {"sunny", 0},
    {"\xe1\xae\xab\xad\xa5\xe7\xad\xae", 0}, // solnechno
    {"\xef\xe1\xad\xae", 0},                 // yasno
    {"cloudy", 1},
    {"\xae\xa1\xab\xa0\xe7\xad\xae", 1}, // oblachno
    {"rain", 2},
    {"\xa4\xae\xa6\xa4\xec", 2}, // dozhd'
    {"showers", 3},
    {"\xab\xa8\xa2\xa5\xad\xec", 3}, // liven'
    {"storm", 4},
    {"\xa3\xe0\xae\xa7\xa0", 4}, // groza
    {"snow", 5},
    {"\xe1\xad\xa5\xa3", 5}, // sneg
};
} // namespace

ULONG TranslateDays(SettingsRecord *rec) {
  int16_t count = rec->forecast.dayCount;
  // With no code page recorded or no days there is nothing to translate, which counts as success.
  if (rec->charsetCodepage == 0 || count <= 0) return 0;
  COUNTRYCODE country = {0, 0};
  COUNTRYINFO info;
  ULONG got = 0;
  memset(&info, 0, sizeof info);
  APIRET rc = DosQueryCtryInfo(sizeof info, &country, &info, &got);
  if (rc != NO_ERROR) return rc;
  if (count > 10) count = 10;
  for (int16_t i = 0; i < count; ++i) {
    ForecastDay *day = &rec->forecast.days[i];
    WinCpTranslateString(hab, rec->charsetCodepage, day->dayName, info.codepage, 15,
                         day->dayName);
    WinCpTranslateString(hab, rec->charsetCodepage, day->condition, info.codepage, 20,
                         day->condition);
  }
  return 0;
}

// Classes run from 0 to 5 by keyword; a condition that holds none of them gets 6.
void ClassifyDays(SettingsRecord *rec) {
  int16_t count = rec->forecast.dayCount;
  if (count > 10) count = 10;
  for (int16_t i = 0; i < count; ++i) {
    ForecastDay *day = &rec->forecast.days[i];
    int32_t found = 6;
    for (const Keyword &k : keywords)
      if (FindText(day->condition, k.text, 1)) {
        found = k.conditionClass;
        break;
      }
    day->conditionClass = found;
  }
}

// Horspool search: the pattern is compared from its end, and a mismatch moves the window by a
// table of shifts. The result points into the caller's text, not the copy; an empty pattern
// matches at the start.
char *FindText(char *text, const char *pattern, int ignoreCase) {
  size_t n = strlen(text);
  size_t m = strlen(pattern);
  if (m > n) return nullptr;

  char *textCopy = nullptr, *patternCopy = nullptr;
  // Unsigned, because bytes above 0x7F index the shift table.
  const unsigned char *t = (const unsigned char *)text;
  const unsigned char *p = (const unsigned char *)pattern;
  if (ignoreCase) {
    textCopy = DupString(text);
    patternCopy = DupString(pattern);
    if (!textCopy || !patternCopy) {
      // No copies, no comparison that ignores case: report no match.
      free(textCopy);
      free(patternCopy);
      return nullptr;
    }
    UpperCase(textCopy);
    UpperCase(patternCopy);
    t = (const unsigned char *)textCopy;
    p = (const unsigned char *)patternCopy;
  }

  size_t skip[256];
  for (size_t &s : skip) s = m;
  // The last pattern byte is left out: its own shift would be 0 and the search would never
  // advance. "RAIN" gives R 3, A 2, I 1, and 4 for the rest.
  for (size_t i = 0; i + 1 < m; ++i) skip[p[i]] = m - 1 - i;

  bool matched = false;
  // e is the end of the window. For "RAIN" in "LIGHT RAIN" it goes 4, 8 (H shifts 4), 10 (A shifts
  // 2), and the match starts at 6.
  size_t e = m;
  while (e <= n) {
    size_t k = m;
    while (k > 0 && p[k - 1] == t[e - m + k - 1]) --k;
    if (k == 0) {
      matched = true;
      break;
    }
    e += skip[t[e - 1]];
  }

  free(textCopy);
  free(patternCopy);
  return matched ? text + (e - m) : nullptr;
}

void UpperCase(char *text) {
  COUNTRYCODE country = {0, 0};
  DosMapCase((ULONG)strlen(text), &country, text);
}
