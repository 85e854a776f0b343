// Open-Meteo's geocoding reply, the answer to a place search:
//   {"results":[{"name":"Berlin","latitude":52.52437,"longitude":13.41053,"country_code":"DE",
//                "admin1":"Land Berlin","country":"Germany",...},...],"generationtime_ms":0.9}
// in order of relevance. A search that finds nothing has no "results" at all; a bad request
// gets HTTP 400 with {"error":true,"reason":"..."}. Texts stay UTF-8, as the service writes
// them.
#pragma once
#include <stddef.h>

// The look-up asks for this many results, and a reply is read no further.
#define GEO_PLACE_LIMIT 10
#define GEO_TEXT_SIZE 128

struct GeoPlace {
  char name[GEO_TEXT_SIZE];   // UTF-8; a text too long is cut at a character's start
  char admin1[GEO_TEXT_SIZE]; // the state or region; "" when the reply gives none
  char country[GEO_TEXT_SIZE];
  char countryCode[8];
  double latitude, longitude; // always within -90..90 and -180..180
};

#define GEO_FOUND 0  // `count` places, 1 to GEO_PLACE_LIMIT, in the service's order
#define GEO_NONE 1   // the service found no such place
#define GEO_FAILED 2 // no answer to the search: `failure` says why, in UTF-8

struct GeoReply {
  int outcome;
  int count;
  GeoPlace places[GEO_PLACE_LIMIT];
  char failure[256];
};

// Reads the reply's body (`length` bytes, not NUL-terminated), which came with `status` and
// `statusLine` ("" when the reply had no header).
void ReadGeocodingReply(const char *body, size_t length, int status, const char *statusLine,
                        GeoReply *reply);

// The first place whose country code, country or region is `qualifier` (UTF-8), letter case
// and accents aside; with an empty qualifier the first place. -1 when none is.
int ChooseGeoPlace(const GeoReply *reply, const char *qualifier);
