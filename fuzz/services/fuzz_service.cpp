// Any bytes as a stored reply, and its body (after the header's empty line, or all of it)
// handed straight to one service's reader as well: the reply gives 0 to 10 days or a failure
// text, every text stays terminated inside its field, nothing is classified, a reply left to
// the page parser is left untouched at its first byte, and nothing is read or written out of
// bounds. The readers of the rest (rain, wind, hours, the weather now) read the body after the
// days and keep every figure within its field and range.
#include <json-c/json.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/dates.h"
#include "core/forecast.h"
#include "net/reply.h"
#include "parsers/servicemore.h"
#include "parsers/services.h"

#if FUZZ_OPEN_METEO
#define IS_SHAPE IsOpenMeteoForecast
#define READ_DAYS ReadOpenMeteoDays
#define READ_MORE ReadOpenMeteoMore
#else
#define IS_SHAPE IsWttrInForecast
#define READ_DAYS ReadWttrInDays
#define READ_MORE ReadWttrInMore
#endif

namespace {

void CheckDays(const Day *days, int n) {
  if (n < 0 || n > FORECAST_DAYS) abort();
  Day empty;
  EmptyDay(&empty);
  for (int i = 0; i < FORECAST_DAYS; ++i) {
    // A service's day is named by its date: the reader writes no label.
    if (days[i].label[0] != 0 || days[i].condition[sizeof days[i].condition - 1] != 0) abort();
    if (days[i].conditionClass != 0) abort();
    uint32_t d = days[i].date;
    if (d != 0 && CalendarDate(d / 10000, d / 100 % 100, d % 100) != d) abort();
    if (i >= n && memcmp(&days[i], &empty, sizeof empty) != 0) abort();
  }
}

// Exactly the ten entries on the heap, so a write past them is caught.
Day *NewDays() {
  Day *days = (Day *)malloc(FORECAST_DAYS * sizeof(Day));
  if (!days) abort();
  for (int i = 0; i < FORECAST_DAYS; ++i) EmptyDay(&days[i]);
  return days;
}

// A figure is not known (NAN) or one within its range, never anything else.
void CheckFigure(float v, float low, float high) {
  if (!isnan(v) && (v < low || v > high)) abort();
}

// The rest of the reply, after the `count` days its day reader read: the days' other values,
// the hours and the weather now all stay within their fields and ranges.
void ReadTheRest(json_object *root, int count) {
  static Forecast forecast;
  ClearForecast(&forecast);
  forecast.dayCount = count;
  READ_MORE(root, &forecast);
  if (forecast.dayCount != count) abort();
  if (forecast.hourCount < 0 || forecast.hourCount > FORECAST_HOURS) abort();
  for (int i = 0; i < count; ++i) {
    const Day &d = forecast.days[i];
    CheckFigure(d.precipitation, 0, 10000);
    CheckFigure(d.precipitationChance, 0, 100);
    CheckFigure(d.windSpeed, 0, 1000);
    CheckFigure(d.windDirection, 0, 360);
    if (d.sunrise < -1 || d.sunrise >= 1440 || d.sunset < -1 || d.sunset >= 1440) abort();
  }
  for (int i = 0; i < forecast.hourCount; ++i) {
    const Hour &h = forecast.hours[i];
    if (!ValidDate(h.date) || h.minute < 0 || h.minute >= 1440) abort();
    CheckFigure(h.temperature, -150, 150);
    CheckFigure(h.precipitation, 0, 10000);
    CheckFigure(h.precipitationChance, 0, 100);
    CheckFigure(h.windSpeed, 0, 1000);
    CheckFigure(h.windDirection, 0, 360);
  }
  const CurrentWeather &now = forecast.now;
  if (now.isDay < -1 || now.isDay > 1) abort();
  CheckFigure(now.temperature, -150, 150);
  CheckFigure(now.feelsLike, -150, 150);
  CheckFigure(now.humidity, 0, 100);
  CheckFigure(now.windSpeed, 0, 1000);
  CheckFigure(now.windDirection, 0, 360);
}

void ReadAsStoredReply(const uint8_t *data, size_t size) {
  // fmemopen refuses an empty buffer; an empty reply is /dev/null.
  FILE *reply = size ? fmemopen((void *)data, size, "r") : fopen("/dev/null", "r");
  if (!reply) abort();
  // The stored reply is read into a whole forecast, as the worker reads it.
  Forecast *forecast = (Forecast *)malloc(sizeof(Forecast));
  if (!forecast) abort();
  ClearForecast(forecast);
  Day *days = forecast->days;
  ReplyReader header;
  ReplyReadSavedHeader(reply, &header);
  ServiceResult result;
  ReadServiceReply(reply, &header, forecast, &result);
  if (!memchr(result.failure, 0, sizeof result.failure)) abort();
  switch (result.outcome) {
  case SERVICE_NOT_JSON:
    if (ftell(reply) != 0 || result.failure[0]) abort();
    CheckDays(days, 0);
    break;
  case SERVICE_DAYS:
    if (result.failure[0]) abort();
    CheckDays(days, result.count);
    break;
  case SERVICE_FAILED:
    if (!result.failure[0]) abort();
    CheckDays(days, 0);
    break;
  default:
    abort();
  }
  fclose(reply);
  free(forecast);
}

void ReadBody(const uint8_t *data, size_t size) {
  const uint8_t *end = (const uint8_t *)memmem(data, size, "\r\n\r\n", 4);
  const char *body = end ? (const char *)end + 4 : (const char *)data;
  size_t length = end ? size - (size_t)(body - (const char *)data) : size;
  json_tokener *tokener = json_tokener_new();
  if (!tokener) abort();
  json_object *root = json_tokener_parse_ex(tokener, body, (int)length);
  json_tokener_free(tokener);
  if (!root) return;
  // The reader is asked about any tree, not only one of its shape.
  (void)IS_SHAPE(root);
  Day *days = NewDays();
  int16_t count = READ_DAYS(root, days);
  CheckDays(days, count);
  free(days);
  ReadTheRest(root, count);
  json_object_put(root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ReadAsStoredReply(data, size);
  ReadBody(data, size);
  return 0;
}
