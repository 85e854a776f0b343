// Which reader a stored reply calls for. A reply is a service's JSON reply when its header
// says so (Content-Type application/json or +json) or its body opens with '{' or '['. Such
// a body is read whole, up to 1 MB, and parsed; its shape then names the reader. Anything
// else goes back to the source's page parser untouched, so the page layouts read as before.
#include "parsers/services.h"

#include <stdlib.h>
#include <string.h>

#include "core/dates.h"
#include "core/replyheader.h"
#include "core/texts.h"
#include "parsers/jsonreply.h"
#include "parsers/servertext.h"
#include "parsers/servicemore.h"
#include "res/resids.h"

#pragma GCC diagnostic ignored "-Wformat-nonliteral"

namespace {

// Blanks before a JSON body's first character, at most.
const int kLeadingBlankLimit = 4096;

// A whole header was read: a reply without one, or cut inside it, is a page.
bool HeaderEnded(const ReplyHeader *header) {
  return header->framing != REPLY_FRAMING_UNKNOWN && header->framing != REPLY_NO_HEADER;
}

// "application/json", "text/json", "application/problem+json": the reader has already
// dropped the parameters and made the type small letters.
bool DeclaresJson(const ReplyHeader *header) {
  const char *type = header->mediaType;
  size_t length = strlen(type);
  return length >= 5 &&
         (strcmp(type + length - 5, "/json") == 0 || strcmp(type + length - 5, "+json") == 0);
}

// The first byte after the blanks that open the body, left in the stream; EOF for none.
int FirstBodyByte(FILE *reply) {
  int c = EOF;
  for (int i = 0; i < kLeadingBlankLimit; ++i) {
    c = getc(reply);
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
  }
  if (c != EOF) ungetc(c, reply);
  return c;
}

// A text from the server, made fit for the log: one line, in the program's code page.
void CopyServerText(char *out, size_t size, const char *text, size_t length) {
  ServerTextToProgram(text, length, out, size);
}

void Fail(ServiceResult *result, const char *text) {
  result->outcome = SERVICE_FAILED;
  snprintf(result->failure, sizeof result->failure, "%s", text);
}

// The failure whose text is string `id`.
void FailId(ServiceResult *result, ULONG id) {
  char text[STRING_SIZE];
  Fail(result, LoadStr(id, text) ? text : "");
}

// A body that does not parse. One that looks like JSON is broken or cut short; any other is
// the service's own sentence (wttr.in's "Unknown location; ...") and its first line is the
// reason, or the status line when it has none.
void FailUnreadable(ServiceResult *result, const ReplyHeader *header, const char *body,
                    size_t length, json_tokener_error error) {
  char text[256];
  if (length > 0 && (body[0] == '{' || body[0] == '[')) {
    char format[STRING_SIZE], cutShort[STRING_SIZE];
    if (!LoadStr(IDS_JSONUNREADABLE, format)) format[0] = '\0';
    if (!LoadStr(IDS_CUTSHORT, cutShort)) cutShort[0] = '\0';
    snprintf(text, sizeof text, format,
             error == json_tokener_continue ? cutShort : json_tokener_error_desc(error));
  } else {
    CopyServerText(text, sizeof text, body, length);
    if (text[0] == '\0') CopyServerText(text, sizeof text, header->statusLine, sizeof text);
  }
  Fail(result, text);
}

// Open-Meteo's error reply, {"error":true,"reason":"..."}: the status line and the reason,
// quoted and cut to fit.
bool FailWithReason(ServiceResult *result, const ReplyHeader *header, json_object *root) {
  json_object *reason = JsonMember(root, "reason");
  if (!json_object_get_boolean(JsonMember(root, "error")) ||
      !json_object_is_type(reason, json_type_string))
    return false;
  char status[96], quoted[256];
  CopyServerText(status, sizeof status, header->statusLine, sizeof status);
  int used = snprintf(quoted, sizeof quoted, "%s: \"", status);
  CopyServerText(quoted + used, sizeof quoted - (size_t)used - 1, json_object_get_string(reason),
                 (size_t)json_object_get_string_len(reason));
  strcat(quoted, "\"");
  Fail(result, quoted);
  return true;
}

bool Blank(const char *text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') return false;
  return true;
}

// Parses the body with the tokener; null with the tokener's error when it is not one JSON
// value with nothing but blanks after it.
json_object *ParseBody(json_tokener *tokener, const char *body, size_t length,
                       json_tokener_error *error) {
  json_tokener_set_flags(tokener, JSON_TOKENER_STRICT);
  json_object *root = json_tokener_parse_ex(tokener, body, (int)length);
  *error = json_tokener_get_error(tokener);
  size_t end = json_tokener_get_parse_end(tokener);
  if (root && (*error != json_tokener_success || !Blank(body + end, length - end))) {
    json_object_put(root);
    root = nullptr;
    if (*error == json_tokener_success) *error = json_tokener_error_parse_unexpected;
  }
  if (!root && *error == json_tokener_success) *error = json_tokener_continue;
  return root;
}

// "2021-01-05" of a date YYYYMMDD.
void IsoDate(uint32_t date, char *out, size_t size) {
  snprintf(out, size, "%04u-%02u-%02u", date / 10000 % 10000, date / 100 % 100, date % 100);
}

// The days read must follow one another a day apart, from the first on: a reply with its days
// reversed, repeated or with one left out would show wrong labels and wrong past days. Each
// dated day is checked against the last dated one before it, so an undated day in between
// keeps its place. False, with the reason, for a reply that breaks this.
// Only a date from 1900 on counts here, as only such a date is the first day's in the file.
bool CheckDayDates(ServiceResult *result, const Day *days) {
  uint32_t last = 0;
  int lastAt = 0;
  for (int i = 0; i < result->count; ++i) {
    uint32_t date = ValidDate(days[i].date) ? days[i].date : 0;
    if (!date) continue;
    if (last && DayNumber(date) - DayNumber(last) != i - lastAt) {
      char format[STRING_SIZE], later[16], earlier[16];
      IsoDate(date, later, sizeof later);
      IsoDate(last, earlier, sizeof earlier);
      if (!LoadStr(IDS_DAYSOUTOFORDER, format)) format[0] = '\0';
      result->outcome = SERVICE_FAILED;
      result->count = 0;
      snprintf(result->failure, sizeof result->failure, format, later, earlier);
      return false;
    }
    last = date;
    lastAt = i;
  }
  return true;
}

// A failed read leaves the days as it found them, empty.
void ClearDays(Day *days) {
  for (int i = 0; i < FORECAST_DAYS; ++i) EmptyDay(&days[i]);
}

// A service's days, and once their dates are sound, the rest of what the reply gave.
void ReadServiceDays(json_object *root, Forecast *forecast, ServiceResult *result,
                     int16_t (*readDays)(json_object *, Day *),
                     void (*readMore)(json_object *, Forecast *)) {
  result->outcome = SERVICE_DAYS;
  result->count = readDays(root, forecast->days);
  forecast->dayCount = result->count;
  if (CheckDayDates(result, forecast->days))
    readMore(root, forecast);
  else
    ClearDays(forecast->days);
}

// A parsed body: an error reply or a non-2xx status fails; otherwise its shape names the
// reader, or it is no forecast and goes to the page parser.
void ReadParsedBody(json_object *root, const ReplyHeader *header, Forecast *forecast,
                    ServiceResult *result) {
  if (FailWithReason(result, header, root)) return;
  if (header->status < 200 || header->status > 299) {
    char text[256];
    CopyServerText(text, sizeof text, header->statusLine, sizeof text);
    Fail(result, text);
  } else if (IsOpenMeteoForecast(root)) {
    ReadServiceDays(root, forecast, result, ReadOpenMeteoDays, ReadOpenMeteoMore);
  } else if (IsWttrInForecast(root)) {
    ReadServiceDays(root, forecast, result, ReadWttrInDays, ReadWttrInMore);
  }
}

// A JSON body, from the stream's position on: read whole when it is within the limit, parsed,
// and handed on.
void ReadJsonBody(FILE *reply, const ReplyHeader *header, Forecast *forecast,
                  ServiceResult *result) {
  size_t length = 0;
  char *body = ReadServiceBody(reply, &length);
  json_tokener *tokener = json_tokener_new();
  if (!body || !tokener) {
    FailId(result, IDS_JSONNOMEMORY);
  } else if (length > SERVICE_BODY_LIMIT) {
    FailId(result, IDS_JSONTOOLARGE);
  } else {
    json_tokener_error error;
    json_object *root = ParseBody(tokener, body, length, &error);
    if (root)
      ReadParsedBody(root, header, forecast, result);
    else if (DeclaresJson(header))
      FailUnreadable(result, header, body, length, error);
    json_object_put(root);
  }
  if (tokener) json_tokener_free(tokener);
  free(body);
}

} // namespace

