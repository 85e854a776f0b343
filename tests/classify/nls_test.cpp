// Country information, code page lists and translation, and the CODEPAGE setting.
#include <algorithm>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "nls/nls.h"
#include "os2.h"
#include "pmtest.h"
#include "pmtest_nls.h"

namespace {

TEST(CodePageList, CountsThenFillsInAscendingOrder) {
  // A count of 0 with a null block asks for the number of code pages alone; that answer sizes the
  // vector below.
  ULONG n = WinQueryCpList(0, 0, nullptr);
  ASSERT_GE(n, 10u);
  // The two spare elements keep their 0xDEAD marker unless the fill runs past n, which the check
  // of list[n] would show.
  std::vector<ULONG> list(n + 2, 0xDEAD);
  EXPECT_EQ(WinQueryCpList(0, n, list.data()), n);
  // Strictly less, so a code page listed twice would fail as well as one out of order.
  for (ULONG i = 1; i < n; ++i) EXPECT_LT(list[i - 1], list[i]);
  EXPECT_EQ(list[n], 0xDEADu) << "written past the count";
  for (ULONG cp : {437u, 850u, 852u, 866u, 878u, 915u, 1250u, 1251u, 1252u})
    EXPECT_NE(std::find(list.begin(), list.begin() + n, cp), list.begin() + n) << cp;
  // A short block is filled only as far as it goes; the answer is still the whole count.
  std::vector<ULONG> two(3, 0xDEAD);
  EXPECT_EQ(WinQueryCpList(0, 2, two.data()), n);
  EXPECT_EQ(two[0], list[0]);
  EXPECT_EQ(two[1], list[1]);
  EXPECT_EQ(two[2], 0xDEADu);
}

TEST(Translate, ByteTablesBetweenCodePages) {
  // cch is the room in the output block with the NUL counted in: 3 leaves two translated bytes, 1
  // leaves an empty string, and 0 has no room for the NUL, so the call fails. A code page that is
  // not known on either side fails too.
  struct Case {
    ULONG from, to;
    const char *in;
    ULONG cch;
    BOOL ok;
    std::string out;
  } cases[] = {
      {1251, 866, "\xc4\xee\xe6\xe4\xfc", 21, TRUE, "\x84\xae\xa6\xa4\xec"}, // Дождь
      {866, 1251, "\x84\xae\xa6\xa4\xec", 21, TRUE, "\xc4\xee\xe6\xe4\xfc"},
      {878, 866, "\xe4\xcf\xd6\xc4\xd8", 21, TRUE, "\x84\xae\xa6\xa4\xec"},  // KOI8-R
      {915, 866, "\xb4\xde\xd6\xd4\xec", 21, TRUE, "\x84\xae\xa6\xa4\xec"},  // ISO 8859-5
      {1252, 850, "Caf\xe9 \xb0", 21, TRUE, "Caf\x82 \xf8"},                 // é and °
      {1251, 850, "\xc4\x41", 21, TRUE, "?A"},       // no Д in 850: substitution character
      {1251, 866, "\x88", 21, TRUE, "?"},            // € has no place in 866
      {1251, 866, "\xc4\xee\xe6\xe4\xfc", 3, TRUE, "\x84\xae"}, // cut: 2 and the NUL
      {1251, 866, "abc", 1, TRUE, ""},
      {9999, 866, "abc", 21, FALSE, "untouched"},
      {1251, 9999, "abc", 21, FALSE, "untouched"},
      {1251, 866, "abc", 0, FALSE, "untouched"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " " + c.in);
    char out[32];
    // The marker goes in before the call, so a refused call, which must leave the block as it was,
    // can be told from a successful one that wrote an empty string.
    strcpy(out, "untouched");
    EXPECT_EQ(WinCpTranslateString(0, c.from, c.in, c.to, c.cch, out), c.ok);
    EXPECT_EQ(std::string(out), c.out);
  }
}

TEST(Translate, InPlaceAndEveryByteRoundTripsBetween866And1251Cyrillic) {
  char text[] = "\xc0\xc1\xc2\xe0\xe1\xe2\xa8\xb8"; // А Б В а б в Ё ё in 1251
  // sizeof text is 9, eight letters and the NUL, so the result fits the array exactly. Source and
  // target are the same block, which works here because one byte becomes one byte.
  ASSERT_TRUE(WinCpTranslateString(0, 1251, text, 866, sizeof text, text));
  EXPECT_STREQ(text, "\x80\x81\x82\xa0\xa1\xa2\xf0\xf1");
  for (int b = 0x80; b < 0x100; ++b) {
    // Both targets have room for one byte and the NUL, which is why the calls below pass 2.
    char one[2] = {(char)b, 0}, there[2], back[2];
    // A byte goes from 866 to 1251 and back. If 1251 lacks its character, the first step gives the
    // substitution character, from which the byte cannot be recovered, so such bytes are skipped
    // rather than compared.
    WinCpTranslateString(0, 866, one, 1251, 2, there);
    if ((unsigned char)there[0] == nls::kSubstitute) continue; // box drawing and the like
    WinCpTranslateString(0, 1251, there, 866, 2, back);
    EXPECT_EQ((unsigned char)back[0], b);
  }
}

// UTF-8 both ways: what a typed name becomes on the wire, and what a server's text becomes in
// the log.
TEST(Translate, ToAndFromUtf8) {
  // There is no field for the expected return value: a case whose out is "untouched" expects the
  // call to fail, and the others expect success. The cch cases show that a character is not split:
  // ü takes two bytes, so with "a" and the NUL it needs 4, and with 3 the text ends after "a".
  struct Case {
    ULONG from, to;
    const char *in;
    ULONG cch;
    std::string out;
  } cases[] = {
      {850, CP_UTF8, "S\xc6o Paulo", 32, "S\xc3\xa3o Paulo"},                   // ã in 850
      {850, CP_UTF8, "Z\x81rich \xf8", 32, "Z\xc3\xbcrich \xc2\xb0"},           // ü and °
      {866, CP_UTF8, "\x8c\xae\xe1\xaa\xa2\xa0", 32,
       "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0"},                     // Москва
      {866, CP_UTF8, "S\xc6o", 32, "S\xe2\x95\x9eo"},      // the same byte is ╞ in 866
      {CP_UTF8, 850, "-90 to 90\xc2\xb0.", 32, "-90 to 90\xf8."},
      {CP_UTF8, 866, "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0", 32,
       "\x8c\xae\xe1\xaa\xa2\xa0"},
      {CP_UTF8, 850, "\xd0\x9c\xd0\xbe", 32, "??"},        // one ? per missing letter
      {CP_UTF8, 850, "a\xe2\x80\x99" "b", 32, "a?b"},      // a curly quote 850 lacks
      {CP_UTF8, 850, "a\xff\xc3(b", 32, "a??" "(b"},         // malformed bytes, each alone
      {CP_UTF8, 850, "\xc0\xaf\xed\xa0\x80", 32, "???"},   // over-long form, surrogate
      {CP_UTF8, 850, "\xf0\x9f\x98\x80!", 32, "?!"},       // outside the plane: one character
      {850, CP_UTF8, "a\x81" "b", 3, "a"},                 // ü needs 2 bytes: cut before it
      {850, CP_UTF8, "a\x81" "b", 4, "a\xc3\xbc"},
      {CP_UTF8, CP_UTF8, "\xc3\xbc\xc3", 32, "\xc3\xbc\xef\xbf\xbd"},
      {CP_UTF8, 9999, "abc", 32, "untouched"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " " + c.in);
    char out[32];
    strcpy(out, "untouched");
    EXPECT_EQ(WinCpTranslateString(0, c.from, c.in, c.to, c.cch, out), c.out != "untouched");
    EXPECT_EQ(std::string(out), c.out);
  }
  // In place, where the UTF-8 form is longer than the text it comes from.
  char text[16] = "\x81\x81\x81";
  // Three bytes grow to six and the NUL, within the 16 of the array. The first ü already takes two
  // bytes, so output written straight over the source would destroy the second \x81 before it was
  // read.
  ASSERT_TRUE(WinCpTranslateString(0, 850, text, CP_UTF8, sizeof text, text));
  EXPECT_STREQ(text, "\xc3\xbc\xc3\xbc\xc3\xbc");
}

TEST(Nls, BytesAndUnicode) {
  EXPECT_EQ(nls::ByteToUnicode(850, 0xF8), U'\u00b0');
  EXPECT_EQ(nls::UnicodeToByte(850, U'\u00b0'), 0xF8);
  EXPECT_EQ(nls::ByteToUnicode(866, 0xF8), U'\u00b0');
  EXPECT_EQ(nls::ByteToUnicode(866, 0x86), U'\u0416');
  EXPECT_EQ(nls::UnicodeToByte(866, U'\u0416'), 0x86);
  EXPECT_EQ(nls::UnicodeToByte(850, U'\u0416'), -1);
  EXPECT_EQ(nls::UnicodeToByte(850, U'A'), 'A');
  // U+FFFD is the answer both for a byte the code page leaves undefined and for a code page that
  // is not known. The other direction answers -1, which no byte value from 0 to 255 can be
  // mistaken for.
  EXPECT_EQ(nls::ByteToUnicode(1251, 0x98), U'\ufffd'); // a hole in 1251
  EXPECT_EQ(nls::ByteToUnicode(4242, 'A'), U'\ufffd');
  EXPECT_EQ(nls::UnicodeToByte(4242, U'A'), -1);
  // Code page 850 defines all 256 bytes. Since each character must lead back to the byte it came
  // from, this also proves that no two bytes share a character.
  for (int b = 0; b < 256; ++b) {
    char32_t u = nls::ByteToUnicode(850, (unsigned char)b);
    ASSERT_NE(u, U'\ufffd') << b;
    EXPECT_EQ(nls::UnicodeToByte(850, u), b);
  }
}

TEST(Nls, CountryInformation) {
  ASSERT_TRUE(pmtest::SetProcessCodePage(866));
  // Country 0 and code page 0 ask for the current settings, so the answer must name the 866 set on
  // the line before.
  COUNTRYCODE cc = {0, 0};
  COUNTRYINFO ci;
  // The fill makes a field that the call did not write differ from the expected value, where zeros
  // might pass for an answer.
  memset(&ci, 0xAB, sizeof ci);
  ULONG got = 0;
  EXPECT_EQ(DosQueryCtryInfo(sizeof ci, &cc, &ci, &got), (APIRET)NO_ERROR);
  EXPECT_EQ(got, 44u);
  EXPECT_EQ(ci.codepage, 866u);
  // A short record is filled as far as it goes.
  unsigned char small[8];
  // Eight bytes hold the first two 4-byte fields of the record. The code page is the second, at
  // offset 4, so it must be complete even though the call reports truncation.
  memset(small, 0, sizeof small);
  EXPECT_EQ(DosQueryCtryInfo(sizeof small, &cc, (PCOUNTRYINFO)small, &got),
            (APIRET)ERROR_NLS_TABLE_TRUNCATED);
  EXPECT_EQ(got, 8u);
  ULONG cp;
  // Copied out with memcpy because a byte array need not be aligned for a ULONG.
  memcpy(&cp, small + 4, 4);
  EXPECT_EQ(cp, 866u);
  EXPECT_NE(DosQueryCtryInfo(sizeof ci, &cc, &ci, nullptr), (APIRET)NO_ERROR);
  // An injected failure returns its code once.
  pmtest::FailNext("DosQueryCtryInfo", 1234);
  EXPECT_EQ(DosQueryCtryInfo(sizeof ci, &cc, &ci, &got), 1234u);
  EXPECT_EQ(DosQueryCtryInfo(sizeof ci, &cc, &ci, &got), (APIRET)NO_ERROR);
  // A code page that is refused leaves the one in force alone: 866 stays.
  EXPECT_FALSE(pmtest::SetProcessCodePage(4242));
  EXPECT_EQ(nls::ProcessCodePage(), 866u);
  // The code page belongs to the whole process, so it is put back for the tests that follow.
  pmtest::SetProcessCodePage(0);
}

TEST(Nls, MapCaseOfAnotherCodePageAndOfAnUnknownOne) {
  char text[] = "\xa0z";
  // The code page in the second field picks the case table, whatever the process runs under. In
  // 866 the small а is 0xA0 and the capital 0x80. The length 2 leaves out the NUL.
  COUNTRYCODE cc866 = {0, 866};
  EXPECT_EQ(DosMapCase(2, &cc866, text), (APIRET)NO_ERROR);
  EXPECT_STREQ(text, "\x80Z");
  COUNTRYCODE unknown = {0, 4242};
  EXPECT_NE(DosMapCase(2, &unknown, text), (APIRET)NO_ERROR);
  EXPECT_STREQ(text, "\x80Z");
}

TEST(Nls, CodePageFollowsTheLocaleUnlessCodePageIsSet) {
  struct Case {
    const char *codepage, *lcAll, *lcCtype, *lang;
    ULONG cp;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, 850},
      {nullptr, nullptr, nullptr, "C", 850},
      {nullptr, nullptr, nullptr, "POSIX", 850},
      {nullptr, nullptr, nullptr, "C.UTF-8", 850},
      {nullptr, nullptr, nullptr, "en_US.UTF-8", 850},
      {nullptr, nullptr, nullptr, "de_DE.UTF-8", 850},
      {nullptr, nullptr, nullptr, "ru_RU.UTF-8", 866},
      {nullptr, nullptr, nullptr, "ru", 866},
      {nullptr, nullptr, nullptr, "uk_UA.UTF-8", 1125}, // 866 lacks і, ї, є and ґ
      {nullptr, nullptr, nullptr, "be_BY@latin", 866},
      {nullptr, nullptr, nullptr, "bg_BG.CP1251", 866},
      {nullptr, nullptr, nullptr, "cs_CZ.UTF-8", 852},
      {nullptr, nullptr, nullptr, "pl_PL", 852},
      {nullptr, nullptr, nullptr, "hu_HU.UTF-8", 852},
      {nullptr, nullptr, nullptr, "sk_SK.UTF-8", 852},
      {nullptr, nullptr, nullptr, "sl_SI.UTF-8", 852},
      {nullptr, nullptr, nullptr, "hr_HR.UTF-8", 852},
      {nullptr, nullptr, nullptr, "ro_RO.UTF-8", 852},
      {nullptr, nullptr, nullptr, "tr_TR.UTF-8", 857},
      {nullptr, nullptr, nullptr, "el_GR.UTF-8", 869},
      {nullptr, nullptr, nullptr, "RU_ru.utf8", 866},  // letter case does not matter
      {nullptr, nullptr, nullptr, "rus_XX", 850},      // a longer language is another one
      {nullptr, nullptr, nullptr, "", 850},
      // LC_ALL over LC_CTYPE over LANG; an empty one counts as unset.
      {nullptr, "pl_PL.UTF-8", "ru_RU.UTF-8", "de_DE.UTF-8", 852},
      {nullptr, nullptr, "ru_RU.UTF-8", "de_DE.UTF-8", 866},
      {nullptr, "", "", "ru_RU.UTF-8", 866},
      {nullptr, "C", nullptr, "ru_RU.UTF-8", 850},
      // CODEPAGE rules when it names a code page the host can translate.
      {"850", nullptr, nullptr, "ru_RU.UTF-8", 850},
      {"866", nullptr, nullptr, "de_DE.UTF-8", 866},
      {"1251,866", "pl_PL", nullptr, nullptr, 1251},
      {"4242", nullptr, nullptr, "ru_RU.UTF-8", 866},
      {"86x", nullptr, nullptr, "tr_TR.UTF-8", 857},
      {"", nullptr, nullptr, "ru_RU.UTF-8", 866},
  };
  for (const Case &c : cases) {
    auto show = [](const char *v) { return v ? "'" + std::string(v) + "'" : std::string("unset"); };
    EXPECT_EQ(nls::CodePageForEnvironment(c.codepage, c.lcAll, c.lcCtype, c.lang), c.cp)
        << "CODEPAGE " << show(c.codepage) << " LC_ALL " << show(c.lcAll) << " LC_CTYPE "
        << show(c.lcCtype) << " LANG " << show(c.lang);
  }
}

