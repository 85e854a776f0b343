// Replies in the manner of the two live forecast services, Open-Meteo's forecast API and
// wttr.in's j1 format, dated from `today`, so that the demo and the tests can point a source
// at either service's URL.
#pragma once
#include <stdint.h>
#include <string>
#include <time.h>

namespace pagesrv {

struct ServiceRequest {
  std::string host;  // from a proxy request's whole URL, lower-cased; empty for an origin one
  std::string path;
  std::string query; // undecoded
};

struct ServiceAnswer {
  std::string status; // "200 OK"
  std::string type;   // the Content-Type
  std::string body;
};

// The service's answer when the request is one for a service:
//   Open-Meteo  host api.open-meteo.com (or any host with "open-meteo"), or path /v1/forecast:
//               latitude, longitude, forecast_days (1 to 16, default 7), and the blocks the
//               query asks for, each variable in the order named: daily= (weather_code or
//               weathercode, temperature_2m_max, temperature_2m_min, precipitation_sum,
//               precipitation_probability_max, wind_speed_10m_max,
//               wind_direction_10m_dominant, sunrise, sunset), hourly= (temperature_2m,
//               precipitation_probability, precipitation, weather_code, wind_speed_10m,
//               wind_direction_10m; 24 hours a day), current= (temperature_2m,
//               apparent_temperature, weather_code, wind_speed_10m, wind_direction_10m,
//               relative_humidity_2m, is_day; at the quarter hour now); the units
//               temperature_unit=fahrenheit, wind_speed_unit=ms|mph|kn and
//               precipitation_unit=inch. A day's own figures are made from its hours. A bad
//               parameter gets the service's 400 reply {"error":true,"reason":"..."}
//   geocoding   host geocoding-api.open-meteo.com (or any host with "geocoding"), or path
//               /v1/search: Open-Meteo's place search (GeocodingReply)
//   wttr.in     host wttr.in, or a query with format=j1: the weather now and three days
//               for the place in the path, each with its sunrise and sunset and eight
//               three-hourly entries whose temperature, rain or snow, wind and code differ
//               from hour to hour; the place "Nowhere" gets 404 with the forecast of another place, as
//               the service answers an unknown place, and "Unknown" gets 200 with the
//               service's sentence "Unknown location; please try ~..." instead of JSON
// A query "dates=reversed", "dates=past" or "dates=gap" dates either service's days in
// reverse order, all before today, or with the third day left out. Otherwise false.
bool ServiceReply(const ServiceRequest &request, const struct tm &today, uint32_t seed,
                  ServiceAnswer *answer);

// Open-Meteo's place search: name=, count= (1 to 100, default 10), format=json. Several
// places for "Berlin" (and its postal code 10115), "Springfield", "Paris", "Moscow" and
// "St. Petersburg", one for "São Paulo", "Zürich" and "Frankfurt am Main", with or without
// capitals and accents as listed there; any other name finds nothing, and the reply then
// has no "results". No name, a name over 100 bytes or a bad count gets the service's 400.
ServiceAnswer GeocodingReply(const std::string &query);

// The decoded value of `key` in an undecoded query ('+' and %XX decoded); `found` tells
// whether the key is there at all.
std::string QueryParam(const std::string &query, const char *key, bool *found = nullptr);

} // namespace pagesrv
