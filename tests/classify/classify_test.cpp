// Translation of the day texts and their classification by keyword.
#include <gtest/gtest.h>
#include <string.h>
#include <string>

#include "core/classify.h"
#include "core/settings.h"
#include "os2.h"
#include "parsers/parsers.h"
#include "pmtest.h"
#include "pmtest_nls.h"

namespace {

// Russian texts as bytes. In code page 866:
const char k866Oblachno[] = "\x8e\xa1\xab\xa0\xe7\xad\xae";       // Облачно
const char k866Groza[] = "\x83\x90\x8e\x87\x80";                  // ГРОЗА
const char k866SilnySneg[] = "\x91\xa8\xab\xec\xad\xeb\xa9 \xe1\xad\xa5\xa3"; // Сильный снег
const char k866Dozhd[] = "\x84\x8e\x86\x84\x9c";                  // ДОЖДЬ
const char k866Yasno[] = "\x9f\xe1\xad\xae";                      // Ясно
const char k866Liven[] = "\x8b\x88\x82\x85\x8d\x9c";              // ЛИВЕНЬ
const char k866Solnechno[] = "\xe1\xae\xab\xad\xa5\xe7\xad\xae";  // солнечно
// The same words in code page 1251:
const char k1251Ponedelnik[] = "\xcf\xee\xed\xe5\xe4\xe5\xeb\xfc\xed\xe8\xea"; // Понедельник
// The same 11 letters as k1251Ponedelnik. Both code pages use one byte per letter, so translating
// changes the bytes but not the length.
const char k866Ponedelnik[] = "\x8f\xae\xad\xa5\xa4\xa5\xab\xec\xad\xa8\xaa";
const char k1251DozhdSoSnegom[] = "\xc4\xee\xe6\xe4\xfc \xf1\xee \xf1\xed\xe5\xe3\xee\xec";
// Holds the word for rain and also the stem for snow, which makes it a test of keyword order as
// well as of translation.
const char k866DozhdSoSnegom[] = "\x84\xae\xa6\xa4\xec \xe1\xae \xe1\xad\xa5\xa3\xae\xac";
// Переменная облачность: 21 characters.
const char k1251Peremennaya[] =
    "\xcf\xe5\xf0\xe5\xec\xe5\xed\xed\xe0\xff \xee\xe1\xeb\xe0\xf7\xed\xee\xf1\xf2\xfc";
// One letter longer than the condition field can hold, so the tests compare only its first 20
// bytes.
const char k866Peremennaya[] =
    "\x8f\xa5\xe0\xa5\xac\xa5\xad\xad\xa0\xef \xae\xa1\xab\xa0\xe7\xad\xae\xe1\xe2\xec";

// The code page and the injected failures belong to the process, so they are reset after each test
// and not left to the next one.
struct CodePage : ::testing::Test {
  void TearDown() override {
    pmtest::SetProcessCodePage(0);
    pmtest::ClearFailures();
  }
};

// Fills one day of the record. Both fields are zeroed over their full size first, so no bytes of
// an earlier, longer text remain behind the new one.
void SetDay(SettingsRecord *rec, int i, const char *name, const char *condition) {
  ForecastDay &d = rec->forecast.days[i];
  memset(d.dayName, 0, sizeof d.dayName);
  memset(d.condition, 0, sizeof d.condition);
  // Cut to the field, and always ended by the NUL that the memset left.
  memcpy(d.dayName, name, strnlen(name, sizeof d.dayName - 1));
  memcpy(d.condition, condition, strnlen(condition, sizeof d.condition - 1));
}

// Classifies a single text as the only day of an otherwise empty record and returns its class.
int ClassOf(const char *condition, const char *label = "Mon") {
  static SettingsRecord rec;
  memset(&rec, 0, sizeof rec);
  SetDay(&rec, 0, label, condition);
  // No expected class is 99, so a day that ClassifyDays skipped cannot look like a correct result.
  rec.forecast.days[0].conditionClass = 99;
  rec.forecast.dayCount = 1;
  ClassifyDays(&rec.forecast);
  return rec.forecast.days[0].conditionClass;
}

// The order of the keyword table decides, not the position in the text: "Snowstorm" begins with
// snow, yet gives 4 and not the 5 of "Light snow". Class 6 means that no keyword was found, as for
// "Sun", which is too short to contain "sunny".
TEST_F(CodePage, ClassifiesByTheFirstKeywordOfTheTable) {
  struct Case {
    const char *condition;
    int cls;
  } cases[] = {
      {"Partly Cloudy", 1}, {"Mostly Sunny", 0},  {"Rain and Snow", 2},   {"Snow Showers", 3},
      {"Thunderstorms", 4}, {"Fog", 6},           {"", 6},                {"SUNNY", 0},
      {"sunnyrain", 0},     {"Clear", 6},         {"Rainy", 2},           {"Snowstorm", 4},
      {"Showers", 3},       {"Light snow", 5},    {"cloud", 6},           {"Sun", 6},
  };
  for (const Case &c : cases) EXPECT_EQ(ClassOf(c.condition), c.cls) << c.condition;
}

// The texts mix capitals and small letters, so a match needs the case map of code page 866. The
// text for rain with snow gives 2, because rain comes before snow in the table.
TEST_F(CodePage, RussianKeywordsMatchUnderCodePage866) {
  ASSERT_TRUE(pmtest::SetProcessCodePage(866));
  struct Case {
    const char *condition;
    int cls;
  } cases[] = {
      {k866Oblachno, 1}, {k866Groza, 4}, {k866SilnySneg, 5}, {k866Dozhd, 2},
      {k866Yasno, 0},    {k866Liven, 3}, {k866Solnechno, 0}, {k866DozhdSoSnegom, 2},
  };
  for (const Case &c : cases) EXPECT_EQ(ClassOf(c.condition), c.cls) << c.condition;
}

TEST_F(CodePage, CapitalRussianTextNeedsTheRussianCaseMap) {
  // Under 850 the same bytes are Latin letters and accents: only exact bytes would match.
  ASSERT_TRUE(pmtest::SetProcessCodePage(850));
  // The capitals stay unmatched because code page 850 does not pair these bytes with the small
  // letters of the keyword, so the result is 6, no match.
  EXPECT_EQ(ClassOf(k866Groza), 6);
  EXPECT_EQ(ClassOf(k866Solnechno), 0); // byte for byte the keyword
}

TEST_F(CodePage, OnlyTheConditionIsSearchedAndOnlyTheCountedDays) {
  // The label "Sunny" would give class 0 if the day name were searched too.
  EXPECT_EQ(ClassOf("Fog", "Sunny"), 6);
  static SettingsRecord rec;
  memset(&rec, 0, sizeof rec);
  SetDay(&rec, 0, "Mon", "Rain");
  SetDay(&rec, 1, "Tue", "Snow");
  rec.forecast.days[1].conditionClass = 42;
  rec.forecast.dayCount = 1;
  ClassifyDays(&rec.forecast);
  // The unary plus hands EXPECT_EQ a plain value instead of a reference to the record's field.
  EXPECT_EQ(+rec.forecast.days[0].conditionClass, 2);
  // Day 1 holds "Snow" but lies beyond dayCount, so it has to keep the 42 set above.
  EXPECT_EQ(+rec.forecast.days[1].conditionClass, 42);
  rec.forecast.dayCount = 0;
  rec.forecast.days[0].conditionClass = 42;
  ClassifyDays(&rec.forecast);
  EXPECT_EQ(+rec.forecast.days[0].conditionClass, 42);
}

// A third argument of 1 ignores case and 0 compares exact bytes. The result points into the text
// passed in: "RAIN" starts at offset 6 of "Heavy RAIN". An empty pattern matches at the start,
// even in an empty text.
TEST_F(CodePage, FindTextPointsIntoTheCallersText) {
  char text[] = "Heavy RAIN";
  EXPECT_EQ(FindText(text, "rain", 1), text + 6);
  EXPECT_STREQ(text, "Heavy RAIN") << "the caller's text is not upper-cased";
  EXPECT_EQ(FindText(text, "rain", 0), nullptr);
  EXPECT_EQ(FindText(text, "RAIN", 0), text + 6);
  EXPECT_EQ(FindText(text, "", 0), text);
  EXPECT_EQ(FindText(text, "", 1), text);
  char empty[] = "";
  EXPECT_EQ(FindText(empty, "", 1), empty);
  EXPECT_EQ(FindText(empty, "a", 1), nullptr);
  EXPECT_EQ(FindText(text, "Heavy RAIN!", 1), nullptr) << "pattern longer than the text";
  EXPECT_EQ(FindText(text, "Heavy RAIN", 1), text);
  char twice[] = "rain, then more Rain";
  EXPECT_EQ(FindText(twice, "RAIN", 1), twice);
  // The search has to start again after a partial match: "ab" fits at offset 0, fails on the third
  // letter, and the whole pattern is found at offset 3.
  char tail[] = "abcabd";
  EXPECT_EQ(FindText(tail, "abd", 0), tail + 3);
}

TEST_F(CodePage, FindTextAgreesWithStrstr) {
  // A fixed seed gives the same 20000 pairs on every run, so a failure can be repeated.
  unsigned seed = 1;
  // The low bits of this kind of generator repeat after short periods, so the upper 16 bits are
  // used.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 20000; ++round) {
    char text[32], pattern[8];
    // n is at most 30 and m at most 6, so text and pattern both have room for the terminator. Zero
    // is possible for either, which covers empty strings.
    int n = (int)(next() % 31), m = (int)(next() % 7);
    // Only four different bytes are used, so matches and near misses are frequent; \xe1 brings in
    // a byte above 127, which is negative where char is signed.
    for (int i = 0; i < n; ++i) text[i] = "abc\xe1"[next() % 4];
    for (int i = 0; i < m; ++i) pattern[i] = "abc\xe1"[next() % 4];
    text[n] = pattern[m] = '\0';
    ASSERT_EQ(FindText(text, pattern, 0), strstr(text, pattern)) << text << " / " << pattern;
  }
}

