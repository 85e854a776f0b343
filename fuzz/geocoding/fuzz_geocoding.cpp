// Any bytes as the body of a place search's reply, with a success status and with the
// service's 400: the reply gives 1 to 10 places with positions on the earth, none, or a
// failure text; every text stays terminated inside its field; and a place's own country,
// region or country code, taken as the qualifier, chooses that place or one before it.
#include <initializer_list>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "parsers/geocoding.h"

namespace {

bool Terminated(const char *field, size_t size) { return memchr(field, 0, size) != nullptr; }

void CheckPlace(const GeoPlace &p) {
  if (!Terminated(p.name, sizeof p.name) || !Terminated(p.admin1, sizeof p.admin1) ||
      !Terminated(p.country, sizeof p.country) || !Terminated(p.countryCode, sizeof p.countryCode))
    abort();
  if (!(p.latitude >= -90 && p.latitude <= 90 && p.longitude >= -180 && p.longitude <= 180))
    abort();
  for (const char *t : {p.name, p.admin1, p.country, p.countryCode})
    for (; *t; ++t)
      if ((unsigned char)*t < 0x20) abort(); // a line end would break the log line
}

void Check(const GeoReply &reply, const char *tail) {
  if (!Terminated(reply.failure, sizeof reply.failure)) abort();
  switch (reply.outcome) {
  case GEO_FOUND:
    if (reply.count < 1 || reply.count > GEO_PLACE_LIMIT || reply.failure[0]) abort();
    break;
  case GEO_NONE:
    if (reply.count != 0 || reply.failure[0]) abort();
    break;
  case GEO_FAILED:
    if (reply.count != 0 || !reply.failure[0]) abort();
    break;
  default:
    abort();
  }
  for (int i = 0; i < reply.count; ++i) {
    const GeoPlace &p = reply.places[i];
    CheckPlace(p);
    for (const char *q : {p.countryCode, p.country, p.admin1}) {
      int chosen = ChooseGeoPlace(&reply, q);
      if (chosen < 0 || chosen > i) abort();
    }
  }
  int chosen = ChooseGeoPlace(&reply, tail);
  if (chosen < -1 || chosen >= reply.count) abort();
  if (reply.outcome == GEO_FOUND && ChooseGeoPlace(&reply, "") != 0) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The last bytes of the input, as a qualifier the user might have typed.
  char tail[17] = "";
  size_t n = size < 16 ? size : 16;
  memcpy(tail, data + size - n, n);
  tail[n] = '\0';

  static GeoReply reply; // 4 KB: off the stack
  ReadGeocodingReply((const char *)data, size, 200, "HTTP/1.1 200 OK", &reply);
  Check(reply, tail);
  ReadGeocodingReply((const char *)data, size, 400, "HTTP/1.1 400 Bad Request", &reply);
  Check(reply, tail);
  if (reply.outcome != GEO_FAILED) abort(); // a 400 is never an answer
  return 0;
}
