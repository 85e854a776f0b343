// Open-Meteo's answer to a place search, and the choice among the places it found.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "parsers/geocoding.h"

namespace {

// Checks how a place-search reply becomes a GeoReply, and how one of its places is then picked.
// The reply tests take a body from a stored fixture or a literal, run it through Read with a
// status and status line, and compare the outcome, count, places and failure text. The choice test
// skips the JSON: it fills a GeoReply by hand and asks ChooseGeoPlace for an index. Each test
// builds its own replies, so their order does not matter.
std::string Fixture(const char *name) {
  // Binary mode keeps the stored bytes as they are, line ends included, since the tests compare
  // UTF-8 byte for byte.
  std::ifstream in(std::string(TARSEL_GEOCODING_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  // A file that cannot be opened gives an empty string here without a message; the failure then
  // shows in the caller's expectation on the outcome.
  return s.str();
}

// The defaults stand for a successful reply, so only the error rows need to pass a status. The
// body goes over as pointer and length.
GeoReply Read(const std::string &body, int status = 200,
              const char *statusLine = "HTTP/1.1 200 OK") {
  GeoReply reply;
  ReadGeocodingReply(body.data(), body.size(), status, statusLine, &reply);
  return reply;
}

TEST(GeocodingReply, ReadsThePlacesInTheServicesOrder) {
  GeoReply reply = Read(Fixture("berlin.json"));
  ASSERT_EQ(reply.outcome, GEO_FOUND) << reply.failure;
  // ASSERT rather than EXPECT, because the lines below index up to places[3], which is meaningful
  // only with four places read.
  ASSERT_EQ(reply.count, 4);
  EXPECT_STREQ(reply.places[0].name, "Berlin");
  EXPECT_STREQ(reply.places[0].admin1, "Land Berlin");
  EXPECT_STREQ(reply.places[0].country, "Germany");
  EXPECT_STREQ(reply.places[0].countryCode, "DE");
  EXPECT_DOUBLE_EQ(reply.places[0].latitude, 52.52437);
  EXPECT_DOUBLE_EQ(reply.places[0].longitude, 13.41053);
  EXPECT_STREQ(reply.places[2].admin1, "New Hampshire");
  EXPECT_DOUBLE_EQ(reply.places[3].longitude, -88.94345);

  GeoReply sao = Read(Fixture("sao-paulo.json"));
  ASSERT_EQ(sao.outcome, GEO_FOUND);
  EXPECT_STREQ(sao.places[0].name, "S\xc3\xa3o Paulo") << "UTF-8 as the service wrote it";
}

// A 200 reply with missing or empty results is GEO_NONE with no failure text. An error status is
// GEO_FAILED with the status line, followed by the body's reason in quotes when there is one. In
// the last row the list is not empty, yet it fails: A has no coordinates, B's latitude of 91 is
// out of range and C's latitude is a string, so no place is left.
TEST(GeocodingReply, NothingFoundAndFailures) {
  struct Case {
    const char *what;
    std::string body;
    int status;
    const char *statusLine;
    int outcome;
    const char *failure;
  } cases[] = {
      {"no results key", Fixture("none.json"), 200, "HTTP/1.1 200 OK", GEO_NONE, ""},
      {"an empty list", "{\"results\":[]}", 200, "HTTP/1.1 200 OK", GEO_NONE, ""},
      {"the service's 400", Fixture("error-400.json"), 400, "HTTP/1.1 400 Bad Request",
       GEO_FAILED,
       "HTTP/1.1 400 Bad Request: \"Parameter count must be between 1 and 100.\""},
      {"a reason in UTF-8", "{\"error\":true,\"reason\":\"90\\u00b0\"}", 400,
       "HTTP/1.1 400 Bad Request", GEO_FAILED, "HTTP/1.1 400 Bad Request: \"90\xc2\xb0\""},
      {"an error page", "<html>Bad gateway</html>", 502, "HTTP/1.1 502 Bad Gateway",
       GEO_FAILED, "HTTP/1.1 502 Bad Gateway"},
      {"a JSON error without reason", "{}", 503, "HTTP/1.1 503 Service Unavailable",
       GEO_FAILED, "HTTP/1.1 503 Service Unavailable"},
      {"cut short", Fixture("berlin.json").substr(0, 300), 200, "HTTP/1.1 200 OK", GEO_FAILED,
       "The place search's reply is unreadable: cut short"},
      {"a page, not JSON", "<html>Sign in to the network</html>", 200, "HTTP/1.1 200 OK",
       GEO_FAILED, "The place search's reply is unreadable: unexpected character"},
      {"two values", "{} {}", 200, "HTTP/1.1 200 OK", GEO_FAILED,
       "The place search's reply is unreadable: unexpected character"},
      {"a list, not an object", "[1,2]", 200, "HTTP/1.1 200 OK", GEO_FAILED,
       "The place search's reply is no JSON object"},
      {"results no list", "{\"results\":{}}", 200, "HTTP/1.1 200 OK", GEO_FAILED,
       "The place search's results are no list"},
      {"no place with a position",
       "{\"results\":[{\"name\":\"A\"},{\"name\":\"B\",\"latitude\":91,\"longitude\":0},"
       "{\"name\":\"C\",\"latitude\":\"52\",\"longitude\":13}]}",
       200, "HTTP/1.1 200 OK", GEO_FAILED, "No place in the search's reply has a valid position"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    GeoReply reply = Read(c.body, c.status, c.statusLine);
    EXPECT_EQ(reply.outcome, c.outcome);
    // Zero holds for failures as well as for GEO_NONE, so a caller going by the count alone reads
    // no places.
    EXPECT_EQ(reply.count, 0);
    EXPECT_STREQ(reply.failure, c.failure);
  }
}

TEST(GeocodingReply, KeepsWithinItsFields) {
  // Eleven places, the first without a position; names too long for their field, a line end
  // in a name, a missing country.
  std::string longName(200, 'x');
  std::string body = "{\"results\":[{\"name\":\"skipped\"}";
  // The latitude equals i, which lets the checks tell which entry landed in which slot. The
  // longitude of -180 is the edge of the range and must be accepted.
  for (int i = 0; i < 11; ++i)
    body += ",{\"name\":\"" + std::string(i == 0 ? longName : i == 1 ? "A\\nB" : "P") +
            "\",\"admin1\":\"" + std::string(125, 'y') + "\\u00fc\\u00fc\",\"latitude\":" +
            std::to_string(i) + ",\"longitude\":-180,\"country_code\":\"TOOLONGCODE\"}";
  body += "]}";
  GeoReply reply = Read(body);
  ASSERT_EQ(reply.outcome, GEO_FOUND);
  EXPECT_EQ(reply.count, GEO_PLACE_LIMIT);
  // The 200 x's are cut to one less than the field size, which leaves room for the terminator.
  EXPECT_EQ(std::string(reply.places[0].name), std::string(GEO_TEXT_SIZE - 1, 'x'));
  // Latitude 0 belongs to i = 0, so the entry without a position was dropped and took up no slot.
  EXPECT_EQ(reply.places[0].latitude, 0);
  EXPECT_STREQ(reply.places[1].name, "A B") << "a line end would break the log line";
  // 125 y's and one ü fill 127 bytes; the second ü does not fit whole and is left out.
  EXPECT_EQ(std::string(reply.places[1].admin1), std::string(125, 'y') + "\xc3\xbc");
  EXPECT_STREQ(reply.places[1].countryCode, "TOOLONG");
  // A key the reply lacks gives an empty string, and the place is still kept.
  EXPECT_STREQ(reply.places[1].country, "");
  EXPECT_EQ(reply.places[9].latitude, 9);
}

GeoPlace Place(const char *name, const char *admin1, const char *country, const char *code) {
  // The position stays zero, as the choice is tested on the texts alone. snprintf cuts a text that
  // is too long and still terminates it.
  GeoPlace p = {};
  snprintf(p.name, sizeof(p.name), "%s", name);
  snprintf(p.admin1, sizeof(p.admin1), "%s", admin1);
  snprintf(p.country, sizeof(p.country), "%s", country);
  snprintf(p.countryCode, sizeof(p.countryCode), "%s", code);
  return p;
}

// A qualifier must equal a whole country code, country or region, regardless of case, accents,
// outer spaces and hyphens against spaces. The earliest match wins: "US" fits entries 0, 1 and 3
// and gives 0. An accent folds to its base letter, so "Zurich" finds Zürich but "Zuerich" does
// not.
TEST(GeocodingChoice, ByCountryCodeCountryOrRegion) {
  GeoReply reply = {};
  reply.outcome = GEO_FOUND;
  const GeoPlace places[] = {
      Place("Springfield", "Missouri", "United States", "US"),           // 0
      Place("Springfield", "Illinois", "United States", "US"),           // 1
      Place("Paris", "\xc3\x8e" "le-de-France", "France", "FR"),         // 2: Île-de-France
      Place("Paris", "Texas", "United States", "US"),                    // 3
      Place("S\xc3\xa3o Paulo", "S\xc3\xa3o Paulo", "Brasil", "BR"),     // 4
      Place("Z\xc3\xbcrich", "Z\xc3\xbcrich", "Schweiz", "CH"),          // 5
      Place("Stuttgart", "Baden-W\xc3\xbcrttemberg", "Deutschland", "DE"), // 6
      Place("\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0", "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba"
            "\xd0\xb2\xd0\xb0", "\xd0\xa0\xd0\xbe\xd1\x81\xd1\x81\xd0\xb8\xd1\x8f", "RU"), // 7
      Place("Kraj", "\xc3\x96sterreich", "", ""),                        // 8: no country
      Place("\xce\x91\xce\xb8\xce\xae\xce\xbd\xce\xb1", "", "\xce\x95\xce\xbb\xce\xbb"
            "\xce\xac\xcf\x82", "GR"), // 9: Αθήνα, Ελλάς
  };
  reply.count = (int)(sizeof(places) / sizeof(places[0]));
  // Copied index for index, so the numbers beside the list above are the results expected below. A
  // new place belongs at the end, or those results shift.
  for (int i = 0; i < reply.count; ++i) reply.places[i] = places[i];

  struct Case {
    const char *qualifier;
    // Index into reply.places, or -1 when nothing matches.
    int chosen;
  } cases[] = {
      {"", 0},                         // no qualifier: the first
      {"US", 0},                       // the first of several that match
      {"us", 0},
      {"Illinois", 1},
      {"ILLINOIS", 1},
      {"  illinois ", 1},
      {"FR", 2},
      {"France", 2},
      {"Ile-de-France", 2},            // without the accent
      {"ile de france", 2},            // and with spaces for hyphens
      {"\xc3\x8e" "LE-DE-FRANCE", 2},  // with it, in capitals
      {"Texas", 3},
      {"Sao Paulo", 4},
      {"S\xc3\xa3o Paulo", 4},
      {"S\xc3\x83O PAULO", 4},         // SÃO PAULO
      {"brasil", 4},
      {"Zurich", 5},
      {"Z\xc3\x9c" "RICH", 5},         // ZÜRICH
      {"Baden Wurttemberg", 6},
      {"\xd1\x80\xd0\xbe\xd1\x81\xd1\x81\xd0\xb8\xd1\x8f", 7}, // россия in small letters
      {"ru", 7},
      {"Osterreich", 8},
      {"\xce\x95\xce\x9b\xce\x9b\xce\x91\xce\xa3", 9}, // ΕΛΛΑΣ: capitals, no tonos
      {"\xce\xb5\xce\xbb\xce\xbb\xce\xac\xcf\x83", 9}, // ελλάσ: a sigma for the final one
      {"Narnia", -1},
      {"Illinois, US", -1},            // one qualifier, not a list
      {"Illin", -1},                   // a whole name, not its start
      {"Zuerich", -1},
      {"\xff", -1},                    // a malformed byte matches nothing
  };
  for (const Case &c : cases) EXPECT_EQ(ChooseGeoPlace(&reply, c.qualifier), c.chosen) << c.qualifier;

  // An empty qualifier means the first place only if there is one; with a count of 0 the answer
  // must be -1, not index 0.
  GeoReply none = {};
  none.outcome = GEO_NONE;
  EXPECT_EQ(ChooseGeoPlace(&none, ""), -1);
}

} // namespace
