// The JSON replies of the two live forecast services, Open-Meteo and wttr.in. Which reader
// runs is decided by the stored reply itself, whatever source fetched it.
#pragma once
#include <stdio.h>
#include "core/forecast.h"
#include "parsers/parsers.h"

// The largest JSON body that is read; a larger one fails the run with string
// IDS_JSONTOOLARGE, which names this size.
#define SERVICE_BODY_LIMIT (1024 * 1024)

// The rest of `reply`, from the stream's position, in a buffer the caller frees, with its
// length in *length; null when there is not memory for it. A length over SERVICE_BODY_LIMIT
// tells a body that is too large: its rest stays unread.
char *ReadServiceBody(FILE *reply, size_t *length);

enum ServiceOutcome {
  SERVICE_NOT_JSON, // not a service's JSON: the source's page parser reads the reply
  SERVICE_DAYS,     // a service's forecast: `count` days were read
  SERVICE_FAILED,   // a JSON reply that gives no forecast: `failure` says why
};

// A reply's days must be consecutive dates in ascending order; one whose dated days are not
// fails (string IDS_DAYSOUTOFORDER), and a day without a readable date is taken to be where
// it stands.
struct ServiceResult {
  ServiceOutcome outcome;
  int16_t count;     // 0 to 10, with SERVICE_DAYS
  char failure[STRING_SIZE]; // with SERVICE_FAILED; empty otherwise
};

// Reads the stored reply (status line and header first, then the body), as the page parsers
// do, with what its header said as the reply reader read it, into `forecast`, whose ten days
// are each an EmptyDay of the caller's: the days, and what else the service gave (the days'
// rain, wind, sunrise and sunset, the hours, the weather now). With SERVICE_NOT_JSON the
// stream is back at its first byte and the forecast is untouched.
struct ReplyHeader;
void ReadServiceReply(FILE *reply, const ReplyHeader *header, Forecast *forecast,
                      ServiceResult *result);

// Reads the stored reply as a refresh does: a live service's JSON reply by its own reader,
// anything else by the page parser of `source` (0 to 2), into the ten empty days of
// `forecast`.
ParseOutcome ReadForecastReply(FILE *reply, const ReplyHeader *header, int source,
                               Forecast *forecast);

// The two readers, over a parsed body. Each first tells whether the body has its service's
// shape; the read then gives 0 to 10 days, each with its date and weather code when the reply
// gave them, their conditions in the program's own words, in the user's language.
struct json_object;
bool IsOpenMeteoForecast(json_object *root);
int16_t ReadOpenMeteoDays(json_object *root, Day *days);
bool IsWttrInForecast(json_object *root);
int16_t ReadWttrInDays(json_object *root, Day *days);
// The row of a service's table for its weather code: the string id of its words (at most 20
// bytes in every language) and the WMO code; null for a code that the service does not define.
struct CodeWords;
const CodeWords *OpenMeteoCodeRow(long code);
const CodeWords *WttrInCodeRow(long code);
