// The steps of a refresh that turn what the source field holds into the URL its forecast
// comes from: a URL as it stands (made fit for the request line), a position straight to
// Open-Meteo, a place through the place search first.
#include "net/placelookup.h"

#include <charconv>
#include <mutex>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/texts.h"
#include "net/fetchrun.h"
#include "net/sourcefield.h"
#include "net/tcpip.h"
#include "net/urltext.h"
#include "parsers/geocoding.h"
#include "parsers/servertext.h"
#include "parsers/services.h"
#include "res/resids.h"

// (Clang has no such warning and would warn about the unknown name.)
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif

namespace {

// A coordinate with 4 decimals and a point: snprintf would follow the locale, and under
// de_DE write "52,5244".
bool AppendCoordinate(double value, char *out, size_t size, size_t *used) {
  auto [end, error] = std::to_chars(out + *used, out + size - 1, value, std::chars_format::fixed, 4);
  if (error != std::errc()) return false;
  *used = (size_t)(end - out);
  out[*used] = '\0';
  return true;
}

bool AppendText(const char *text, char *out, size_t size, size_t *used) {
  size_t n = strlen(text);
  if (*used + n + 1 > size) return false;
  memcpy(out + *used, text, n + 1);
  *used += n;
  return true;
}

struct RememberedPlace {
  char fieldText[REFRESH_FIELD_SIZE];
  GeoPlace place;
};

// A few places: one for each source and some to spare, the oldest given up first.
constexpr int kRememberedPlaces = 8;
RememberedPlace remembered[kRememberedPlaces];
int rememberedCount, rememberedNext;
std::mutex rememberedLock;

} // namespace

int FormatForecastUrl(double latitude, double longitude, char *out, size_t size) {
  size_t used = 0;
  if (size == 0) return 0;
  out[0] = '\0';
  bool fits = AppendText(FORECAST_URL "?latitude=", out, size, &used) &&
              AppendCoordinate(latitude, out, size, &used) &&
              AppendText("&longitude=", out, size, &used) &&
              AppendCoordinate(longitude, out, size, &used) &&
              AppendText(FORECAST_QUERY, out, size, &used);
  if (!fits) out[0] = '\0';
  return fits ? 1 : 0;
}

int FormatGeocodingUrl(const char *name, char *out, size_t size) {
  char encoded[REFRESH_FIELD_SIZE];
  if (!PercentEncode(name, encoded, sizeof(encoded))) return 0;
  // The service names the places in the language the program speaks.
  char language[16];
  if (DosQueryMessageLanguage(sizeof(language), language) != NO_ERROR) strcpy(language, "en");
  int n = snprintf(out, size, GEOCODING_URL "?name=%s&count=%d&language=%s&format=json", encoded,
                   GEO_PLACE_LIMIT, language);
  if (n < 0 || (size_t)n >= size) {
    if (size) out[0] = '\0';
    return 0;
  }
  return 1;
}

int RecallPlace(const char *fieldText, GeoPlace *place) {
  std::lock_guard<std::mutex> hold(rememberedLock);
  for (int i = 0; i < rememberedCount; ++i)
    if (strcmp(remembered[i].fieldText, fieldText) == 0) {
      *place = remembered[i].place;
      return 1;
    }
  return 0;
}

void RememberPlace(const char *fieldText, const GeoPlace *place) {
  std::lock_guard<std::mutex> hold(rememberedLock);
  RememberedPlace *slot = nullptr;
  for (int i = 0; i < rememberedCount && !slot; ++i)
    if (strcmp(remembered[i].fieldText, fieldText) == 0) slot = &remembered[i];
  if (!slot) {
    slot = &remembered[rememberedNext];
    rememberedNext = (rememberedNext + 1) % kRememberedPlaces;
    if (rememberedCount < kRememberedPlaces) ++rememberedCount;
  }
  CopyText(slot->fieldText, fieldText, sizeof(slot->fieldText));
  slot->place = *place;
}

// ---- the steps -----------------------------------------------------------------------------

// The URL the run fetches: a typed URL mended for the request line, or the forecast of a
// position. A place gets its URL from FindPlace.
int ReadSource(FetchRun *run) {
  CopyText(run->fieldText, run->url, sizeof(run->fieldText));
  switch (ReadSourceField(run->fieldText, &run->field)) {
  case FIELD_EMPTY:
    return FailWith(run, IDS_SOURCEEMPTY, nullptr);
  case FIELD_URL:
    // A typed URL, once encoded, must still fit a stored URL's size, as it always had to;
    // only the forecast URLs the program builds use the rest of the room.
    if (!MendUrl(run->fieldText, ProgramCodePage(), run->url, sizeof(run->fieldText)))
      return FailWith(run, IDS_URLTOOLONG, nullptr, run->fieldText);
    return 1;
  case FIELD_POSITION:
    if (!run->field.inRange) return FailWith(run, IDS_POSITIONRANGE, nullptr, run->fieldText);
    if (!FormatForecastUrl(run->field.latitude, run->field.longitude, run->url, sizeof(run->url)))
      return FailWith(run, IDS_URLTOOLONG, nullptr, run->fieldText);
    return 1;
  default:
    run->url[0] = '\0';
    return 1;
  }
}

