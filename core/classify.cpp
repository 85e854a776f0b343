// After parsing: the day texts translated from the pages' code page, then each day's
// condition classified: by its weather code when a service gave one, else by the first
// keyword of the table that its text holds.
#include "core/classify.h"

#include <stdlib.h>
#include <string.h>

#include "core/eventlog.h"
#include "core/search.h"
#include "core/texts.h"

namespace {
struct Keyword {
  const char *text; // small letters; the Russian ones in code page 866
  int32_t conditionClass; // a ConditionClass
};

const Keyword keywords[] = {
    {"sunny", CONDITION_SUNNY},
    {"\xe1\xae\xab\xad\xa5\xe7\xad\xae", CONDITION_SUNNY}, // solnechno
    {"\xef\xe1\xad\xae", CONDITION_SUNNY},                 // yasno
    {"cloudy", CONDITION_CLOUDY},
    {"\xae\xa1\xab\xa0\xe7\xad\xae", CONDITION_CLOUDY}, // oblachno
    {"rain", CONDITION_RAIN},
    {"\xa4\xae\xa6\xa4\xec", CONDITION_RAIN}, // dozhd'
    {"showers", CONDITION_SHOWERS},
    {"\xab\xa8\xa2\xa5\xad\xec", CONDITION_SHOWERS}, // liven'
    {"storm", CONDITION_STORM},
    {"\xa3\xe0\xae\xa7\xa0", CONDITION_STORM}, // groza
    {"snow", CONDITION_SNOW},
    {"\xe1\xad\xa5\xa3", CONDITION_SNOW}, // sneg
};
// The WMO weather codes the services give, by class. Each code's words (parsers/openmeteo.cpp)
// hold the keyword of the same class, so a page's words and a service's code end in the
// same icon; a code the services do not define is none.
struct CodeClass {
  int32_t first, last;
  int32_t conditionClass;
};
const CodeClass codeClasses[] = {
    {0, 1, CONDITION_SUNNY},   {2, 3, CONDITION_CLOUDY},  {45, 45, CONDITION_OTHER},
    {48, 48, CONDITION_OTHER}, {51, 57, CONDITION_RAIN},  {61, 67, CONDITION_RAIN},
    {71, 77, CONDITION_SNOW},  {80, 82, CONDITION_SHOWERS}, {85, 86, CONDITION_SNOW},
    {95, 96, CONDITION_STORM}, {99, 99, CONDITION_STORM},
};

int32_t ClassOfKeywords(char *condition) {
  for (const Keyword &k : keywords)
    if (FindText(condition, k.text, 1)) return k.conditionClass;
  return CONDITION_OTHER;
}
} // namespace

int32_t ClassOfWeatherCode(int32_t code) {
  for (const CodeClass &c : codeClasses)
    if (code >= c.first && code <= c.last) return c.conditionClass;
  return CONDITION_OTHER;
}

ULONG TranslateDays(Forecast *forecast, uint32_t pageCodepage) {
  int count = forecast->dayCount;
  if (pageCodepage == 0 || count <= 0) return 0;
  COUNTRYCODE country = {0, 0};
  COUNTRYINFO info;
  ULONG got = 0;
  memset(&info, 0, sizeof info);
  APIRET rc = DosQueryCtryInfo(sizeof info, &country, &info, &got);
  if (rc != NO_ERROR) return rc;
  if (count > FORECAST_DAYS) count = FORECAST_DAYS;
  for (int i = 0; i < count; ++i) {
    Day *day = &forecast->days[i];
    // Each text is translated in place over its whole field: the buffer length counts the
    // terminator, so a text that fills its field (15 letters of a day name, 20 of a
    // condition) keeps its last letter.
    WinCpTranslateString(hab, pageCodepage, day->label, info.codepage, sizeof(day->label),
                         day->label);
    WinCpTranslateString(hab, pageCodepage, day->condition, info.codepage,
                         sizeof(day->condition), day->condition);
  }
  return 0;
}

void ClassifyDays(Forecast *forecast) {
  int count = forecast->dayCount;
  if (count > FORECAST_DAYS) count = FORECAST_DAYS;
  for (int i = 0; i < count; ++i) {
    Day *day = &forecast->days[i];
    day->conditionClass = day->weatherCode != WEATHER_CODE_NONE
                              ? ClassOfWeatherCode(day->weatherCode)
                              : ClassOfKeywords(day->condition);
  }
}

char *FindText(char *text, const char *pattern, int ignoreCase) {
  size_t n = strlen(text);
  size_t m = strlen(pattern);
  if (m > n) return nullptr;

  char *textCopy = nullptr, *patternCopy = nullptr;
  const char *t = text;
  const char *p = pattern;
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
    t = textCopy;
    p = patternCopy;
  }

  SearchPattern search;
  SearchPatternInit(&search, p);
  const char *found = SearchFind(&search, t, (int)n);

  free(textCopy);
  free(patternCopy);
  return found ? text + (found - t) : nullptr;
}

void UpperCase(char *text) {
  COUNTRYCODE country = {0, 0};
  DosMapCase((ULONG)strlen(text), &country, text);
}
