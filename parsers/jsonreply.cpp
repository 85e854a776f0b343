// Looking into a parsed service reply, and the day fields the two readers write alike.
#include "parsers/jsonreply.h"

#include <charconv>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "parsers/parsercommon.h"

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

const char *WordsForCode(const CodeWords *table, size_t rows, long code) {
  for (size_t i = 0; i < rows; ++i)
    if (code >= table[i].first && code <= table[i].last) return table[i].words;
  return "";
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

void DateFromDays(long long days, int *year, int *month, int *day) {
  // Civil calendar from a day count, in 400-year eras of 146097 days that start on March 1.
  days += 719468;
  long long era = (days >= 0 ? days : days - 146096) / 146097;
  long long dayOfEra = days - era * 146097;
  long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  long long mp = (5 * dayOfYear + 2) / 153;
  *day = (int)(dayOfYear - (153 * mp + 2) / 5 + 1);
  *month = (int)(mp < 10 ? mp + 3 : mp - 9);
  *year = (int)(yearOfEra + era * 400 + (*month <= 2));
}

long long DaysFromDate(int year, int month, int day) {
  // The inverse of DateFromDays, over the same eras.
  long long y = month <= 2 ? year - 1 : year;
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yearOfEra = y - era * 400;
  long long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

static bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

uint32_t DateNumber(int year, int month, int day) {
  char label[16];
  WriteDayLabel(label, year, month, day);
  if (!label[0] || year < 1900) return 0;
  return (uint32_t)year * 10000 + (uint32_t)month * 100 + (uint32_t)day;
}

void WriteDayLabel(char *dayName, int year, int month, int day) {
  static const char *const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  memset(dayName, 0, sizeof(ForecastDay::dayName));
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return;
  if (day > lengths[month - 1] + (month == 2 && LeapYear(year))) return;
  // Day of the week by Sakamoto's method: January and February count in the year before.
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  int y = month < 3 ? year - 1 : year;
  int weekday = (y + y / 4 - y / 100 + y / 400 + offsets[month - 1] + day) % 7;
  snprintf(dayName, sizeof(ForecastDay::dayName), "%s, %s %d", weekdays[weekday], months[month - 1], day);
}

void WriteCondition(char *condition, const char *words) {
  memset(condition, 0, sizeof(ForecastDay::condition));
  strncpy(condition, words, sizeof(ForecastDay::condition) - 1);
}

float StoredTemperature(double value, bool fahrenheit) {
  return fahrenheit ? FahrenheitToCelsius(value) : (float)value;
}
