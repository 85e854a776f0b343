// The program in the user's language: which catalog the environment chooses, what a catalog
// gives the string table, the menus and the dialogs, the day labels in each language, and
// every dialog text fitting its control in every language.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/dates.h"
#include "platform/nls/nls.h"
#include "platform/pm/catalog.h"
#include "platform/testseam.h"
#include "pmtest.h"
#include "pmtest_container.h"
#include "pmtest_nls.h"
#include "res/resids.h"
#include "res/resources.h"
#include "tests/tempdir.h"

namespace {

// The tests follow a translation from choice to display: environment values give an ordered list
// of languages, a catalog file is read into a map, and the catalog in use then supplies strings,
// menus, dialogs and date labels. Catalog and code page are state of the whole process, so
// SpeakLanguage sets them as a pair and the Languages fixture resets both after each test. Loaded
// texts are bytes of the process code page, which AsUtf8 converts for comparison with the UTF-8
// literals. WriteCatalog builds small catalogs for the cases of damage and of missing or unusable
// entries.
const char *const kLanguages[] = {"de", "fr", "es", "it", "pl", "cs", "ru", "uk"};

// Without TARSEL_BIN the folder is relative, so the tests then depend on the directory they are
// started in.
std::string LocaleDir() {
  const char *bin = getenv("TARSEL_BIN");
  return std::string(bin ? bin : "../bin") + "/locale";
}

// A text of the process code page as UTF-8, to compare with what a translator wrote.
std::string AsUtf8(const std::string &own) {
  std::string out;
  ULONG cp = nls::ProcessCodePage();
  // One byte is taken as one character, which holds for single-byte code pages only. In page 850
  // byte 0x9A is U+00DC, which the two-byte branch turns into 0xC3 0x9C.
  for (unsigned char c : own) {
    char32_t u = nls::ByteToUnicode(cp, c);
    // Zeroed for each character, so the append below stops after the one to three bytes written.
    char buf[8] = {};
    if (u < 0x80) buf[0] = (char)u;
    else if (u < 0x800) buf[0] = (char)(0xC0 | u >> 6), buf[1] = (char)(0x80 | (u & 0x3F));
    else
      buf[0] = (char)(0xE0 | u >> 12), buf[1] = (char)(0x80 | (u >> 6 & 0x3F)),
      buf[2] = (char)(0x80 | (u & 0x3F));
    out += buf;
  }
  return out;
}

// A string that is missing and one that is empty both come back as an empty string.
std::string Load(ULONG id) {
  char buf[1024];
  LONG n = WinLoadString(NULLHANDLE, NULLHANDLE, id, sizeof buf, buf);
  return n > 0 ? std::string(buf, (size_t)n) : std::string();
}

// Runs the process as under `language`: its catalog, and the code page its locale has.
void SpeakLanguage(const std::string &language) {
  // An empty language switches the catalog off, and the call is then expected to return false. A
  // failed assertion leaves only this helper, and the calling test goes on.
  ASSERT_EQ(cat::UseCatalogForTesting(LocaleDir(), language), !language.empty()) << language;
  ASSERT_TRUE(pmtest::SetProcessCodePage(language.empty() ? CP_RESOURCES
                                                          : nls::CodePageForLocale(language.c_str())));
}

class Languages : public ::testing::Test {
protected:
  static void SetUpTestSuite() { pmtest::Init(); }
  // Runs after a failed assertion too, so a test that stops halfway does not leave its language to
  // the next one.
  void TearDown() override {
    cat::UseCatalogForTesting(LocaleDir(), "");
    pmtest::SetProcessCodePage(0);
  }
};

// A compiled catalog written the way msgfmt lays one out, from (key, text) pairs sorted by key.
std::string WriteCatalog(const std::string &path, std::vector<std::pair<std::string, std::string>> m) {
  std::sort(m.begin(), m.end());
  // The layout is a header of 28 bytes, a table of keys and a table of texts with 8 bytes per
  // entry, then the strings. With one pair the tables start at 28 and 36 and the strings at 44.
  uint32_t n = (uint32_t)m.size(), ids = 28, strs = 28 + 8 * n, data = 28 + 16 * n;
  std::string head(28 + 16 * n, '\0'), body;
  auto put = [&](size_t at, uint32_t v) { memcpy(&head[at], &v, 4); };
  // The fields not set here, the revision and the size and offset of the hash table, stay zero,
  // which means revision 0 and no hash table.
  put(0, 0x950412de), put(8, n), put(12, ids), put(16, strs);
  for (uint32_t i = 0; i < n; ++i) {
    // Each entry is a length without the terminator and an offset from the start of the file. The
    // offset has to be taken before the string is appended to body.
    put(ids + 8 * i, (uint32_t)m[i].first.size()), put(ids + 8 * i + 4, data + (uint32_t)body.size());
    body += m[i].first + '\0';
  }
  for (uint32_t i = 0; i < n; ++i) {
    put(strs + 8 * i, (uint32_t)m[i].second.size()), put(strs + 8 * i + 4, data + (uint32_t)body.size());
    body += m[i].second + '\0';
  }
  // The stream is a temporary, so the file is flushed and closed at the end of this statement and
  // can be read as soon as the function returns.
  std::ofstream(path, std::ios::binary) << head << body;
  return path;
}

} // namespace

