// What the two service readers share: looking into the parsed body, reading its numbers and
// dates, and writing a day's label and condition.
#pragma once
#include <json-c/json.h>
#include "core/forecast.h"

// The member `key` of an object; null when `object` is not an object or has no such member.
json_object *JsonMember(json_object *object, const char *key);
// The member `key` when it is an array, else null.
json_object *JsonArrayMember(json_object *object, const char *key);
// A temperature: a JSON number, or with `text` allowed a string that is wholly a number
// (wttr.in writes its figures as strings). Only finite figures of a plausible size count;
// anything else (null, a word, a huge figure) is no value.
bool JsonTemperature(json_object *value, bool text, double *out);
// A weather code: a whole number, written as a number or as a string of digits.
bool JsonCode(json_object *value, long *out);

// One row of a service's table of weather codes: the codes first..last have these words.
struct CodeWords {
  long first, last;
  const char *words;
};
// The words of the first row that holds `code`; empty when none does.
const char *WordsForCode(const CodeWords *table, size_t rows, long code);

// A date "YYYY-MM-DD" (anything may follow, as the time of an ISO date-time does).
bool ReadIsoDate(const char *text, int *year, int *month, int *day);
// The civil date of a count of days since 1970-01-01, and back.
void DateFromDays(long long days, int *year, int *month, int *day);
long long DaysFromDate(int year, int month, int day);
// The label of a day, "Thu, Dec 24", in English whatever the locale; empty for a date that
// is not a real one.
void WriteDayLabel(char *dayName, int year, int month, int day);
// A real date from the year 1900 to 9999 as the number YYYYMMDD, as the settings file keeps
// the first day's date; 0 for any other.
uint32_t DateNumber(int year, int month, int day);
// The condition words into the day's condition field, cut to fit.
void WriteCondition(char *condition, const char *words);
// A temperature as stored: Celsius as float32, from Fahrenheit by the program's rule.
float StoredTemperature(double value, bool fahrenheit);