TEST(Nls, Utf8ToCodePage) {
  // Unlike the translation with substitution, this one refuses the whole text when one character
  // has no place in the code page, and reports that character in missing. Malformed UTF-8 is
  // reported as U+FFFD, and a success leaves missing at 0.
  struct Case {
    ULONG cp;
    std::string in;
    bool ok;
    std::string out;
    char32_t missing;
  } cases[] = {
      {866, "http://wttr.in/\u041c\u043e\u0441\u043a\u0432\u0430", true,
       "http://wttr.in/\x8c\xae\xe1\xaa\xa2\xa0", 0},                  // Москва
      {850, "Z\u00fcrich \u00b0", true, "Z\x81rich \xf8", 0},            // ü and °
      {866, "\u00b0", true, "\xf8", 0},
      {850, "Mo\u0441kva", false, "", U'\u0441'},                         // Cyrillic с
      {866, "Z\u00fcrich", false, "", U'\u00fc'},
      {850, "\u20ac", false, "", U'\u20ac'},                               // €
      {850, "a\xff", false, "", U'\ufffd'},                                // not UTF-8
      {850, "\xc3", false, "", U'\ufffd'},                                  // cut short
      {850, "\xc0\xaf", false, "", U'\ufffd'},                             // overlong '/'
      {850, "\xed\xa0\x80", false, "", U'\ufffd'},                         // a surrogate
      {850, "", true, "", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.cp) + " " + c.in);
    std::string out;
    char32_t missing = 0;
    EXPECT_EQ(nls::Utf8ToCodePage(c.cp, c.in.data(), c.in.size(), &out, &missing), c.ok);
    // After a refusal the content of out is left open, so it is compared for successful cases
    // alone.
    if (c.ok) {
      EXPECT_EQ(out, c.out);
    }
    EXPECT_EQ(missing, c.missing);
  }
}