TEST(LanguageChoice, GettextsOrderOfTheEnvironment) {
  // A null pointer stands for an unset variable, and want is in order of preference. LANGUAGE
  // entries come before the locale, and a name with a territory is followed by the bare language:
  // pt_BR:es with de_DE gives pt_BR, pt, es, de_DE, de. A language already listed is not repeated,
  // so the sr from sr_RS does not appear again in the last case.
  struct Case {
    const char *language, *lcAll, *lcMessages, *lang;
    std::vector<std::string> want;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, {}},
      {nullptr, nullptr, nullptr, "de_DE.UTF-8", {"de_DE", "de"}},
      {nullptr, nullptr, nullptr, "C", {}},
      {nullptr, nullptr, nullptr, "C.UTF-8", {}},
      {nullptr, nullptr, nullptr, "POSIX", {}},
      {nullptr, nullptr, "ru_RU.UTF-8", "de_DE.UTF-8", {"ru_RU", "ru"}},
      {nullptr, "uk_UA.UTF-8", "ru_RU.UTF-8", "de_DE.UTF-8", {"uk_UA", "uk"}},
      {nullptr, "", "", "fr_FR", {"fr_FR", "fr"}}, // empty counts as unset
      {"pl:cs", nullptr, nullptr, "de_DE.UTF-8", {"pl", "cs", "de_DE", "de"}},
      {"pt_BR:es", nullptr, nullptr, "de_DE.UTF-8", {"pt_BR", "pt", "es", "de_DE", "de"}},
      // LANGUAGE is read only where the locale is not C, as gettext does.
      {"de", nullptr, nullptr, "C", {}},
      {"de", "C", nullptr, "ru_RU.UTF-8", {}},
      {"", nullptr, nullptr, "it_IT@euro", {"it_IT", "it"}},
      {"sr@latin", nullptr, nullptr, "sr_RS.UTF-8@latin", {"sr", "sr_RS"}},
  };
  for (const Case &c : cases) {
    // A dash marks an unset variable, which keeps it apart from one set to an empty string and
    // avoids building a std::string from null.
    SCOPED_TRACE(std::string("LANGUAGE=") + (c.language ? c.language : "-") + " LC_ALL=" +
                 (c.lcAll ? c.lcAll : "-") + " LC_MESSAGES=" + (c.lcMessages ? c.lcMessages : "-") +
                 " LANG=" + (c.lang ? c.lang : "-"));
    EXPECT_EQ(cat::CandidateLanguages(c.language, c.lcAll, c.lcMessages, c.lang), c.want);
  }
}

