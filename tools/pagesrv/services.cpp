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

#include <algorithm>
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

// ---- the weather of each hour ------------------------------------------------------------
// A day's hours follow its high and low: coolest at 05:00, warmest at 15:00. Rain comes in the
// hours around the afternoon on a wet day, its chance rising and falling with it; the wind
// picks up towards the afternoon and veers through the day. The day's own figures (its rain,
// its highest chance, its strongest wind and that wind's direction) are made from its hours,
// so the two never disagree.

struct HourWeather {
  double temperature, feelsLike, chance, amount, speed, direction;
  int wmo;
};

// Which of the day's weather a code of the cycle is: none, some or much rain.
int Wetness(int wmo) {
  if (wmo >= 95 || wmo == 65 || wmo == 82 || wmo == 75) return 2;
  if (wmo >= 51) return 1;
  return 0;
}

HourWeather WeatherAt(const Date &d, uint32_t place, int hour) {
  uint32_t noise = Mix(place ^ (uint32_t)d.serial);
  double high, low;
  Temperatures(d, noise, &high, &low);
  int dayCode = wmoCycle[(place + (uint32_t)d.serial) % 16];
  uint32_t hourNoise = Mix(noise + (uint32_t)hour * 0x9e3779b9U);
  HourWeather w;
  // A cosine from the low at 05:00 to the high at 15:00 and back.
  double phase = hour >= 5 && hour <= 15 ? (hour - 5) / 10.0 : hour > 15 ? 1.0 - (hour - 15) / 14.0
                                                                         : 1.0 - (hour + 9) / 14.0;
  w.temperature = round((low + (high - low) * (0.5 - 0.5 * cos(M_PI * phase))) * 10) / 10;
  w.speed = round((6 + (double)(noise % 15) + 8 * phase + (double)(hourNoise % 40) / 10.0) * 10) / 10;
  w.feelsLike = round((w.temperature - w.speed / 8.0) * 10) / 10;
  w.direction = (double)((noise % 360 + (uint32_t)hour * 5 + hourNoise % 20) % 360);
  int wet = Wetness(dayCode);
  bool rainy = wet > 0 && hour >= 9 && hour <= 20;
  w.chance = wet == 0 ? (double)(hourNoise % 15)
                      : std::min(100.0, (rainy ? 45.0 + 20.0 * wet : 10.0) + (double)(hourNoise % 20));
  w.amount = rainy ? round((0.1 + (double)(hourNoise % 8) / 10.0 * wet) * 10) / 10 : 0.0;
  w.wmo = rainy || (hour >= 11 && hour <= 16) ? dayCode : (hourNoise & 1) ? 2 : (hour >= 7 && hour <= 18 ? 1 : 0);
  return w;
}

struct DayWeather {
  double high, low, amount, chance, speed, direction;
  int wmo, sunrise, sunset; // minutes after midnight
};

DayWeather DayWeatherOf(const Date &d, uint32_t place) {
  DayWeather day;
  Temperatures(d, Mix(place ^ (uint32_t)d.serial), &day.high, &day.low);
  day.wmo = wmoCycle[(place + (uint32_t)d.serial) % 16];
  day.amount = day.chance = day.speed = day.direction = 0;
  for (int h = 0; h < 24; ++h) {
    HourWeather w = WeatherAt(d, place, h);
    day.amount += w.amount;
    day.chance = std::max(day.chance, w.chance);
    if (w.speed > day.speed) {
      day.speed = w.speed;
      day.direction = w.direction;
    }
  }
  day.amount = round(day.amount * 10) / 10;
  // The length of the day by the season in the northern half of the world: 8 hours at
  // midwinter, 16 at midsummer, around 12:30.
  double season = -cos(2 * M_PI * ((d.month - 1) * 30.5 + d.day - 15) / 365.0);
  int half = (int)lround((12.0 + 4.0 * season) * 30);
  day.sunrise = 750 - half;
  day.sunset = 750 + half;
  return day;
}

// The units a query asks for, and the figure in them.
struct Units {
  bool fahrenheit;
  std::string speedName, amountName;
  double speedFactor, amountFactor;
};

Units UnitsOf(const std::string &query) {
  Units u;
  u.fahrenheit = Param(query, "temperature_unit") == "fahrenheit";
  std::string speed = Param(query, "wind_speed_unit");
  if (speed.empty()) speed = Param(query, "windspeed_unit");
  u.speedName = speed == "ms" ? "m/s" : speed == "mph" ? "mp/h" : speed == "kn" ? "kn" : "km/h";
  u.speedFactor = speed == "ms" ? 1 / 3.6 : speed == "mph" ? 1 / 1.609344 : speed == "kn" ? 1 / 1.852 : 1;
  bool inch = Param(query, "precipitation_unit") == "inch";
  u.amountName = inch ? "inch" : "mm";
  u.amountFactor = inch ? 1 / 25.4 : 1;
  return u;
}

