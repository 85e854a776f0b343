// Open-Meteo's place search for a few places, in the service's shape and order: several
// places called Berlin, Springfield, Paris or Moscow, one São Paulo, one Zürich, and none
// for any other name. The service's own rules for its parameters give its 400 reply.
#include "services.h"

#include "pages.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <vector>

namespace pagesrv {
namespace {

struct Place {
  const char *name;
  double latitude, longitude;
  const char *code, *country, *admin1, *timezone;
  long population;
};

// Every name a search finds a list by, in UTF-8: the English name, and the one the place's
// people write where it differs.
struct Search {
  const char *names[3];
  std::vector<Place> places;
};

const Search &Searches(size_t i, size_t *count) {
  static const std::vector<Search> searches = {
      {{"berlin", "10115"},
       {{"Berlin", 52.52437, 13.41053, "DE", "Germany", "Land Berlin", "Europe/Berlin", 3426354},
        {"Berlin", 38.32262, -75.21769, "US", "United States", "Maryland", "America/New_York", 4485},
        {"Berlin", 44.46867, -71.18508, "US", "United States", "New Hampshire",
         "America/New_York", 10051},
        {"Berlin", 43.96804, -88.94345, "US", "United States", "Wisconsin", "America/Chicago",
         5524}}},
      {{"springfield"},
       {{"Springfield", 37.21533, -93.29824, "US", "United States", "Missouri",
         "America/Chicago", 166810},
        {"Springfield", 42.10148, -72.58981, "US", "United States", "Massachusetts",
         "America/New_York", 155929},
        {"Springfield", 39.80172, -89.64371, "US", "United States", "Illinois",
         "America/Chicago", 114394},
        {"Springfield", 44.04624, -123.02203, "US", "United States", "Oregon",
         "America/Los_Angeles", 61535}}},
      {{"paris"},
       {{"Paris", 48.85341, 2.3488, "FR", "France", "\xc3\x8e" "le-de-France", "Europe/Paris",
         2138551},
        {"Paris", 33.66094, -95.55551, "US", "United States", "Texas", "America/Chicago", 24782},
        {"Paris", 36.302, -88.32671, "US", "United States", "Tennessee", "America/Chicago",
         10156}}},
      {{"moscow", "\xd0\xbc\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0"}, // москва
       {{"Moscow", 55.75222, 37.61556, "RU", "Russia", "Moscow", "Europe/Moscow", 10381222},
        {"Moscow", 46.73239, -117.00017, "US", "United States", "Idaho", "America/Los_Angeles",
         25435}}},
      {{"s\xc3\xa3o paulo", "sao paulo"},
       {{"S\xc3\xa3o Paulo", -23.5475, -46.63611, "BR", "Brazil", "S\xc3\xa3o Paulo",
         "America/Sao_Paulo", 10021295}}},
      {{"z\xc3\xbcrich", "zurich"},
       {{"Z\xc3\xbcrich", 47.36667, 8.55, "CH", "Switzerland", "Zurich", "Europe/Zurich",
         341730}}},
      {{"frankfurt am main"},
       {{"Frankfurt am Main", 50.11552, 8.68417, "DE", "Germany", "Hesse", "Europe/Berlin",
         650000}}},
      {{"st. petersburg", "saint petersburg"},
       {{"Saint Petersburg", 59.93863, 30.31413, "RU", "Russia", "St.-Petersburg",
         "Europe/Moscow", 5351935},
        {"St. Petersburg", 27.77086, -82.67927, "US", "United States", "Florida",
         "America/New_York", 258308}}},
  };
  *count = searches.size();
  return searches[i < searches.size() ? i : 0];
}

// Small letters, for the few capitals a search name can have: ASCII, and Ã, Ü and the
// Cyrillic capitals written in UTF-8.
std::string Small(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = (unsigned char)s[i];
    if (c >= 'A' && c <= 'Z') {
      out += (char)(c + 32);
    } else if (c == 0xC3 && i + 1 < s.size() && (unsigned char)s[i + 1] >= 0x80 &&
               (unsigned char)s[i + 1] <= 0x9E) {
      out += (char)c;
      out += (char)(s[++i] + 0x20);
    } else if (c == 0xD0 && i + 1 < s.size() && (unsigned char)s[i + 1] >= 0x90 &&
               (unsigned char)s[i + 1] <= 0xAF) {
      unsigned char next = (unsigned char)s[++i];
      // А..П are D0 90..9F, а..п D0 B0..BF; Р..Я are D0 A0..AF, р..я D1 80..8F.
      if (next <= 0x9F) out += (char)0xD0, out += (char)(next + 0x20);
      else out += (char)0xD1, out += (char)(next - 0x20);
    } else {
      out += (char)c;
    }
  }
  return out;
}

std::string Quoted(const char *text) { return std::string("\"") + text + "\""; }

std::string Result(const Place &p, int id) {
  return Fmt("{\"id\":%d,\"name\":%s,\"latitude\":%.5f,\"longitude\":%.5f,\"elevation\":100.0,"
             "\"feature_code\":\"PPL\",\"country_code\":%s,\"timezone\":%s,\"population\":%ld,"
             "\"country\":%s,\"admin1\":%s}",
             id, Quoted(p.name).c_str(), p.latitude, p.longitude, Quoted(p.code).c_str(),
             Quoted(p.timezone).c_str(), p.population, Quoted(p.country).c_str(),
             Quoted(p.admin1).c_str());
}

ServiceAnswer Error(const std::string &reason) {
  return {"400 Bad Request", "application/json; charset=utf-8",
          "{\"error\":true,\"reason\":\"" + reason + "\"}"};
}

} // namespace

ServiceAnswer GeocodingReply(const std::string &query) {
  bool hasName, hasCount;
  std::string name = QueryParam(query, "name", &hasName);
  std::string countText = QueryParam(query, "count", &hasCount);
  if (!hasName) return Error("Parameter 'name' is required.");
  if (name.size() > 100) return Error("Parameter 'name' must not be longer than 100 characters.");
  int count = hasCount ? atoi(countText.c_str()) : 10;
  if (count < 1 || count > 100) return Error("Parameter count must be between 1 and 100.");
  std::string format = QueryParam(query, "format");
  if (!format.empty() && format != "json" && format != "protobuf")
    return Error("Parameter format must be json or protobuf.");

  std::string wanted = Small(name);
  while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
  size_t searches;
  Searches(0, &searches);
  std::string results;
  for (size_t i = 0; i < searches && results.empty(); ++i) {
    const Search &s = Searches(i, &searches);
    bool match = false;
    for (const char *n : s.names) match |= n && wanted == n;
    for (size_t k = 0; match && k < s.places.size() && (int)k < count; ++k)
      results += (k ? "," : "") + Result(s.places[k], 2950159 + (int)(i * 100 + k));
  }
  // Nothing found: the service leaves the results out altogether.
  std::string body = results.empty() ? "{\"generationtime_ms\":0.45919418}"
                                     : "{\"results\":[" + results + "],\"generationtime_ms\":0.8}";
  return {"200 OK", "application/json; charset=utf-8", body};
}

} // namespace pagesrv