TEST_F(CodePage, UpperCaseByTheProcessCodePagesFullMap) {
  struct Case {
    ULONG cp;
    const char *in, *out;
  } cases[] = {
      {850, "abc xyz 09", "ABC XYZ 09"},
      {850, "\x82\x87\xa4", "\x90\x80\xa5"},             // é ç ñ -> É Ç Ñ
      {850, "\xe1", "\xe1"},                             // ß has no capital of its own
      {866, "\xa0\xaf\xe0\xef", "\x80\x8f\x90\x9f"},     // а п р я -> А П Р Я
      {866, "\xf1", "\xf0"},                             // ё -> Ё
      {866, "abc\x80", "ABC\x80"},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(pmtest::SetProcessCodePage(c.cp));
    // UpperCase works in place, so the literal is copied into a writable buffer first.
    char buf[32];
    strcpy(buf, c.in);
    UpperCase(buf);
    EXPECT_STREQ(buf, c.out) << "code page " << c.cp << " text " << c.in;
  }
}

TEST_F(CodePage, TranslatesInPlaceOverTheWholeField) {
  // A text that fills its field, 15 letters of a day name or 20 of a condition, keeps every
  // letter: the demo's "Light drizzling rain" under a Charset once lost its "n", and with it
  // its rain icon.
  const size_t nameLetters = sizeof(ForecastDay::dayName) - 1;
  const size_t conditionLetters = sizeof(ForecastDay::condition) - 1;
  struct Case {
    // charset is the code page the texts arrive in, running the one the process uses and the texts
    // are translated to.
    ULONG charset, running;
    const char *name, *nameOut;
    size_t nameLength;
    const char *condition, *conditionOut;
    size_t conditionLength;
    int32_t conditionClass;
  } cases[] = {
      {1251, 866, k1251Ponedelnik, k866Ponedelnik, 11, k1251DozhdSoSnegom, k866DozhdSoSnegom,
       15, CONDITION_RAIN},
      // Воскресенье-Пон, 15 letters; Переменная облачност(ь), cut to its field's 20 by the
      // parser.
      {1251, 866, "\xc2\xee\xf1\xea\xf0\xe5\xf1\xe5\xed\xfc\xe5-\xcf\xee\xed",
       "\x82\xae\xe1\xaa\xe0\xa5\xe1\xa5\xad\xec\xa5-\x8f\xae\xad", nameLetters,
       k1251Peremennaya, k866Peremennaya, conditionLetters, CONDITION_CLOUDY},
      {1251, 850, "Wednesday 3 Jan", "Wednesday 3 Jan", nameLetters, "Light drizzling rain",
       "Light drizzling rain", conditionLetters, CONDITION_RAIN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.nameOut) + " / " + c.conditionOut);
    ASSERT_TRUE(pmtest::SetProcessCodePage(c.running));
    static SettingsRecord rec;
    memset(&rec, 0, sizeof rec);
    rec.charsetCodepage = c.charset;
    SetDay(&rec, 0, c.name, c.condition);
    rec.forecast.dayCount = 1;
    EXPECT_EQ(TranslateDays(&rec.forecast, rec.charsetCodepage), 0u);
    const ForecastDay &day = rec.forecast.days[0];
    EXPECT_EQ(std::string(day.dayName), std::string(c.nameOut, c.nameLength));
    EXPECT_EQ(std::string(day.condition), std::string(c.conditionOut, c.conditionLength));
    // The last byte of each field has to stay NUL even when the text fills all the others, or
    // reading the field would run on into what follows.
    EXPECT_EQ(day.dayName[nameLetters], '\0');
    EXPECT_EQ(day.condition[conditionLetters], '\0');
    // In the last case "rain" stands at the very end of the 20 letters, so losing one letter would
    // change the class as well as the text.
    ClassifyDays(&rec.forecast);
    EXPECT_EQ(+day.conditionClass, c.conditionClass);
  }
}