std::string Temperature(const Units &u, double celsius) {
  return Fmt("%.1f", u.fahrenheit ? round((celsius * 1.8 + 32) * 10) / 10 : celsius);
}
std::string Speed(const Units &u, double kmh) { return Fmt("%.1f", kmh * u.speedFactor); }
std::string Amount(const Units &u, double mm) {
  return u.amountFactor == 1 ? Fmt("%.1f", mm) : Fmt("%.3f", mm * u.amountFactor);
}

// The variables a query names in `key` ("daily=a,b,c"), each of which must be one of `known`;
// false with the service's reason for one that is not.
bool Variables(const std::string &query, const char *key, const std::vector<std::string> &known,
               std::vector<std::string> *out, std::string *reason) {
  std::string list = Param(query, key);
  for (size_t at = 0; !list.empty() && at <= list.size();) {
    size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    std::string v = list.substr(at, comma - at);
    if (std::find(known.begin(), known.end(), v) == known.end()) {
      *reason = "Cannot initialize WeatherVariable from invalid String value " + v + ".";
      return false;
    }
    out->push_back(v);
    at = comma + 1;
  }
  return true;
}

bool IsCode(const std::string &v) { return v == "weather_code" || v == "weathercode"; }

std::string LocalIso(const Date &d, int minute) {
  return Fmt("\"%04d-%02d-%02dT%02d:%02d\"", d.year, d.month, d.day, minute / 60, minute % 60);
}

// One block of a reply: its units object and its values object, each variable in the order
// the query named it.
struct Block {
  std::string units, values;
  void Add(const std::string &name, const std::string &unit, const std::string &value) {
    units += ",\"" + name + "\":\"" + unit + "\"";
    values += ",\"" + name + "\":" + value;
  }
};

std::string UnitOfVariable(const std::string &v, const Units &u) {
  if (IsCode(v)) return "wmo code";
  if (v.find("temperature") != std::string::npos) return u.fahrenheit ? "\xc2\xb0" "F" : "\xc2\xb0" "C";
  if (v.find("probability") != std::string::npos || v.find("humidity") != std::string::npos) return "%";
  if (v.find("precipitation") != std::string::npos) return u.amountName;
  if (v.find("wind_speed") != std::string::npos) return u.speedName;
  if (v.find("direction") != std::string::npos) return "\xc2\xb0";
  if (v == "sunrise" || v == "sunset") return "iso8601";
  return "";
}

std::string DailyValue(const std::string &v, const DayWeather &day, const Date &d, const Units &u) {
  if (IsCode(v)) return Fmt("%d", day.wmo);
  if (v == "temperature_2m_max") return Temperature(u, day.high);
  if (v == "temperature_2m_min") return Temperature(u, day.low);
  if (v == "precipitation_sum") return Amount(u, day.amount);
  if (v == "precipitation_probability_max") return Fmt("%d", (int)day.chance);
  if (v == "wind_speed_10m_max") return Speed(u, day.speed);
  if (v == "wind_direction_10m_dominant") return Fmt("%d", (int)day.direction);
  if (v == "sunrise") return LocalIso(d, day.sunrise);
  return LocalIso(d, day.sunset);
}

std::string HourlyValue(const std::string &v, const HourWeather &w, const Units &u) {
  if (IsCode(v)) return Fmt("%d", w.wmo);
  if (v == "temperature_2m") return Temperature(u, w.temperature);
  if (v == "precipitation_probability") return Fmt("%d", (int)w.chance);
  if (v == "precipitation") return Amount(u, w.amount);
  if (v == "wind_speed_10m") return Speed(u, w.speed);
  return Fmt("%d", (int)w.direction);
}

const std::vector<std::string> kDailyVariables = {
    "weather_code", "weathercode", "temperature_2m_max", "temperature_2m_min",
    "precipitation_sum", "precipitation_probability_max", "wind_speed_10m_max",
    "wind_direction_10m_dominant", "sunrise", "sunset"};
const std::vector<std::string> kHourlyVariables = {
    "temperature_2m", "precipitation_probability", "precipitation", "weather_code", "weathercode",
    "wind_speed_10m", "wind_direction_10m"};