TEST(LanguageChoice, CatalogsBesideAPortableAndAnInstalledProgram) {
  std::vector<std::string> folders = cat::CatalogFolders("/opt/t/bin/tarsel");
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0], "/opt/t/bin/locale");
  // The path is put together as text, and the ".." in it is not resolved.
  EXPECT_EQ(folders[1], "/opt/t/bin/../share/locale");
}

TEST(LanguageChoice, UkrainianLettersHaveTheirCodePage) {
  const char ukrainian[] = "ґанок, їжак, єнот, ідея";
  std::string own;
  char32_t missing = 0;
  EXPECT_TRUE(nls::Utf8ToCodePage(1125, ukrainian, strlen(ukrainian), &own, &missing));
  EXPECT_FALSE(nls::Utf8ToCodePage(866, ukrainian, strlen(ukrainian), &own, &missing));
  // The first character that does not fit is the one reported; the "і" further on is not in page
  // 866 either.
  EXPECT_EQ(missing, U'ґ');
  EXPECT_EQ(nls::CodePageForLocale("uk_UA.UTF-8"), 1125u);
}

TEST(CatalogFile, DamagedFilesAreRefusedWhole) {
  testtmp::TempDir dir;
  std::unordered_map<std::string, std::string> m;
  std::string error;
  // The key is a context, byte 4 and the English text. Here it has 23 bytes, so the translation
  // starts at 44 + 24 = 68 and the file is 81 bytes long.
  std::string good = WriteCatalog(dir.path() + "/good.mo", {{"string 81\004Connecting...", "Verbinden..."}});
  ASSERT_TRUE(cat::ReadCatalog(good, &m, &error)) << error;
  EXPECT_EQ(m["string 81\004Connecting..."], "Verbinden...");
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Each case breaks a different bound. Cutting 3 of the 81 bytes leaves 78, while the text runs
  // from 68 to 80. Setting byte 8 to 0x7f claims 127 entries, whose tables alone would need 28 +
  // 16 * 127 = 2060 bytes.
  struct Case {
    const char *name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header cut", bytes.substr(0, 20)},
      {"last text cut", bytes.substr(0, bytes.size() - 3)},
      {"not a catalog", std::string(64, 'x')},
      {"count past the end", [&] { std::string b = bytes; b[8] = '\x7f'; return b; }()},
  };
  for (const Case &c : cases) {
    std::string path = dir.path() + "/bad.mo";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    // Emptied first, so that anything found afterwards was put there by the refused read.
    m.clear();
    EXPECT_FALSE(cat::ReadCatalog(path, &m, &error)) << c.name;
    EXPECT_TRUE(m.empty()) << c.name;
  }
  EXPECT_FALSE(cat::ReadCatalog(dir.path() + "/none.mo", &m, &error));
}

TEST_F(Languages, StringsMenusAndDialogsComeFromTheCatalog) {
  // Taken before any catalog is in use, for the comparison at the end of the test.
  std::string english = Load(IDS_CONNECTING);
  SpeakLanguage("de");
  EXPECT_EQ(AsUtf8(Load(IDS_CONNECTING)), "Verbindung wird hergestellt...");
  // The tilde that marks the mnemonic is part of the translation, so a language can place it on
  // another letter than English does.
  EXPECT_EQ(AsUtf8(Load(IDS_TAB_ABOUT)), "Ü~ber");
  // Not for translation: what is sent to servers and what the parsers look for.
  EXPECT_EQ(Load(IDS_REQUEST).substr(0, 8), "GET %s H");
  EXPECT_EQ(Load(IDS_S0_DAY), "<!--BEGIN DAY %hd-->");
  SpeakLanguage("ru");
  EXPECT_EQ(AsUtf8(Load(IDS_CONNECTING)), "Соединение...");
  SpeakLanguage("uk");
  EXPECT_EQ(nls::ProcessCodePage(), 1125u);
  EXPECT_EQ(AsUtf8(Load(IDS_TAB_SETTINGS)), "~Налаштування");
  EXPECT_EQ(AsUtf8(Load(IDS_FORECASTSTALE)), "Прогноз сервісу застарів");

  HWND menu = WinLoadMenu(HWND_DESKTOP, NULLHANDLE, IDM_POPUP);
  ASSERT_NE(menu, NULLHANDLE);
  // Stays empty if no item has the id, which then fails the comparison below.
  std::string refresh;
  for (const pmtest::MenuItemInfo &item : pmtest::MenuItems(menu))
    if (item.id == IDM_REFRESH) refresh = item.text;
  EXPECT_EQ(AsUtf8(refresh), "~Оновити");
  WinDestroyWindow(menu);
  char text[64] = {};

  HWND page = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, IDD_OPTIONSPAGE, nullptr);
  ASSERT_NE(page, NULLHANDLE);
  WinQueryDlgItemText(page, IDC_SHOWICON, sizeof text, text);
  EXPECT_EQ(AsUtf8(text), "Показувати ~значок погоди");
  WinDestroyWindow(page);

  // Going back must give the very text loaded at the start, so no translation may linger.
  SpeakLanguage("");
  EXPECT_EQ(Load(IDS_CONNECTING), english) << "English is as it was";
}

