// What a source field holds, and how a URL or a place name goes on the wire, under code
// pages 850 and 866.
#include <gtest/gtest.h>

#include <string.h>
#include <string>

#include "core/texts.h"
#include "net/sourcefield.h"
#include "net/sourcename.h"
#include "net/urltext.h"
#include "res/resids.h"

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

// What the Refresh submenu and the hosts page call the sources: a place or a position as
// typed, a URL by its host, the source's own name for its default URL or an empty field; two
// that would read the same told apart; each mnemonic on a letter or digit of its own name,
// used by no other name and by nothing else shown beside them (`taken`).
TEST(SourceName, NamesAndMnemonicsOfTheSources) {
  char ownUrl[3][256];
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(LoadStr(IDS_URL0 + (ULONG)i, ownUrl[i]));
  const char *menu[3] = {"~USAToday", "~CNN", "~Rambler"};
  const char *page[3] = {"~usatoday.com", "~cnn.com", "~rambler.ru"};
  const char *meteoBerlin = "http://api.open-meteo.com/v1/forecast?latitude=52.52&longitude=13.41";
  const char *meteoPiter = "https://api.open-meteo.com/v1/forecast?latitude=59.94&longitude=30.31";
  struct Case {
    const char *what;
    const char *fields[3];
    const char **own;
    const char *taken;
    const char *names[3];
  } cases[] = {
      {"a place as typed", {"Berlin", "", ""}, menu, nullptr, {"~Berlin", "~CNN", "~Rambler"}},
      {"blanks around a place do not count",
       {"", "  Springfield, Illinois ", "   "}, menu, nullptr,
       {"~USAToday", "~Springfield, Illinois", "~Rambler"}},
      {"a place in code page 850", {"", "", "S\xc6o Paulo"}, menu, nullptr,
       {"~USAToday", "~CNN", "~S\xc6o Paulo"}},
      {"a position", {"52.52, 13.41", "", ""}, menu, nullptr,
       {"~52.52, 13.41", "~CNN", "~Rambler"}},
      {"a URL by its host", {meteoBerlin, "wttr.in", ownUrl[2]}, menu, nullptr,
       {"~api.open-meteo.com", "~wttr.in", "~Rambler"}},
      {"the default URLs keep the own names", {ownUrl[0], ownUrl[1], ownUrl[2]}, page, "SLAOC",
       {"~usatoday.com", "~cnn.com", "~rambler.ru"}},
      // Alt+S is the Settings tab's, Alt+O OK's.
      {"Sofia beside the dialog's own mnemonics", {ownUrl[0], ownUrl[1], "Sofia"}, page, "SLAOC",
       {"~usatoday.com", "~cnn.com", "So~fia"}},
      {"a small letter is the capital's mnemonic too", {"sofia", "", ""}, menu, "S",
       {"s~ofia", "~CNN", "~Rambler"}},
      {"a letter another source's name has", {"Rome", "Oslo", ""}, menu, nullptr,
       {"R~ome", "O~slo", "~Rambler"}},
      {"no letter left: no mnemonic", {"", "", "Ab, b"}, menu, "AB",
       {"~USAToday", "~CNN", "Ab, b"}},
      {"two positions on one service", {meteoBerlin, meteoPiter, ""}, menu, nullptr,
       {"~52.52, 13.41 (api.open-meteo.com)", "5~9.94, 30.31 (api.open-meteo.com)", "~Rambler"}},
      {"two places on one service",
       {"http://wttr.in/Moscow?format=j1", "", "HTTPS://WTTR.IN/Berlin?format=j1"}, menu, nullptr,
       {"~Moscow (wttr.in)", "~CNN", "~Berlin (WTTR.IN)"}},
      {"two ports of one address",
       {"http://127.0.0.1:8080/usatoday.htm", "127.0.0.1:8081/usatoday.htm", ""}, menu, nullptr,
       {"~127.0.0.1:8080", "1~27.0.0.1:8081", "~Rambler"}},
      {"two paths on one address",
       {"http://127.0.0.1:8080/a/usatoday.htm", "http://127.0.0.1:8080/b/usatoday.htm/", ""}, menu,
       nullptr, {"~127.0.0.1/a/usatoday.htm", "1~27.0.0.1/b/usatoday.htm/", "~Rambler"}},
      {"one place twice, a port, another place",
       {"http://wttr.in:8080/Moscow", "http://wttr.in/Moscow", "http://wttr.in/Berlin"}, menu,
       nullptr, {"~wttr.in:8080", "w~ttr.in", "~Berlin (wttr.in)"}},
      {"the same URL twice reads the same", {"wttr.in/Moscow", "", "wttr.in/Moscow"}, menu, nullptr,
       {"~wttr.in", "~CNN", "w~ttr.in"}},
      {"a URL on the host of a source's own name", {"http://cnn.com/x", ownUrl[1], ""}, page,
       nullptr, {"~x (cnn.com)", "~cnn.com", "~rambler.ru"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    char names[3][SOURCE_NAME_SIZE];
    unsigned named = NameSources(c.fields, c.own, c.taken, names);
    // An own name keeps its mnemonic; a name given after a field takes none in use.
    std::string used = c.taken ? c.taken : "";
    for (int i = 0; i < 3; ++i) {
      EXPECT_STREQ(names[i], c.names[i]) << "source " << i;
      EXPECT_EQ((named >> i) & 1, strcmp(c.names[i], c.own[i]) != 0 ? 1u : 0u) << "source " << i;
      if (!((named >> i) & 1) && MnemonicLetter(names[i])) used += MnemonicLetter(names[i]);
    }
    for (int i = 0; i < 3; ++i) {
      char letter = MnemonicLetter(names[i]);
      if (!((named >> i) & 1) || !letter) continue;
      EXPECT_EQ(used.find(letter), std::string::npos) << "source " << i << " shares its mnemonic";
      used += letter;
    }
  }
}

} // namespace