const std::vector<std::string> kCurrentVariables = {
    "temperature_2m", "apparent_temperature", "weather_code", "weathercode", "wind_speed_10m",
    "wind_direction_10m", "relative_humidity_2m", "is_day"};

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
  Units units = UnitsOf(query);

  std::vector<std::string> daily, hourly, current;
  std::string reason;
  if (!Variables(query, "daily", kDailyVariables, &daily, &reason) ||
      !Variables(query, "hourly", kHourlyVariables, &hourly, &reason) ||
      !Variables(query, "current", kCurrentVariables, &current, &reason))
    return OpenMeteoError(reason);

  uint32_t place = PlaceSeed(lat + "," + lon, seed);
  std::vector<Date> dates;
  for (int i = 0; i < count; ++i) dates.push_back(DayAfter(today, DayOffset(query, i, count)));

  std::string body = Fmt("{\"latitude\":%.2f,\"longitude\":%.2f,\"generationtime_ms\":0.05,"
                         "\"utc_offset_seconds\":%ld,\"timezone\":\"GMT\","
                         "\"timezone_abbreviation\":\"GMT\",\"elevation\":38.0",
                         latitude, longitude, (long)today.tm_gmtoff);
  if (!current.empty()) {
    // The weather of the quarter hour now.
    Date d = DayAfter(today, 0);
    int minute = today.tm_hour * 60 + today.tm_min / 15 * 15;
    HourWeather w = WeatherAt(d, place, today.tm_hour);
    DayWeather day = DayWeatherOf(d, place);
    Block b;
    b.units = "\"time\":\"iso8601\",\"interval\":\"seconds\"";
    b.values = "\"time\":" + LocalIso(d, minute) + ",\"interval\":900";
    for (const std::string &v : current) {
      std::string value = v == "temperature_2m" ? Temperature(units, w.temperature)
                          : v == "apparent_temperature" ? Temperature(units, w.feelsLike)
                          : IsCode(v) ? Fmt("%d", w.wmo)
                          : v == "wind_speed_10m" ? Speed(units, w.speed)
                          : v == "wind_direction_10m" ? Fmt("%d", (int)w.direction)
                          : v == "relative_humidity_2m" ? Fmt("%d", 55 + (int)(Mix(place + (uint32_t)minute) % 40))
                          : Fmt("%d", minute >= day.sunrise && minute < day.sunset ? 1 : 0);
      b.Add(v, v == "is_day" ? "" : UnitOfVariable(v, units), value);
    }
    body += ",\"current_units\":{" + b.units + "},\"current\":{" + b.values + "}";
  }
  if (!hourly.empty()) {
    std::string times;
    std::vector<std::string> series(hourly.size());
    for (const Date &d : dates)
      for (int h = 0; h < 24; ++h) {
        const char *sep = times.empty() ? "" : ",";
        times += sep + LocalIso(d, h * 60);
        HourWeather w = WeatherAt(d, place, h);
        for (size_t k = 0; k < hourly.size(); ++k) series[k] += sep + HourlyValue(hourly[k], w, units);
      }
    Block b;
    b.units = "\"time\":\"iso8601\"";
    b.values = "\"time\":[" + times + "]";
    for (size_t k = 0; k < hourly.size(); ++k)
      b.Add(hourly[k], UnitOfVariable(hourly[k], units), "[" + series[k] + "]");
    body += ",\"hourly_units\":{" + b.units + "},\"hourly\":{" + b.values + "}";
  }
  if (!daily.empty()) {
    std::string times;
    std::vector<std::string> series(daily.size());
    for (const Date &d : dates) {
      const char *sep = times.empty() ? "" : ",";
      times += Fmt("%s\"%04d-%02d-%02d\"", sep, d.year, d.month, d.day);
      DayWeather day = DayWeatherOf(d, place);
      for (size_t k = 0; k < daily.size(); ++k) series[k] += sep + DailyValue(daily[k], day, d, units);
    }
    Block b;
    b.units = "\"time\":\"iso8601\"";
    b.values = "\"time\":[" + times + "]";
    for (size_t k = 0; k < daily.size(); ++k)
      b.Add(daily[k], UnitOfVariable(daily[k], units), "[" + series[k] + "]");
    body += ",\"daily_units\":{" + b.units + "},\"daily\":{" + b.values + "}";
  }
  return Json("200 OK", "application/json; charset=utf-8", body + "}");
}

// The service's code of a WMO code of the cycle, for the hours that carry no day's weather.
int WwoOfWmo(int wmo) {
  for (size_t i = 0; i < sizeof wmoCycle / sizeof wmoCycle[0]; ++i)
    if (wmoCycle[i] == wmo) return wwoCycle[i];
  return wmo == 1 ? 116 : 113;
}