char *ReadServiceBody(FILE *reply, size_t *length) {
  // One byte more than the limit tells a body that is too large.
  char *body = (char *)malloc(SERVICE_BODY_LIMIT + 1);
  *length = body ? fread(body, 1, SERVICE_BODY_LIMIT + 1, reply) : 0;
  return body;
}

void ReadServiceReply(FILE *reply, const ReplyHeader *header, Forecast *forecast,
                      ServiceResult *result) {
  result->outcome = SERVICE_NOT_JSON;
  result->count = 0;
  result->failure[0] = '\0';

  // The body is read from where the reader saw it start, after any interim reply; a status
  // line that gives no code makes the reply a page.
  if (HeaderEnded(header) && header->status != 0 &&
      fseek(reply, (long)header->bodyStart, SEEK_SET) == 0) {
    int first = FirstBodyByte(reply);
    if (DeclaresJson(header) || first == '{' || first == '[')
      ReadJsonBody(reply, header, forecast, result);
  }
  if (result->outcome == SERVICE_NOT_JSON) rewind(reply);
}

ParseOutcome ReadForecastReply(FILE *reply, const ReplyHeader *header, int source,
                               Forecast *forecast) {
  Day *days = forecast->days;
  ServiceResult service;
  ReadServiceReply(reply, header, forecast, &service);
  ParseOutcome outcome;
  memset(&outcome, 0, sizeof(outcome));
  if (service.outcome == SERVICE_FAILED) {
    outcome.failed = 1;
    outcome.code = header->status;
    memcpy(outcome.failure, service.failure, sizeof(outcome.failure));
  } else if (service.outcome == SERVICE_DAYS) {
    outcome.dayCount = service.count;
  } else if (source == 0) {
    outcome = ParseSource0Page(reply, days);
  } else if (source == 1) {
    outcome = ParseSource1Page(reply, days);
  } else {
    outcome = ParseSource2Page(reply, days);
  }
  if (outcome.dayCount < 0) outcome.dayCount = 0;
  if (outcome.dayCount > FORECAST_DAYS) outcome.dayCount = FORECAST_DAYS;
  return outcome;
}
