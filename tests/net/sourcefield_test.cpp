// What a source field holds, and how a URL or a place name goes on the wire, under code
// pages 850 and 866.
#include <gtest/gtest.h>

#include <string>

#include "net/sourcefield.h"
#include "net/sourcename.h"
#include "net/urltext.h"

namespace {

TEST(SourceField, TellsUrlsPositionsAndPlacesApart) {
  struct Case {
    const char *text;
    int kind;
    const char *name, *qualifier; // of a place
  } cases[] = {
      {"http://api.open-meteo.com/v1/forecast?latitude=52.52", FIELD_URL},
      {"HTTP://WTTR.IN/Berlin", FIELD_URL},
      {"https://wttr.in/", FIELD_URL},
      {"wttr.in", FIELD_URL},                 // one word that looks like a host name
      {"wttr.in/Berlin?format=j1", FIELD_URL}, // a '/' makes it a URL
      {"192.168.1.2", FIELD_URL},
      {"example.org:8080", FIELD_URL},
      {"  weather.example-site.org\t", FIELD_URL},
      {"Berlin", FIELD_PLACE, "Berlin", ""},
      {"  Berlin  ", FIELD_PLACE, "Berlin", ""},
      {"St. Petersburg", FIELD_PLACE, "St. Petersburg", ""},
      {"Frankfurt am Main", FIELD_PLACE, "Frankfurt am Main", ""},
      {"Z\x81rich", FIELD_PLACE, "Z\x81rich", ""},                      // Zürich in 850
      {"S\xc6o Paulo", FIELD_PLACE, "S\xc6o Paulo", ""},                // São Paulo in 850
      {"\x8c\xae\xe1\xaa\xa2\xa0", FIELD_PLACE, "\x8c\xae\xe1\xaa\xa2\xa0", ""}, // Москва, 866
      {"Springfield, Illinois", FIELD_PLACE, "Springfield", "Illinois"},
      {"Paris ,FR ", FIELD_PLACE, "Paris", "FR"},
      {"Springfield, Illinois, US", FIELD_PLACE, "Springfield", "Illinois, US"},
      {"10115", FIELD_PLACE, "10115", ""},     // a postal code: no dot, no host
      {"localhost", FIELD_PLACE, "localhost", ""},
      {"wttr.in:", FIELD_URL},                 // a colon without a port: the scheme's own
      {"127.0.0.1:-1", FIELD_URL},             // a bad port, which the split refuses
      {"example.org:80 x", FIELD_PLACE, "example.org:80 x", ""},
      {".example", FIELD_PLACE, ".example", ""},
      {"52.52, 13.41", FIELD_POSITION},
      {"52.52,13.41", FIELD_POSITION},
      {"-33.8688 , 151.2093", FIELD_POSITION},
      {"+52, -0.5", FIELD_POSITION},
      {"91, 13.41", FIELD_POSITION},           // out of range, but a position still
      {"52.52, 13.41, 7", FIELD_PLACE, "52.52", "13.41, 7"},
      {"52,52", FIELD_POSITION},               // two whole numbers
      {"52.52 13.41", FIELD_PLACE, "52.52 13.41", ""}, // no comma between them
      {"1e3, 5", FIELD_PLACE, "1e3", "5"},     // no exponents in a coordinate
      {"52., .5", FIELD_POSITION},
      {"., 5", FIELD_PLACE, ".", "5"},
      {", Berlin", FIELD_PLACE, "", "Berlin"},
      {"", FIELD_EMPTY},
      {" \t ", FIELD_EMPTY},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    SourceField field;
    EXPECT_EQ(ReadSourceField(c.text, &field), c.kind);
    EXPECT_EQ(field.kind, c.kind);
    if (c.kind == FIELD_PLACE) {
      EXPECT_STREQ(field.name, c.name);
      EXPECT_STREQ(field.qualifier, c.qualifier);
    }
  }
}

TEST(SourceField, ReadsAPositionAndChecksItsRange) {
  struct Case {
    const char *text;
    double latitude, longitude;
    int inRange;
  } cases[] = {
      {"52.52, 13.41", 52.52, 13.41, 1},
      {"-33.8688 , 151.2093", -33.8688, 151.2093, 1},
      {"+52, -0.5", 52, -0.5, 1},
      {"90, 180", 90, 180, 1},
      {"-90, -180", -90, -180, 1},
      {"90.0001, 0", 90.0001, 0, 0},
      {"0, -180.5", 0, -180.5, 0},
      {"152.52, 13.41", 152.52, 13.41, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    SourceField field;
    ASSERT_EQ(ReadSourceField(c.text, &field), FIELD_POSITION);
    EXPECT_DOUBLE_EQ(field.latitude, c.latitude);
    EXPECT_DOUBLE_EQ(field.longitude, c.longitude);
    EXPECT_EQ(field.inRange, c.inRange);
  }
}

// A URL as typed, and as it goes into the request line.
TEST(UrlText, MendsEveryUrlForTheRequestLine) {
  struct Case {
    ULONG codePage;
    const char *url, *sent;
  } cases[] = {
      {850, "http://wttr.in/S\xc6o Paulo?format=j1", "http://wttr.in/S%C3%A3o%20Paulo?format=j1"},
      // The same bytes typed under 866 are other letters: "╞" is no "ã".
      {866, "http://wttr.in/S\xc6o Paulo", "http://wttr.in/S%E2%95%9Eo%20Paulo"},
      // São Paulo as a Russian user types it: Сан-Паулу.
      {866, "http://wttr.in/\x91\xa0\xad-\x8f\xa0\xe3\xab\xe3",
       "http://wttr.in/%D0%A1%D0%B0%D0%BD-%D0%9F%D0%B0%D1%83%D0%BB%D1%83"},
      {850, "http://wttr.in/Z\x81rich", "http://wttr.in/Z%C3%BCrich"},
      {850, "http://wttr.in/S%C3%A3o%20Paulo", "http://wttr.in/S%C3%A3o%20Paulo"}, // kept
      {850, "http://h/a%20b c", "http://h/a%20b%20c"},
      {850, "http://h/%e2%82%ac", "http://h/%e2%82%ac"},     // small hex digits stay too
      {850, "http://h/100%", "http://h/100%"},               // a lone '%' as typed, as now
      {850, "http://h/%zz%4", "http://h/%zz%4"},
      {850, "http://h/a\tb\x01\x7f", "http://h/a%09b%01%7F"},
      {850, "http://h/?q=a+b&c=\"d\"<>|{}^`", "http://h/?q=a+b&c=\"d\"<>|{}^`"}, // as now
      {850, "http://h/\xf8", "http://h/%C2%B0"},
      {850, "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + " " + c.url);
    char out[256];
    EXPECT_EQ(MendUrl(c.url, c.codePage, out, sizeof(out)), 1);
    EXPECT_STREQ(out, c.sent);
  }
}

TEST(UrlText, ReportsAUrlThatOutgrowsItsBuffer) {
  char out[12];
  EXPECT_EQ(MendUrl("http://h/abc", 850, out, sizeof(out)), 0) << "12 bytes and the NUL";
  EXPECT_STREQ(out, "");
  EXPECT_EQ(MendUrl("http://h/ab", 850, out, sizeof(out)), 1);
  EXPECT_EQ(MendUrl("http://h/\x81", 850, out, sizeof(out)), 0) << "%C3%BC does not fit";
  EXPECT_STREQ(out, "");
  EXPECT_EQ(PercentEncode("S\xc3\xa3o", out, 8), 0);
  EXPECT_EQ(PercentEncode("S\xc3\xa3o", out, 9), 1);
  EXPECT_STREQ(out, "S%C3%A3o");
}

// A place name, already UTF-8, as a query value.
TEST(UrlText, PercentEncodesAQueryValue) {
  struct Case {
    const char *text, *encoded;
  } cases[] = {
      {"Berlin", "Berlin"},
      {"S\xc3\xa3o Paulo", "S%C3%A3o%20Paulo"},
      {"St. Petersburg", "St.%20Petersburg"},
      {"a&b=c+d%20/?#", "a%26b%3Dc%2Bd%2520%2F%3F%23"},
      {"-._~", "-._~"},
      {"", ""},
  };
  for (const Case &c : cases) {
    char out[64];
    EXPECT_EQ(PercentEncode(c.text, out, sizeof(out)), 1);
    EXPECT_STREQ(out, c.encoded) << c.text;
  }
}

// What the Refresh submenu and the hosts page call a source: a place or a position as typed,
// a URL by its host, the source's own name for its default URL or an empty field.
TEST(SourceName, PlacesAsTypedUrlsByHost) {
  struct Case {
    int source;
    const char *field, *name; // null: the source's own name stands
  } cases[] = {
      {0, "Berlin", "~Berlin"},
      {1, "  Springfield, Illinois ", "~Springfield, Illinois"},
      {2, "S\xc6o Paulo", "~S\xc6o Paulo"},
      {0, "52.52, 13.41", "~52.52, 13.41"},
      {0, "http://api.open-meteo.com/v1/forecast?latitude=52.52", "~api.open-meteo.com"},
      {1, "wttr.in", "~wttr.in"},
      {0, "", nullptr},
      {0, "   ", nullptr},
      {0, "http://www.usatoday.com/weather/basemaps/europe/nw260630.htm", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.field);
    char name[64] = "";
    EXPECT_EQ(SourceHostName(c.source, c.field, name, sizeof name), c.name != nullptr);
    if (c.name) { EXPECT_STREQ(name, c.name); }
  }
}

} // namespace
