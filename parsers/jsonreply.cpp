// Looking into a parsed service reply, and the day fields the two readers write alike.
#include "parsers/jsonreply.h"

#include <charconv>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "core/texts.h"
#include "parsers/parsercommon.h"
#include "res/resids.h"

// The catalogs' check holds every translated condition to the bytes of the day's field.
static_assert(CONDITION_TEXT_LIMIT == sizeof(Day::condition) - 1);

// Beyond this a figure is no temperature, and a float32 could not hold every such figure.
static const double kTemperatureLimit = 1000000.0;

json_object *JsonMember(json_object *object, const char *key) {
  json_object *value = nullptr;
  if (!json_object_is_type(object, json_type_object)) return nullptr;
  if (!json_object_object_get_ex(object, key, &value)) return nullptr;
  return value;
}

json_object *JsonArrayMember(json_object *object, const char *key) {
  json_object *value = JsonMember(object, key);
  return json_object_is_type(value, json_type_array) ? value : nullptr;
}

// A string that is wholly a decimal number, read in the same way whatever the locale.
static bool NumberText(json_object *value, double *out) {
  const char *text = json_object_get_string(value);
  size_t length = (size_t)json_object_get_string_len(value);
  if (length == 0) return false;
  const char *start = text[0] == '+' ? text + 1 : text;
  auto [end, error] = std::from_chars(start, text + length, *out);
  return error == std::errc() && end == text + length;
}

static bool NumberOf(json_object *value, bool text, double *out) {
  switch (json_object_get_type(value)) {
  case json_type_int:
  case json_type_double:
    *out = json_object_get_double(value);
    return true;
  case json_type_string:
    return text && NumberText(value, out);
  default:
    return false;
  }
}

bool JsonTemperature(json_object *value, bool text, double *out) {
  double v;
  if (!NumberOf(value, text, &v) || !isfinite(v) || fabs(v) > kTemperatureLimit) return false;
  *out = v;
  return true;
}

bool JsonCode(json_object *value, long *out) {
  double v;
  if (!NumberOf(value, true, &v) || !isfinite(v) || v != floor(v) || fabs(v) > 1e9)
    return false;
  *out = (long)v;
  return true;
}

void WriteCodeCondition(Day *day, const CodeWords *row, int32_t wmo) {
  if (!row || !ConditionFromWords(day, row->words)) {
    WriteCondition(day->condition, "");
    day->conditionWords = 0;
  }
  day->weatherCode = row ? wmo : WEATHER_CODE_NONE;
}

static bool Digits(const char *text, int count, int *out) {
  int v = 0;
  for (int i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  *out = v;
  return true;
}

bool ReadIsoDate(const char *text, int *year, int *month, int *day) {
  if (!text || strnlen(text, 10) < 10 || text[4] != '-' || text[7] != '-') return false;
  return Digits(text, 4, year) && Digits(text + 5, 2, month) && Digits(text + 8, 2, day);
}

void WriteCondition(char *condition, const char *words) {
  memset(condition, 0, sizeof(Day::condition));
  strncpy(condition, words, sizeof(Day::condition) - 1);
}

float StoredTemperature(double value, bool fahrenheit) {
  return fahrenheit ? FahrenheitToCelsius(value) : (float)value;
}
