// What the two service readers share: looking into the parsed body, reading its numbers and
// dates, and writing a day's label and condition.
#pragma once
#include <json-c/json.h>
#include "core/forecast.h"
#include "core/weathercodes.h"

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

// A day's condition from a row of its service's table: its words in the user's language, cut
// to the field, and the WMO code `wmo`; a day without a row (no code, or one the service
// does not define) has neither.
void WriteCodeCondition(Day *day, const CodeWords *row, int32_t wmo);

// A date "YYYY-MM-DD" (anything may follow, as the time of an ISO date-time does).
bool ReadIsoDate(const char *text, int *year, int *month, int *day);
// The condition words into the day's condition field, cut to fit.
void WriteCondition(char *condition, const char *words);
// A temperature as stored: Celsius as float32, from Fahrenheit by the program's rule.
float StoredTemperature(double value, bool fahrenheit);