TEST_F(Languages, AMessageTheCatalogLacksOrCannotShowStaysEnglish) {
  testtmp::TempDir dir;
  std::string folder = dir.path() + "/xx/LC_MESSAGES";
  ASSERT_EQ(system(("mkdir -p " + folder).c_str()), 0);
  // The entries lead to different results: 81 matches and is used, 82 has another English text
  // than the table and is passed over, and 83 cannot be written in page 850. IDS_FINDINGPLACE has
  // no entry at all.
  WriteCatalog(folder + "/tarsel.mo",
               {{"string 81\004Connecting...", "Verbinden..."},
                // A translation of an English text that is no longer the table's.
                {"string 82\004Loading the page...", "Seite laden..."},
                {"string 83\004Parsing...", "Разбор..."}});
  // Catalog and page are set by hand because SpeakLanguage looks in LocaleDir and takes the page
  // from the language.
  ASSERT_TRUE(cat::UseCatalogForTesting(dir.path(), "xx"));
  ASSERT_TRUE(pmtest::SetProcessCodePage(850));
  EXPECT_EQ(Load(IDS_CONNECTING), "Verbinden...");
  EXPECT_EQ(Load(IDS_LOADING), "Loading...");
  EXPECT_EQ(Load(IDS_PARSING), "Parsing...") << "code page 850 has no Cyrillic";
  EXPECT_EQ(Load(IDS_FINDINGPLACE), "Finding the place...");
  char language[8];
  ASSERT_EQ(DosQueryMessageLanguage(sizeof language, language), NO_ERROR);
  EXPECT_STREQ(language, "xx");
  cat::UseCatalogForTesting(dir.path(), "");
  ASSERT_EQ(DosQueryMessageLanguage(sizeof language, language), NO_ERROR);
  EXPECT_STREQ(language, "en");
  // "en" needs three bytes with its terminator, so a buffer of two is refused.
  EXPECT_EQ(DosQueryMessageLanguage(2, language), ERROR_BUFFER_OVERFLOW);
}