// The environment is read once per process, so it is seen through tarsel-parse: a page whose
// condition is ДОЖДЬ in 866 capitals is rain only when the process runs under 866.
int ClassUnder(const std::string &environment) {
  // Only the alt text depends on the code page: its five bytes spell ДОЖДЬ in 866 and something
  // else in 850. The rest of the page is plain ASCII.
  std::string page = "<td bgcolor=\"#eeeeee\">&nbsp;</td>\n<td><b>1</b><br>Mon</td>\nx\n"
                     "<td align=center>1</td>\nx\n<td align=center>0</td>\nx\n"
                     "<img alt=\"\x84\x8e\x86\x84\x9c\">\n";
  char path[] = "/tmp/tarsel-codepage-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return -1;
  if (write(fd, page.data(), page.size()) != (ssize_t)page.size()) return -1;
  close(fd);
  const char *bin = getenv("TARSEL_BIN");
  // env first removes the four variables, so the locale of whoever runs the tests cannot leak in,
  // and then sets those of the case. The assignments must stand before the program's path.
  std::string cmd = "env -u CODEPAGE -u LC_ALL -u LC_CTYPE -u LANG " + environment + " '" +
                    (bin ? bin : TARSEL_BIN_DIR) + "/tarsel-parse' 2 " + path;
  FILE *p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[512];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (p) pclose(p);
  unlink(path);
  // "0\tMon\t<condition>\t<class>\t..."
  size_t line = out.find("\n0\t");
  // The match is three characters long, so line + 3 is the start of the day name. The first tab
  // from there ends the name, the next one ends the condition, and atoi reads the class up to the
  // tab behind it. Failures give -1, which no case expects.
  if (line == std::string::npos) return -1;
  size_t c1 = out.find('\t', line + 3), c2 = out.find('\t', c1 + 1);
  return atoi(out.substr(c2 + 1).c_str());
}

TEST(Nls, TheProcessReadsCodePageAndTheLocale) {
  // Class 2 shows that the alt text was read as rain, so the process ran under 866; class 6 shows
  // that it was not recognised. A CODEPAGE that names no usable code page must give the same
  // result as none at all.
  struct Case {
    const char *environment;
    int cls;
  } cases[] = {{"", 6},
               {"CODEPAGE=866", 2},
               {"CODEPAGE=866,850", 2},
               {"CODEPAGE=850", 6},
               {"CODEPAGE=4242", 6},
               {"CODEPAGE=86x", 6},
               {"CODEPAGE=", 6},
               {"LANG=ru_RU.UTF-8", 2},
               {"LANG=de_DE.UTF-8", 6},
               {"LC_ALL=de_DE.UTF-8 LANG=ru_RU.UTF-8", 6},
               {"LC_CTYPE=uk_UA.UTF-8 LANG=de_DE.UTF-8", 2},
               {"CODEPAGE=850 LANG=ru_RU.UTF-8", 6}};
  for (const Case &c : cases) EXPECT_EQ(ClassUnder(c.environment), c.cls) << c.environment;
}

} // namespace
