// The reading rules all parsers share: the text-mode line reader, marker search, numbers,
// the Fahrenheit conversion, and the report of a marker string that cannot be loaded.
#include <charconv>
#include <random>
#include <stdlib.h>

#include "pagetest.h"
#include "parsers/linereader.h"
#include "pmtest.h"

namespace {

// What the original C library's text-mode line read returns, written the plain way: one byte
// at a time. The buffered reader must agree with it piece for piece.
struct ReferenceReader {
  // Held by reference, so the string must outlive the reader.
  const std::string &bytes;
  size_t pos = 0;
  // Set by the end of the bytes or by 0x1A, and never cleared: later calls fail even if bytes
  // remain after the 0x1A.
  bool ended = false;
  bool Read(std::string *piece) {
    if (ended) return false;
    std::string out;
    // Counts the bytes kept, not the bytes read. Dropped CRs take no room, but the LF does: 1022
    // characters and LF fit in one piece, while after 1023 the LF becomes a piece of its own.
    while (out.size() < 1023) {
      if (pos >= bytes.size()) {
        ended = true;
        break;
      }
      char c = bytes[pos++];
      if (c == '\x1a') {
        ended = true;
        break;
      }
      if (c == '\r') continue;
      out += c;
      if (c == '\n') break;
    }
    // Reaching the end with nothing kept is no piece, and the caller's string stays as it was.
    // Text before the end is still handed out, and the next call fails.
    if (out.empty()) return false;
    *piece = out;
    return true;
  }
};

// Reads a whole page through the real LineReader. The pieces are stored as C strings, so whatever
// follows a NUL byte within a piece is not in the result.
std::vector<std::string> Pieces(const std::string &bytes) {
  std::vector<std::string> pieces;
  PageFile page(bytes);
  LineReader reader;
  LineReaderInit(&reader, page.file);
  char line[LINE_SIZE];
  // Bounds the loop, so that a reader that never reports the end fails a comparison instead of
  // hanging the test.
  for (int guard = 0; guard < 100000; ++guard) {
    int n = ReadLine(&reader, line);
    if (n < 0) break;
    EXPECT_EQ((size_t)n, strlen(line));
    pieces.push_back(line);
  }
  return pieces;
}

// Every layout's worked example, saved with CR LF line ends, gives the same days byte for byte.
TEST(Conventions, CrLfPagesParseLikeLfPages) {
  for (int source = 0; source < 3; ++source) {
    SCOPED_TRACE("source " + std::to_string(source));
    std::string name = "source" + std::to_string(source) + "-example";
    Parsed lf = ParsePage(source, Fixture(name + ".html"));
    Parsed crlf = ParsePage(source, Fixture(name + "-crlf.html"));
    // Without this, two pages that both gave no days would count as equal.
    EXPECT_GT(lf.count, 0);
    EXPECT_EQ(crlf.count, lf.count);
    // Compares the whole array, so entries beyond the count must match as well.
    EXPECT_EQ(memcmp(crlf.days, lf.days, sizeof lf.days), 0);
  }
}

TEST(LineReader, PiecesAsTheTextModeLibraryGivesThem) {
  // In the table below, literals are broken after \x1a because a hex escape takes in all hex
  // digits that follow, and the "b" or "c" would become part of it. The case with a NUL passes its
  // length, 9, since the string would otherwise end at the NUL.
  std::string x1023(1023, 'x'), x1022(1022, 'x');
  struct Case {
    const char *name;
    std::string bytes;
    std::vector<std::string> pieces;
  } cases[] = {
      {"LF lines", "a\nbc\n", {"a\n", "bc\n"}},
      {"CR LF lines", "a\r\nbc\r\n", {"a\n", "bc\n"}},
      {"lone CR dropped", "a\rb\r\r\n", {"ab\n"}},
      {"last line without LF", "a\nbc", {"a\n", "bc"}},
      {"empty input", "", {}},
      {"empty lines", "\n\n", {"\n", "\n"}},
      {"0x1A after a line ends the input", "a\n\x1a" "b\n", {"a\n"}},
      {"0x1A inside a line ends it and the input", "ab\x1a" "cd\nef\n", {"ab"}},
      {"0x1A first", "\x1a" "abc\n", {}},
      {"1023 characters then LF: the LF comes alone", x1023 + "\n", {x1023, "\n"}},
      {"1022 characters then LF: one piece", x1022 + "\n", {x1022 + "\n"}},
      {"CR not counted in the 1023", x1022 + "\r\n", {x1022 + "\n"}},
      {"2100 characters", std::string(2100, 'y') + "\n",
       {std::string(1023, 'y'), std::string(1023, 'y'), std::string(54, 'y') + "\n"}},
      {"many CRs inside a line", std::string(500, 'a') + std::string(700, '\r') + "b\n",
       {std::string(500, 'a') + "b\n"}},
      {"a NUL byte ends the line's text", std::string("ab\0cd\nef\n", 9), {"ab", "ef\n"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Pieces(c.bytes), c.pieces);
  }
}

TEST(LineReader, AgreesWithTheByteAtATimeReadAcrossItsBuffer) {
  // Pages of up to 40 KB cross the reader's buffer many times; the rare bytes are made
  // common so that they land on every kind of boundary.
  std::mt19937 rng(12345);
  // LF and CR appear twice to make them twice as likely. The elements are chars, so sizeof gives
  // their number, and the first three are the ordinary characters used in even rounds.
  const char alphabet[] = {'a', 'b', '<', '\n', '\n', '\r', '\r', '\x1a', '\0', 'z'};
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    size_t size = rng() % 40000;
    // Only the sign matters: zero or more means that this page gets a 0x1A.
    int sub = round % 4 == 0 ? (int)(rng() % 8) : -1; // a few pages carry one 0x1A
    for (size_t i = 0; i < size; ++i) {
      // Long runs without LF make pieces of 1023.
      unsigned r = rng() % 1000;
      // Even rounds: about 3 bytes in 1000 are LF, so some lines run past 1023 characters and are
      // split.
      char c = r < 3 ? '\n' : r < 6 ? '\r' : r < 7 ? '\0' : alphabet[rng() % 3];
      // Odd rounds draw from the full alphabet, which gives short lines dense with CR and NUL.
      if (round % 2) c = alphabet[rng() % sizeof alphabet];
      // A 0x1A drawn here would end nearly every page after a few bytes, leaving the reader's
      // buffer boundaries untested.
      if (c == '\x1a' && sub < 0) c = 'q';
      bytes += c;
    }
    if (sub >= 0 && !bytes.empty()) bytes[rng() % bytes.size()] = '\x1a';

    ReferenceReader ref{bytes};
    PageFile page(bytes);
    LineReader reader;
    LineReaderInit(&reader, page.file);
    char line[LINE_SIZE];
    std::string expected;
    for (int piece = 0;; ++piece) {
      bool more = ref.Read(&expected);
      int n = ReadLine(&reader, line);
      // Both readers must end at the same piece; one piece too many or too few fails here.
      ASSERT_EQ(n >= 0, more) << "round " << round << " piece " << piece;
      if (!more) break;
      // The whole piece, NUL bytes included, and the C length up to the first NUL.
      ASSERT_EQ(memcmp(line, expected.data(), expected.size()), 0)
          << "round " << round << " piece " << piece;
      ASSERT_EQ(line[expected.size()], '\0');
      // With a NUL inside, the return value is shorter than the piece: "ab", NUL, "cd" and LF are
      // six bytes in the buffer, but ReadLine returns 2.
      ASSERT_EQ((size_t)n, strlen(expected.c_str()));
    }
  }
}

TEST(LineReader, SkippingToAMarkerFindsThePiecesALineByLineSearchFinds) {
  // Passing over stretches of the page must give the same pieces as reading every line and
  // testing it: lone CRs that join a marker, CR LF, NUL bytes, 0x1A, long lines that split a
  // marker, and buffer boundaries.
  std::mt19937 rng(99);
  const std::string marker = "<td x=\"a\">";
  // Prepared once and used for every round, so searching must leave the marker reusable.
  Marker mk;
  MarkerInit(&mk, marker.c_str());
  const char *bits[] = {"<td x=\"a\">", "<td x=\"", "a\">", "\r", "\r\n", "\n", "\n",
                        "\0", "\x1a", "text ", "<td ", "more text and more "};
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    size_t size = 1000 + rng() % 60000;
    bool allowSub = round % 5 == 0;
    while (bytes.size() < size) {
      unsigned r = rng() % 100;
      if (r < 40) {
        // Indexes 9 to 11 are plain text, among them "<td ", which begins like the marker but does
        // not complete it.
        bytes += bits[9 + rng() % 3];
      } else if (r < 43 && round % 3 == 0) {
        bytes += std::string(900 + rng() % 300, 'w'); // pieces of 1023
      } else {
        int b = (int)(rng() % 9);
        // Entries 7 and 8 are handled apart. Appending bits[7] as a C string would add nothing, so
        // the NUL is added by length. The 0x1A is added rarely, and only in one round of five,
        // because it cuts off the rest of the page.
        if (b == 7) bytes += std::string(1, '\0');
        else if (b == 8) { if (allowSub && rng() % 50 == 0) bytes += '\x1a'; }
        else bytes += bits[b];
      }
    }
    std::vector<std::string> expected, got;
    {
      PageFile page(bytes);
      LineReader reader;
      LineReaderInit(&reader, page.file);
      char line[LINE_SIZE];
      int n;
      // The search covers the n characters before any NUL, so a marker behind a NUL in the same
      // piece does not count. SkipToMarker has to pass over it too.
      while ((n = ReadLine(&reader, line)) >= 0)
        if (FindMarker(&mk, line, n)) expected.push_back(std::string(line, n));
    }
    {
      PageFile page(bytes);
      LineReader reader;
      LineReaderInit(&reader, page.file);
      char line[LINE_SIZE];
      int n;
      while ((n = SkipToMarker(&reader, line, &mk)) >= 0) {
        ASSERT_EQ((size_t)n, strlen(line));
        got.push_back(std::string(line, n));
      }
      // Once SkipToMarker has failed, the reader is at its end, and an ordinary read fails as
      // well.
      EXPECT_EQ(ReadLine(&reader, line), -1);
    }
    ASSERT_EQ(got, expected) << "round " << round;
  }
}