TEST_F(CodePage, NoTranslationWithoutCodePageOrDays) {
  static SettingsRecord rec;
  memset(&rec, 0, sizeof rec);
  SetDay(&rec, 0, k1251Ponedelnik, k1251DozhdSoSnegom);
  rec.forecast.dayCount = 1;
  // The record was zeroed, so its code page is 0: the call succeeds and leaves the 1251 bytes as
  // they are.
  EXPECT_EQ(TranslateDays(&rec.forecast, rec.charsetCodepage), 0u);
  EXPECT_STREQ(rec.forecast.days[0].dayName, k1251Ponedelnik);
  // With no days the country information is not even asked for: the injected failure is
  // still pending afterwards.
  rec.charsetCodepage = 1251;
  rec.forecast.dayCount = 0;
  pmtest::FailNext("DosQueryCtryInfo", 396);
  EXPECT_EQ(TranslateDays(&rec.forecast, rec.charsetCodepage), 0u);
  EXPECT_STREQ(rec.forecast.days[0].dayName, k1251Ponedelnik);
  COUNTRYCODE cc = {0, 0};
  COUNTRYINFO ci;
  ULONG got;
  // Getting 396 here shows that TranslateDays did not use up the injected failure, and it also
  // clears it.
  EXPECT_EQ(DosQueryCtryInfo(sizeof ci, &cc, &ci, &got), 396u);
}

