// The times and units the two services' readers share.
#include "parsers/servicemore.h"

#include <math.h>
#include <string.h>

#include "core/dates.h"
#include "parsers/jsonreply.h"

namespace {

// Reads exactly `count` characters; a NUL is no digit, so a short text ends the loop there. *out
// is set only when all of them are digits.
bool Digits(const char *text, int count, int *out) {
  int v = 0;
  for (int i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  *out = v;
  return true;
}

// `names` must end with nullptr, which stops the loop. The match is exact, capitals included.
bool Named(const char *unit, const char *const *names) {
  for (; *names; ++names)
    if (strcmp(unit, *names) == 0) return true;
  return false;
}

// The degree sign in UTF-8. It stays a literal of its own because a hex escape takes in every hex
// digit after it: "\xb0" directly followed by C would be read as one escape.
#define DEGREE "\xc2\xb0"

const char *const kCelsius[] = {DEGREE "C", "C", "celsius", nullptr};
const char *const kFahrenheit[] = {DEGREE "F", "F", "fahrenheit", nullptr};
const char *const kKmh[] = {"km/h", "kmh", nullptr};
const char *const kMph[] = {"mp/h", "mph", nullptr};
const char *const kMs[] = {"m/s", "ms", nullptr};
const char *const kKnots[] = {"kn", "knots", nullptr};
const char *const kMm[] = {"mm", nullptr};
const char *const kInch[] = {"inch", "in", nullptr};
const char *const kPercent[] = {"%", nullptr};
const char *const kDegrees[] = {DEGREE, nullptr};

} // namespace

bool ReadLocalDateTime(const char *text, uint32_t *date, int *minute) {
  int year, month, day, hour, minutes;
  // The length check comes first, so that the fixed positions up to text[15] can be read; whatever
  // follows them, such as seconds, is ignored.
  if (!text || strnlen(text, 16) < 16 || !ReadIsoDate(text, &year, &month, &day)) return false;
  if ((text[10] != 'T' && text[10] != ' ') || text[13] != ':') return false;
  if (!Digits(text + 11, 2, &hour) || !Digits(text + 14, 2, &minutes)) return false;
  if (hour > 23 || minutes > 59) return false;
  uint32_t number = (uint32_t)year * 10000 + (uint32_t)month * 100 + (uint32_t)day;
  if (!ValidDate(number)) return false;
  *date = number;
  *minute = hour * 60 + minutes;
  return true;
}

int ReadTwelveHourTime(const char *text) {
  int hour, minutes;
  if (!text || strnlen(text, 9) != 8 || text[2] != ':' || text[5] != ' ') return -1;
  if (!Digits(text, 2, &hour) || !Digits(text + 3, 2, &minutes)) return -1;
  if (hour < 1 || hour > 12 || minutes > 59) return -1;
  bool pm = strcmp(text + 6, "PM") == 0;
  if (!pm && strcmp(text + 6, "AM") != 0) return -1;
  // The remainder makes hour 12 the 0 of its half day: "12:05 AM" gives 5, "12:05 PM" 725 and
  // "07:45 PM" 1185.
  return (hour % 12 + (pm ? 12 : 0)) * 60 + minutes;
}

int64_t UtcSecondsOf(uint32_t date, int minute, int64_t utcOffset) {
  // East of UTC the local clock is ahead, so the offset is taken off: 01:00 at 7200 gives 23:00
  // UTC of the day before.
  return (int64_t)DayNumber(date) * 86400 + (int64_t)minute * 60 - utcOffset;
}

UnitRule UnitOf(json_object *units, const char *key, Quantity quantity) {
  UnitRule rule = {1, 0, 1.0, quantity};
  json_object *named = JsonMember(units, key);
  if (!json_object_is_type(named, json_type_string)) return rule;
  const char *unit = json_object_get_string(named);
  bool known = false;
  switch (quantity) {
  case QUANTITY_TEMPERATURE:
    rule.fahrenheit = Named(unit, kFahrenheit);
    known = rule.fahrenheit || Named(unit, kCelsius);
    break;
  case QUANTITY_SPEED:
    if (Named(unit, kMph)) rule.factor = 1.609344;
    else if (Named(unit, kMs)) rule.factor = 3.6;
    else if (Named(unit, kKnots)) rule.factor = 1.852;
    // A factor other than 1.0 shows that a name above matched; km/h leaves it at 1.0 and needs its
    // own test.
    known = rule.factor != 1.0 || Named(unit, kKmh);
    break;
  case QUANTITY_AMOUNT:
    if (Named(unit, kInch)) rule.factor = 25.4;
    known = rule.factor != 1.0 || Named(unit, kMm);
    break;
  case QUANTITY_PERCENT: known = Named(unit, kPercent); break;
  case QUANTITY_DEGREES: known = Named(unit, kDegrees); break;
  }
  rule.known = known;
  return rule;
}

float ServiceValue(json_object *value, bool text, const UnitRule &rule) {
  double v;
  if (!rule.known || !JsonTemperature(value, text, &v)) return NAN;
  float converted = rule.fahrenheit ? StoredTemperature(v, true) : (float)(v * rule.factor);
  // The range is checked after the conversion, so 10 mp/h is judged as about 16.09 km/h.
  return PlausibleValue(converted, rule.quantity) ? converted : NAN;
}