TEST(LineReader, ReadAtTheEndFailsAndLeavesTheBufferAsItWas) {
  PageFile page("only\n");
  LineReader reader;
  LineReaderInit(&reader, page.file);
  char line[LINE_SIZE];
  ASSERT_EQ(ReadLine(&reader, line), 5);
  // A known fill over the full buffer, so that any byte written by a failing read shows up in the
  // comparison.
  memset(line, '#', sizeof line);
  char before[LINE_SIZE];
  memcpy(before, line, sizeof line);
  EXPECT_EQ(ReadLine(&reader, line), -1);
  // The end is lasting: a second read past it behaves like the first.
  EXPECT_EQ(ReadLine(&reader, line), -1);
  EXPECT_EQ(memcmp(line, before, sizeof line), 0);
}

TEST(LineReader, RewindStartsAfreshEvenAfter0x1A) {
  PageFile page("one\ntwo\x1athree\n");
  LineReader reader;
  LineReaderInit(&reader, page.file);
  char line[LINE_SIZE];
  ASSERT_GE(ReadLine(&reader, line), 0);
  ASSERT_GE(ReadLine(&reader, line), 0);
  EXPECT_STREQ(line, "two");
  EXPECT_EQ(ReadLine(&reader, line), -1);
  // The 0x1A has already ended the input, so rewinding must clear that state as well as return to
  // the start of the page. Otherwise the next read would still fail.
  RewindPage(&reader);
  ASSERT_GE(ReadLine(&reader, line), 0);
  EXPECT_STREQ(line, "one\n");
}