TEST_F(CodePage, FailedCountryQueryIsReturnedBeforeAnyTextIsTouched) {
  static SettingsRecord rec;
  memset(&rec, 0, sizeof rec);
  rec.charsetCodepage = 1251;
  SetDay(&rec, 0, k1251Ponedelnik, k1251DozhdSoSnegom);
  rec.forecast.dayCount = 1;
  pmtest::FailNext("DosQueryCtryInfo", 396);
  // The error code of the query is passed through unchanged, and the day still holds its original
  // bytes.
  EXPECT_EQ(TranslateDays(&rec.forecast, rec.charsetCodepage), 396u);
  EXPECT_STREQ(rec.forecast.days[0].dayName, k1251Ponedelnik);
  EXPECT_STREQ(rec.forecast.days[0].condition, k1251DozhdSoSnegom);
}

TEST_F(CodePage, RussianPageIn1251ParsedTranslatedAndClassified) {
  // A page of source 2 in code page 1251, as the program running under 866 handles it.
  ASSERT_TRUE(pmtest::SetProcessCodePage(866));
  std::string page = "<td bgcolor=\"#eeeeee\">&nbsp;</td>\n";
  page += std::string("<td><b>1</b><br>") + k1251Ponedelnik + "</td>\n";
  page += "<td><b>2</b><br>\xc2\xf2\xee\xf0\xed\xe8\xea</td>\n</tr>\n";                 // Вторник
  page += "<td align=center>+3</td>\n<td align=center>+1</td>\nx\n";
  page += "<td align=center>-2</td>\n<td align=center>-4</td>\nx\n";
  page += std::string("<img alt=\"") + k1251DozhdSoSnegom + "\">\n";
  page += "<img alt=\"\xdf\xf1\xed\xee\">\n";                                          // Ясно
  FILE *f = tmpfile();
  ASSERT_NE(f, nullptr);
  // The length is given explicitly and the bytes go out unconverted; the rewind then lets the
  // parser read from the start.
  fwrite(page.data(), 1, page.size(), f);
  rewind(f);
  static SettingsRecord rec;
  memset(&rec, 0, sizeof rec);
  rec.charsetCodepage = 1251;
  rec.forecast.dayCount = ParseSource2Page(f, rec.forecast.days).dayCount;
  fclose(f);
  // Has to hold before the days are examined: the page has two day cells, and the checks below
  // read both.
  ASSERT_EQ(+rec.forecast.dayCount, 2);
  EXPECT_EQ(TranslateDays(&rec.forecast, rec.charsetCodepage), 0u);
  // Classification comes after translation because the Russian keywords are in code page 866,
  // while the parser delivers the page's 1251 bytes.
  ClassifyDays(&rec.forecast);
  EXPECT_STREQ(rec.forecast.days[0].dayName, k866Ponedelnik);
  EXPECT_EQ(+rec.forecast.days[0].conditionClass, 2);
  EXPECT_EQ(+rec.forecast.days[1].conditionClass, 0);
  // Untranslated, the 1251 bytes hold none of the 866 keywords.
  rec.charsetCodepage = 0;
}

} // namespace