TEST_F(Languages, DayLabelsInEachLanguage) {
  // The date is a decimal number of year, month and day: 20270104 is 4 January 2027. The rows
  // cover differences in order, in dots and commas, and in month names with letters outside ASCII.
  struct Case {
    const char *language;
    uint32_t date;
    const char *want;
  } cases[] = {
      {"", 20270104, "Mon, Jan 4"},        {"", 20241231, "Tue, Dec 31"},
      {"", 20240229, "Thu, Feb 29"},       {"de", 20270104, "Mo., 4. Jan."},
      {"de", 20270307, "So., 7. März"},    {"fr", 20270104, "lun. 4 janv."},
      {"fr", 20270815, "dim. 15 août"},    {"es", 20270104, "lun., 4 ene."},
      {"es", 20270911, "sáb., 11 sept."},  {"it", 20270104, "lun 4 gen"},
      {"pl", 20271010, "niedz., 10 paź"},  {"cs", 20270104, "po 4. led"},
      {"cs", 20271006, "st 6. říj"},       {"ru", 20270104, "пн, 4 янв."},
      {"ru", 20270501, "сб, 1 мая"},       {"uk", 20270104, "пн, 4 січ."},
      {"uk", 20271124, "ср, 24 лист."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.date));
    SpeakLanguage(c.language);
    char label[64];
    ASSERT_EQ(FormatDayLabel(c.date, label, sizeof label), 1);
    EXPECT_EQ(AsUtf8(label), c.want);
  }
  char label[64];
  // 30 February does not exist. The label was not initialised, so the empty string checked next
  // must come from the failed call itself.
  EXPECT_EQ(FormatDayLabel(20270230, label, sizeof label), 0);
  EXPECT_STREQ(label, "");
}

// The age line's time ("Forecast of ...") by the same names and the language's own order.
TEST_F(Languages, TheAgeLineInEachLanguage) {
  setenv("TZ", "UTC", 1);
  // Makes the C library take up the new TZ, so the expected hour does not depend on the machine's
  // zone.
  tzset();
  // 1 January 2027 begins at 1798761600; three days add 259200 and 14:32 adds 52320.
  const int64_t when = 1799073120; // 2027-01-04 14:32 UTC
  struct Case {
    const char *language, *want;
  } cases[] = {
      {"", "Mon, Jan 4, 14:32"},       {"de", "Mo., 4. Jan., 14:32"},
      {"fr", "lun. 4 janv., 14:32"},   {"pl", "pon., 4 sty, 14:32"},
      {"ru", "пн, 4 янв., 14:32"},     {"uk", "пн, 4 січ., 14:32"},
  };
  for (const Case &c : cases) {
    SpeakLanguage(c.language);
    char text[64];
    ASSERT_EQ(FormatLocalTime(when, text, sizeof text), 1) << c.language;
    EXPECT_EQ(AsUtf8(text), c.want) << c.language;
  }
}

// Every text of every dialog in every language, measured with the font it is drawn in,
// fits its control: a label its width (a wrapping one its height), a button, check box or
// radio button its width with the box or circle beside the text. Run once at the default
// scale and once at 2x (QT_SCALE_FACTOR=2).
TEST_F(Languages, EveryDialogTextFitsItsControlInEveryLanguage) {
  // The empty name is English, which is measured along with the translations.
  std::vector<std::string> languages = {""};
  for (const char *l : kLanguages) languages.push_back(l);
  for (const std::string &language : languages) {
    SpeakLanguage(language);
    for (ULONG d = 0; d < appDialogCount; ++d) {
      ULONG id = appDialogs[d]->id;
      // Created anew for each language with the default procedure, so the texts measured are those
      // that loading gives.
      HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, id, nullptr);
      ASSERT_NE(dlg, NULLHANDLE) << id;
      for (HWND child : pmtest::Children(dlg)) {
        QWidget *w = pmtest::Widget(child);
        // Children without a Qt widget have nothing to measure.
        if (!w) continue;
        std::string what = (language.empty() ? "en" : language) + ": dialog " + std::to_string(id) +
                           " control " + std::to_string(pmtest::IdOf(child)) + " \"" +
                           AsUtf8(pmtest::Text(child)) + "\"";
        if (auto *label = qobject_cast<QLabel *>(w)) {
          if (label->text().isEmpty()) continue;
          if (label->wordWrap())
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << what;
          else
            EXPECT_LE(label->sizeHint().width(), label->width()) << what;
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
          // The size hint includes the check box or radio circle and the style's margins as well
          // as the text.
          EXPECT_LE(button->sizeHint().width(), button->width()) << what;
        }
      }
      WinDestroyWindow(dlg);
    }
  }
}