namespace {

// The search's reply body from the stored file, read as the services' replies are: from
// where the header ended, up to their size limit.
int ReadPlaceReply(FetchRun *run, GeoReply *reply) {
  run->page = freopen(run->tempName, "r", run->page);
  if (!run->page || fseek(run->page, (long)run->reply.bodyStart, SEEK_SET) != 0)
    return FailFile(run);
  size_t length = 0;
  char *body = ReadServiceBody(run->page, &length);
  if (!body) return FailWith(run, IDS_NOMEMORY, nullptr);
  int fits = length <= SERVICE_BODY_LIMIT;
  if (fits)
    ReadGeocodingReply(body, length, run->reply.status, run->reply.statusLine, reply);
  free(body);
  char tooLarge[STRING_SIZE];
  if (!fits)
    return FailWith(run, IDS_PLACESEARCH, nullptr, LoadStr(IDS_JSONTOOLARGE, tooLarge) ? tooLarge : "");
  return 1;
}

// The search's outcome: the place the qualifier chooses, or the failure in words.
int ChoosePlace(FetchRun *run, const GeoReply *reply, GeoPlace *place) {
  const SourceField &f = run->field;
  if (reply->outcome == GEO_FAILED) {
    char text[sizeof(reply->failure)];
    ServerTextToProgram(reply->failure, strlen(reply->failure), text, sizeof text);
    return FailWith(run, IDS_PLACESEARCH, nullptr, text);
  }
  if (reply->outcome == GEO_NONE) return FailWith(run, IDS_NOPLACE, nullptr, f.name);
  // The qualifier was typed in the program's code page; the places are UTF-8.
  char qualifier[sizeof(f.qualifier) * 3];
  if (!WinCpTranslateString(hab, ProgramCodePage(), f.qualifier, CP_UTF8, sizeof qualifier,
                            qualifier))
    CopyText(qualifier, f.qualifier, sizeof qualifier);
  int chosen = ChooseGeoPlace(reply, qualifier);
  if (chosen < 0) return FailWith(run, IDS_NOPLACEIN, nullptr, f.name, f.qualifier);
  *place = reply->places[chosen];
  return 1;
}

// Asks the place search, over the same steps, proxy and bounds as the forecast itself. The
// exchange is over, its file and socket closed, before the forecast's begins.
int SearchPlace(FetchRun *run, GeoPlace *place) {
  char name[sizeof(run->field.name) * 3];
  if (!WinCpTranslateString(hab, ProgramCodePage(), run->field.name, CP_UTF8, sizeof name, name))
    CopyText(name, run->field.name, sizeof name);
  if (!FormatGeocodingUrl(name, run->url, sizeof(run->url)))
    return FailWith(run, IDS_URLTOOLONG, nullptr, run->fieldText);
  // The search's reply is read whole from its file, so no more of it is stored than can be
  // read.
  run->bodyLimit = SERVICE_BODY_LIMIT;
  int fetched = SplitPageUrl(run) && ShowProgress(run, IDS_FINDINGPLACE) && FetchPage(run, 0);
  run->bodyLimit = FORECAST_BODY_LIMIT;
  if (!fetched) return 0;
  GeoReply *reply = (GeoReply *)malloc(sizeof(GeoReply));
  if (!reply) return FailWith(run, IDS_NOMEMORY, nullptr);
  int found = ReadPlaceReply(run, reply) && ChoosePlace(run, reply, place);
  free(reply);
  DropReplyFile(run);
  CloseConnection(run);
  return found;
}

// The log line that says what the field's text was taken for, which the result carries:
// "Berlin: Berlin, Land Berlin, Germany (52.5244, 13.4105)".
void NoteFoundPlace(const FetchRun *run, const GeoPlace *place) {
  char line[TEXT_SIZE], text[GEO_TEXT_SIZE];
  size_t used = 0;
  snprintf(line, sizeof line, "%s: ", run->fieldText);
  used = strlen(line);
  for (const char *part : {place->name, place->admin1, place->country}) {
    if (!part[0]) continue;
    ServerTextToProgram(part, strlen(part), text, sizeof text);
    snprintf(line + used, sizeof line - used, "%s%s", part == place->name ? "" : ", ", text);
    used = strlen(line);
  }
  char position[64];
  size_t p = 0;
  position[0] = '\0';
  AppendText(" (", position, sizeof position, &p);
  AppendCoordinate(place->latitude, position, sizeof position, &p);
  AppendText(", ", position, sizeof position, &p);
  AppendCoordinate(place->longitude, position, sizeof position, &p);
  AppendText(")", position, sizeof position, &p);
  snprintf(line + used, sizeof line - used, "%s", position);
  RefreshResult *result = run->result;
  CopyText(result->placeLine, line, sizeof(result->placeLine));
  DosGetDateTime(&result->placeTime);
}

} // namespace

// A place is found once: later refreshes of the same text take it from memory and send one
// request, the forecast's.
int FindPlace(FetchRun *run) {
  if (run->field.kind != FIELD_PLACE) return 1;
  if (!run->field.name[0]) return FailWith(run, IDS_NOPLACE, nullptr, run->field.name);
  GeoPlace place;
  if (!RecallPlace(run->fieldText, &place)) {
    if (!SearchPlace(run, &place)) return 0;
    RememberPlace(run->fieldText, &place);
  }
  NoteFoundPlace(run, &place);
  if (!FormatForecastUrl(place.latitude, place.longitude, run->url, sizeof(run->url)))
    return FailWith(run, IDS_URLTOOLONG, nullptr, run->fieldText);
  return 1;
}