TEST(LineReader, FinishLeavesTheStreamWhereTheLastPieceEnded) {
  PageFile page("first line\nsecond\nthird\n");
  LineReader reader;
  LineReaderInit(&reader, page.file);
  char line[LINE_SIZE];
  ASSERT_GE(ReadLine(&reader, line), 0);
  LineReaderFinish(&reader);
  // "first line" and its LF are 11 bytes. The reader fills a buffer ahead of the lines it returns,
  // so LineReaderFinish has to move the stream back before others, such as the fgets below, can go
  // on from there.
  EXPECT_EQ(ftell(page.file), 11);
  char rest[32] = {};
  EXPECT_NE(fgets(rest, sizeof rest, page.file), nullptr);
  EXPECT_STREQ(rest, "second\n");
}

TEST(Marker, FindsTheFirstOccurrenceAsStrstrDoes) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20000; ++round) {
    std::string text, pattern;
    // Short patterns over three letters give many partial and overlapping matches, where a search
    // that skips too far would miss one. The text may be empty, the pattern may not.
    size_t n = rng() % 40, m = 1 + rng() % 6;
    for (size_t i = 0; i < n; ++i) text += (char)('a' + rng() % 3);
    for (size_t i = 0; i < m; ++i) pattern += (char)('a' + rng() % 3);
    if (round % 5 == 0) text[rng() % (n ? n : 1)] = (char)0xE1; // bytes above 0x7F too
    Marker marker;
    MarkerInit(&marker, pattern.c_str());
    const char *got = FindMarker(&marker, text.c_str(), (int)strlen(text.c_str()));
    const char *want = strstr(text.c_str(), pattern.c_str());
    // Compares pointers, so the position must be the same, and both are null when nothing matches.
    ASSERT_EQ(got, want) << "text " << text << " pattern " << pattern;
  }
}

