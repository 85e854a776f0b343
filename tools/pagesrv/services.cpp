// Open-Meteo and wttr.in replies with plausible weather: the same date, place and seed give
// the same days. The codes of consecutive days run through a list that holds every icon
// class, so any ten days show most of the icons.
#include "services.h"

#include "pages.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <vector>

namespace pagesrv {
namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Decode(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
      out += (char)(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The decoded value of `key` in the query; `found` tells whether it is there at all.
std::string Param(const std::string &query, const char *key, bool *found = nullptr) {
  std::string k = std::string(key) + "=";
  size_t at = 0;
  while (at <= query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    if (query.compare(at, k.size(), k) == 0) {
      if (found) *found = true;
      return Decode(query.substr(at + k.size(), end - at - k.size()));
    }
    at = end + 1;
  }
  if (found) *found = false;
  return "";
}

ServiceAnswer Json(const char *status, const std::string &type, const std::string &body) {
  return {status, type, body};
}

ServiceAnswer OpenMeteoError(const std::string &reason) {
  return Json("400 Bad Request", "application/json; charset=utf-8",
              "{\"reason\":\"" + reason + "\",\"error\":true}");
}

// A date `offset` days after today, and the day's number since 1970 for the weather.
struct Date {
  int year, month, day;
  long serial;
};

Date DayAfter(const struct tm &today, int offset) {
  struct tm t = {};
  t.tm_year = today.tm_year;
  t.tm_mon = today.tm_mon;
  t.tm_mday = today.tm_mday + offset;
  t.tm_hour = 12;
  time_t when = timegm(&t);
  struct tm d;
  gmtime_r(&when, &d);
  return {d.tm_year + 1900, d.tm_mon + 1, d.tm_mday, (long)(when / 86400)};
}

// How many days after today day i of `count` is dated: in order from today, or as the
// query's "dates=" asks: "reversed" (the last first), "past" (all before today) or "gap"
// (the third day left out).
int DayOffset(const std::string &query, int i, int count) {
  std::string dates = Param(query, "dates");
  if (dates == "reversed") return count - 1 - i;
  if (dates == "past") return i - count - 30;
  if (dates == "gap") return i >= 2 ? i + 1 : i;
  return i;
}

uint32_t Mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Highs and lows of the season, in the northern half of the world.
void Temperatures(const Date &date, uint32_t noise, double *high, double *low) {
  double season = -cos(2 * M_PI * ((date.month - 1) * 30.5 + date.day - 15) / 365.0);
  *high = round((12.0 + 11.0 * season + (double)(noise % 70) / 10.0 - 3.0) * 10) / 10;
  *low = round((*high - 4.0 - (double)(noise / 70 % 50) / 10.0) * 10) / 10;
}

// Each list runs through the icon classes: clear, cloudy, rain, showers, storm, snow, fog...
const int wmoCycle[] = {0, 2, 61, 80, 95, 71, 3, 45, 1, 63, 85, 51, 96, 73, 81, 99};
const int wwoCycle[] = {113, 116, 296, 353, 389, 326, 122, 248, 119, 302, 371, 266, 200, 338, 176, 395};

uint32_t PlaceSeed(const std::string &place, uint32_t seed) {
  uint32_t h = seed * 2654435761U;
  for (char c : place) h = Mix(h ^ (unsigned char)tolower((unsigned char)c));
  return h;
}

ServiceAnswer OpenMeteo(const std::string &query, const struct tm &today, uint32_t seed) {
  bool hasLat, hasLon;
  std::string lat = Param(query, "latitude", &hasLat), lon = Param(query, "longitude", &hasLon);
  if (!hasLat || !hasLon) return OpenMeteoError("Parameter 'latitude' and 'longitude' are required.");
  char *end;
  double latitude = strtod(lat.c_str(), &end);
  if (lat.empty() || *end) return OpenMeteoError("Value of 'latitude' is no number: " + lat + ".");
  if (latitude < -90 || latitude > 90)
    return OpenMeteoError("Latitude must be in range of -90 to 90\xc2\xb0. Given: " + lat + ".");
  double longitude = strtod(lon.c_str(), &end);
  if (lon.empty() || *end || longitude < -180 || longitude > 180)
    return OpenMeteoError("Longitude must be in range of -180 to 180\xc2\xb0. Given: " + lon + ".");
  bool hasDays;
  std::string daysText = Param(query, "forecast_days", &hasDays);
  int count = hasDays ? atoi(daysText.c_str()) : 7;
  if (count < 1 || count > 16)
    return OpenMeteoError("Forecast days is invalid. Allowed range 1 to 16.");
  bool fahrenheit = Param(query, "temperature_unit") == "fahrenheit";

  std::vector<std::string> variables;
  std::string daily = Param(query, "daily");
  for (size_t at = 0; !daily.empty() && at <= daily.size();) {
    size_t comma = daily.find(',', at);
    if (comma == std::string::npos) comma = daily.size();
    std::string v = daily.substr(at, comma - at);
    if (v != "weather_code" && v != "weathercode" && v != "temperature_2m_max" &&
        v != "temperature_2m_min")
      return OpenMeteoError("Cannot initialize WeatherVariable from invalid String value " + v + ".");
    variables.push_back(v);
    at = comma + 1;
  }

  uint32_t place = PlaceSeed(lat + "," + lon, seed);
  std::string times, codes, highs, lows;
  for (int i = 0; i < count; ++i) {
    Date d = DayAfter(today, DayOffset(query, i, count));
    uint32_t noise = Mix(place ^ (uint32_t)d.serial);
    double high, low;
    Temperatures(d, noise, &high, &low);
    if (fahrenheit) {
      high = round((high * 1.8 + 32) * 10) / 10;
      low = round((low * 1.8 + 32) * 10) / 10;
    }
    const char *sep = i ? "," : "";
    times += Fmt("%s\"%04d-%02d-%02d\"", sep, d.year, d.month, d.day);
    codes += Fmt("%s%d", sep, wmoCycle[(place + (uint32_t)d.serial) % 16]);
    highs += Fmt("%s%.1f", sep, high);
    lows += Fmt("%s%.1f", sep, low);
  }
  const char *unit = fahrenheit ? "\xc2\xb0" "F" : "\xc2\xb0" "C";
  std::string units = "\"time\":\"iso8601\"", values = "\"time\":[" + times + "]";
  for (const std::string &v : variables) {
    bool code = v == "weather_code" || v == "weathercode";
    units += ",\"" + v + "\":\"" + (code ? std::string("wmo code") : std::string(unit)) + "\"";
    values += ",\"" + v + "\":[" + (code ? codes : v == "temperature_2m_max" ? highs : lows) + "]";
  }
  std::string body = Fmt("{\"latitude\":%.2f,\"longitude\":%.2f,\"generationtime_ms\":0.05,"
                         "\"utc_offset_seconds\":%ld,\"timezone\":\"GMT\","
                         "\"timezone_abbreviation\":\"GMT\",\"elevation\":38.0,",
                         latitude, longitude, (long)today.tm_gmtoff);
  if (!variables.empty()) body += "\"daily_units\":{" + units + "},\"daily\":{" + values + "}";
  else body.pop_back();
  return Json("200 OK", "application/json; charset=utf-8", body + "}");
}

std::string WttrDay(const Date &d, uint32_t place) {
  uint32_t noise = Mix(place ^ (uint32_t)d.serial);
  double high, low;
  Temperatures(d, noise, &high, &low);
  int noon = wwoCycle[(place + (uint32_t)d.serial) % 16];
  std::string hourly;
  for (int h = 0; h < 8; ++h) {
    // The night hours are clear or cloudy; the day hours around noon carry the day's weather.
    int code = h >= 3 && h <= 5 ? noon : (noise >> h) & 1 ? 116 : 113;
    int temp = (int)lround(low + (high - low) * (h >= 3 && h <= 5 ? 1.0 : 0.3));
    hourly += Fmt("%s\n                {\n                    \"tempC\": \"%d\",\n"
                  "                    \"tempF\": \"%d\",\n                    \"time\": \"%d\",\n"
                  "                    \"weatherCode\": \"%d\",\n"
                  "                    \"weatherDesc\": [ { \"value\": \"Weather %d\" } ]\n"
                  "                }",
                  h ? "," : "", temp, (int)lround(temp * 1.8 + 32), h * 300, code, code);
  }
  int maxC = (int)lround(high), minC = (int)lround(low);
  return Fmt("\n        {\n            \"avgtempC\": \"%d\",\n            \"date\": "
             "\"%04d-%02d-%02d\",\n            \"hourly\": [",
             (maxC + minC) / 2, d.year, d.month, d.day) +
         hourly +
         Fmt("\n            ],\n            \"maxtempC\": \"%d\",\n            \"maxtempF\": "
             "\"%d\",\n            \"mintempC\": \"%d\",\n            \"mintempF\": \"%d\"\n"
             "        }",
             maxC, (int)lround(maxC * 1.8 + 32), minC, (int)lround(minC * 1.8 + 32));
}

ServiceAnswer WttrIn(const std::string &path, const std::string &query, const struct tm &today,
                     uint32_t seed) {
  std::string place = Decode(path.size() > 1 ? path.substr(1) : "Moscow");
  bool unknown = strcasecmp(place.c_str(), "unknown") == 0;
  bool nowhere = strcasecmp(place.c_str(), "nowhere") == 0;
  if (unknown)
    return Json("200 OK", "application/json", "Unknown location; please try ~55.7522,37.6156");
  std::string area = nowhere ? "New Found Out" : place;
  uint32_t where = PlaceSeed(area, seed);
  std::string days;
  for (int i = 0; i < 3; ++i)
    days += (i ? "," : "") + WttrDay(DayAfter(today, DayOffset(query, i, 3)), where);
  std::string body = "{\n    \"current_condition\": [ { \"temp_C\": \"1\", \"weatherCode\": "
                     "\"116\" } ],\n    \"nearest_area\": [ { \"areaName\": [ { \"value\": \"" +
                     area + "\" } ] } ],\n    \"weather\": [" + days + "\n    ]\n}\n";
  return Json(nowhere ? "404 Not Found" : "200 OK", "application/json", body);
}

} // namespace

std::string QueryParam(const std::string &query, const char *key, bool *found) {
  return Param(query, key, found);
}

bool ServiceReply(const ServiceRequest &request, const struct tm &today, uint32_t seed,
                  ServiceAnswer *reply) {
  std::string host = request.host.substr(0, request.host.find(':'));
  bool j1 = Param(request.query, "format") == "j1";
  bool geocoding = host.find("geocoding") != std::string::npos ||
                   (host.empty() && request.path == "/v1/search");
  bool openMeteo = !geocoding && (host.find("open-meteo") != std::string::npos ||
                                  (host.empty() && request.path == "/v1/forecast"));
  bool wttr = host == "wttr.in" || (host.empty() && j1);
  if (geocoding)
    *reply = GeocodingReply(request.query);
  else if (openMeteo)
    *reply = OpenMeteo(request.query, today, seed);
  else if (wttr && j1)
    *reply = WttrIn(request.path, request.query, today, seed);
  else if (wttr) // the service's other formats are pictures in text, no forecast to read
    *reply = Json("200 OK", "text/plain; charset=utf-8", "Weather report: " +
                                                          Decode(request.path.substr(1)) + "\n");
  return geocoding || openMeteo || wttr;
}

} // namespace pagesrv