std::string TwelveHour(int minute) {
  int hour = minute / 60 % 24;
  return Fmt("%02d:%02d %s", hour % 12 == 0 ? 12 : hour % 12, minute % 60, hour < 12 ? "AM" : "PM");
}

std::string WttrDay(const Date &d, uint32_t place) {
  uint32_t noise = Mix(place ^ (uint32_t)d.serial);
  double high, low;
  Temperatures(d, noise, &high, &low);
  int noon = wwoCycle[(place + (uint32_t)d.serial) % 16];
  bool snowy = Wetness(wmoCycle[(place + (uint32_t)d.serial) % 16]) > 0 && high < 2;
  DayWeather day = DayWeatherOf(d, place);
  std::string hourly;
  for (int h = 0; h < 8; ++h) {
    // The day hours around noon carry the day's weather; the others are their own hour's.
    HourWeather w = WeatherAt(d, place, h * 3);
    int code = h >= 3 && h <= 5 ? noon : WwoOfWmo(w.wmo);
    int temp = (int)lround(w.temperature);
    hourly += Fmt("%s\n                {\n                    \"FeelsLikeC\": \"%d\",\n"
                  "                    \"chanceofrain\": \"%d\",\n"
                  "                    \"chanceofsnow\": \"%d\",\n"
                  "                    \"humidity\": \"%d\",\n"
                  "                    \"precipMM\": \"%.1f\",\n"
                  "                    \"tempC\": \"%d\",\n"
                  "                    \"tempF\": \"%d\",\n                    \"time\": \"%d\",\n"
                  "                    \"weatherCode\": \"%d\",\n"
                  "                    \"weatherDesc\": [ { \"value\": \"Weather %d\" } ],\n"
                  "                    \"winddirDegree\": \"%d\",\n"
                  "                    \"windspeedKmph\": \"%d\"\n"
                  "                }",
                  h ? "," : "", (int)lround(w.feelsLike), snowy ? 0 : (int)w.chance,
                  snowy ? (int)w.chance : 0, 60 + (int)(Mix(noise + (uint32_t)h) % 35), w.amount,
                  temp, (int)lround(temp * 1.8 + 32), h * 300, code, code, (int)w.direction,
                  (int)lround(w.speed));
  }
  int maxC = (int)lround(high), minC = (int)lround(low);
  return Fmt("\n        {\n            \"astronomy\": [ { \"moonrise\": \"No moonrise\", "
             "\"sunrise\": \"%s\", \"sunset\": \"%s\" } ],\n"
             "            \"avgtempC\": \"%d\",\n            \"date\": "
             "\"%04d-%02d-%02d\",\n            \"hourly\": [",
             TwelveHour(day.sunrise).c_str(), TwelveHour(day.sunset).c_str(), (maxC + minC) / 2,
             d.year, d.month, d.day) +
         hourly +
         Fmt("\n            ],\n            \"maxtempC\": \"%d\",\n            \"maxtempF\": "
             "\"%d\",\n            \"mintempC\": \"%d\",\n            \"mintempF\": \"%d\"\n"
             "        }",
             maxC, (int)lround(maxC * 1.8 + 32), minC, (int)lround(minC * 1.8 + 32));
}

// The weather now at the place: that of the hour, observed at the quarter hour.
std::string WttrNow(const struct tm &today, uint32_t where) {
  Date d = DayAfter(today, 0);
  HourWeather w = WeatherAt(d, where, today.tm_hour);
  int local = today.tm_hour * 60 + today.tm_min / 15 * 15;
  int utc = ((local - (int)(today.tm_gmtoff / 60)) % 1440 + 1440) % 1440;
  return Fmt("{ \"FeelsLikeC\": \"%d\", \"humidity\": \"%d\", \"localObsDateTime\": "
             "\"%04d-%02d-%02d %s\", \"observation_time\": \"%s\", \"temp_C\": \"%d\", "
             "\"weatherCode\": \"%d\", \"winddirDegree\": \"%d\", \"windspeedKmph\": \"%d\" }",
             (int)lround(w.feelsLike), 55 + (int)(Mix(where + (uint32_t)local) % 40), d.year,
             d.month, d.day, TwelveHour(local).c_str(), TwelveHour(utc).c_str(),
             (int)lround(w.temperature), WwoOfWmo(w.wmo), (int)w.direction, (int)lround(w.speed));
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
  std::string body = "{\n    \"current_condition\": [ " + WttrNow(today, where) +
                     " ],\n    \"nearest_area\": [ { \"areaName\": [ { \"value\": \"" +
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