TEST(Number, ReadAsTheLibraryConversionReadsADecimalNumber) {
  // Reading stops at the first character that does not fit, and text that does not start with a
  // number gives 0. An exponent without digits is ignored, so "1e+" is 1. Hex, "inf" and "nan" are
  // not understood: "0x10" gives 0. Overflow gives an infinity with its sign, but a zero stays 0
  // whatever its exponent.
  struct Case {
    const char *text;
    double value;
  } cases[] = {
      {"45", 45},          {"  \t45", 45},     {"+45", 45},        {"-40", -40},
      {"4.5e1", 45},       {"45.", 45},        {".5", 0.5},        {"1e", 1},
      {"1e+", 1},          {"2E2x", 200},      {"45&deg;", 45},    {"45</td>", 45},
      {"<b>45", 0},        {"&nbsp;45", 0},    {"High 45", 0},     {"", 0},
      {"-", 0},            {".", 0},           {"+.e1", 0},        {"inf", 0},
      {"nan", 0},          {"0x10", 0},        {"\n45", 45},       {"007", 7},
      {"1e999", HUGE_VAL}, {"-1e999", -HUGE_VAL}, {"1e-999", 0},   {"0.000e99999", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadNumber(c.text), c.value);
  }
}

TEST(Number, MatchesTheLibraryOnDecimalText) {
  // The process runs in the "C" locale here, so the library's conversion is the reference.
  const char *texts[] = {"3.14159265358979", "-0.1", "1234567890123456789", "2.5e-3",
                         "9.999999999999999e22", "  -7.25e+02abc", "0.30000000000000004",
                         "4.9e-324", "1.7976931348623157e308"};
  // Exact equality, so rounding must agree to the last bit, including at the smallest and largest
  // doubles.
  for (const char *t : texts) EXPECT_EQ(ReadNumber(t), strtod(t, nullptr)) << t;
}

// to_chars writes the shortest text that reads back as the same float, so equal texts mean equal
// values. It adds no terminator, hence the end pointer.
std::string Shortest(float f) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, f).ptr);
}

TEST(Fahrenheit, StoredAsTheFactorAndFloat32Give) {
  // The expected values are those of (f - 32) times about 0.555589: for 212 that is 180 times the
  // factor, or 100.00597.
  struct Case {
    double f;
    const char *printed;
  } cases[] = {{32, "0"}, {212, "100.00597"}, {0, "-17.77884"}, {-40, "-40.002388"},
               {45, "7.222653"}, {38, "3.333532"}};
  for (const Case &c : cases) EXPECT_EQ(Shortest(FahrenheitToCelsius(c.f)), c.printed) << c.f;
  // Not 5/9: 212 F would otherwise be exactly 100.
  EXPECT_NE(FahrenheitToCelsius(212), 100.0f);
}

