// Any bytes as a stored reply, and its body (after the header's empty line, or all of it)
// handed straight to one service's reader as well: the reply gives 0 to 10 days or a failure
// text, every text stays terminated inside its field, nothing is classified, a reply left to
// the page parser is left untouched at its first byte, and nothing is read or written out of
// bounds.
#include <json-c/json.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/dates.h"
#include "core/forecast.h"
#include "net/reply.h"
#include "parsers/services.h"

#if FUZZ_OPEN_METEO
#define IS_SHAPE IsOpenMeteoForecast
#define READ_DAYS ReadOpenMeteoDays
#else
#define IS_SHAPE IsWttrInForecast
#define READ_DAYS ReadWttrInDays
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

void ReadAsStoredReply(const uint8_t *data, size_t size) {
  // fmemopen refuses an empty buffer; an empty reply is /dev/null.
  FILE *reply = size ? fmemopen((void *)data, size, "r") : fopen("/dev/null", "r");
  if (!reply) abort();
  Day *days = NewDays();
  ReplyReader header;
  ReplyReadSavedHeader(reply, &header);
  ServiceResult result;
  ReadServiceReply(reply, &header, days, &result);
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
  free(days);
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
  CheckDays(days, READ_DAYS(root, days));
  free(days);
  json_object_put(root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ReadAsStoredReply(data, size);
  ReadBody(data, size);
  return 0;
}