TEST(Conventions, MarkerSplitByALongLineIsNotFound) {
  // The cell is 33 characters long. After 1010 spaces only 13 of them fit into the first piece of
  // 1023; after 980 it ends at 1013; after 1030 it starts 7 characters into the second piece.
  const std::string cell = "<td bgcolor=\"#eeeeee\">&nbsp;</td>";
  const std::string rest = "\n<td><b>1</b><br>Mon</td>\nx\n<td align=center>5</td>\n";
  // The first piece ends after 1023 characters, in the middle of the marker.
  Parsed split = ParsePage(2, std::string(1010, ' ') + cell + rest);
  EXPECT_EQ(split.count, 0);
  // The same marker wholly inside the first piece is found.
  Parsed whole = ParsePage(2, std::string(980, ' ') + cell + rest);
  EXPECT_EQ(whole.count, 1);
  // And wholly inside the second piece as well.
  Parsed second = ParsePage(2, std::string(1030, ' ') + cell + rest);
  EXPECT_EQ(second.count, 1);
}

TEST(Conventions, Byte0x1AEndsThePage) {
  std::string page = Fixture("source2-example.html");
  size_t lows = page.find("<tr>\n<td align=center>-1");
  // insert throws when given npos, so the test must stop here if the fixture no longer has this
  // row.
  ASSERT_NE(lows, std::string::npos);
  page.insert(lows, "\x1a");
  // The days read before the 0x1A are kept: both are still returned, and the values from the row
  // behind it stay 0.
  ExpectDays(ParsePage(2, page), 2, {{"Monday", "", 5, 0}, {"Tuesday", "", 7, 0}});
}

TEST(Conventions, MissingMarkerStringIsReportedBeforeThePageIsRead) {
  // One row for each marker string of each source: 100 to 104, 110 to 119 and 120 to 123. A string
  // missing here would go untested, so a new marker needs a new row.
  struct Case {
    int source;
    ULONG id;
    const char *fixture;
  } cases[] = {
      {0, 100, "source0-example.html"}, {0, 101, "source0-example.html"},
      {0, 102, "source0-example.html"}, {0, 103, "source0-example.html"},
      {0, 104, "source0-example.html"}, {1, 110, "source1-example.html"},
      {1, 111, "source1-example.html"}, {1, 112, "source1-example.html"},
      {1, 113, "source1-example.html"}, {1, 114, "source1-example.html"},
      {1, 115, "source1-example.html"}, {1, 116, "source1-example.html"},
      {1, 117, "source1-example.html"}, {1, 118, "source1-example.html"},
      {1, 119, "source1-example.html"}, {2, 120, "source2-example.html"},
      {2, 121, "source2-example.html"}, {2, 122, "source2-example.html"},
      {2, 123, "source2-example.html"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("string " + std::to_string(c.id));
    // Drops an injected failure that an earlier row left unused, which could otherwise strike in
    // this one.
    pmtest::ClearFailures();
    pmtest::FailNext(("WinLoadString:" + std::to_string(c.id)).c_str());
    Parsed p = ParsePage(c.source, Fixture(c.fixture));
    ExpectDays(p, 0, {});
    // Position 0 shows that all markers are loaded before the first read, whichever of them fails.
    EXPECT_EQ(p.positionAfter, 0) << "the page was read";
    EXPECT_EQ(p.outcome.failed, 1);
    EXPECT_STREQ(p.outcome.failure, "Could not load string from resource");
    // The code carries the id of the string that failed, which tells the rows apart, as the
    // message is the same for all.
    EXPECT_EQ(p.outcome.code, (long)c.id);
  }
  pmtest::ClearFailures();
}

TEST(Conventions, MarkersAreLoadedAfreshOnEveryCall) {
  // A failure injected for one call must not leave anything behind for the next.
  pmtest::ClearFailures();
  // The failure applies to one load only. The first parse uses it up and gives no days; the second
  // must load string 121 again and find both.
  pmtest::FailNext("WinLoadString:121");
  EXPECT_EQ(ParsePage(2, Fixture("source2-example.html")).count, 0);
  EXPECT_EQ(ParsePage(2, Fixture("source2-example.html")).count, 2);
}

} // namespace
