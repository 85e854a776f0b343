// The command line's answers in the user's language, as a terminal reads them: in the
// terminal's character set (UTF-8, or KOI8-R for an older Russian terminal), not the code page
// the windows use, with the refused argument's own bytes kept; and in English exactly as they
// always were.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "app/cmdline.h"
#include "platform/nls/nls.h"
#include "platform/pm/catalog.h"
#include "platform/testseam.h"
#include "pmtest.h"
#include "pmtest_nls.h"

namespace {

std::string LocaleDir() {
  const char *bin = getenv("TARSEL_BIN");
  return std::string(bin ? bin : "../bin") + "/locale";
}

struct Answer {
  int code;
  std::string out, err;
};

Answer Ask(std::vector<const char *> args) {
  args.insert(args.begin(), "tarsel");
  CommandLine cmd = ReadCommandLine((int)args.size(), const_cast<char **>(args.data()));
  char *out = nullptr, *err = nullptr;
  size_t outSize = 0, errSize = 0;
  FILE *o = open_memstream(&out, &outSize), *e = open_memstream(&err, &errSize);
  Answer a = {WriteCommandLineAnswer(&cmd, o, e), "", ""};
  fclose(o);
  fclose(e);
  a.out.assign(out, outSize);
  a.err.assign(err, errSize);
  free(out);
  free(err);
  return a;
}

// Where the text is not UTF-8, the first byte that breaks it; npos when it all is.
size_t NotUtf8At(const std::string &text) {
  const unsigned char *s = (const unsigned char *)text.data();
  for (size_t pos = 0; pos < text.size();) {
    size_t at = pos;
    if (nls::NextUtf8(s, text.size(), &pos) == 0xFFFD) return at;
  }
  return std::string::npos;
}

class CommandLineTexts : public ::testing::Test {
protected:
  static void SetUpTestSuite() { pmtest::Init(); }
  // The process as under `language` (its catalog and its locale's code page), with a
  // terminal of character set `set`.
  void Speak(const std::string &language, const char *set) {
    ASSERT_EQ(cat::UseCatalogForTesting(LocaleDir(), language), !language.empty()) << language;
    ASSERT_TRUE(pmtest::SetProcessCodePage(
        language.empty() ? CP_RESOURCES : nls::CodePageForLocale(language.c_str())));
    nls::OverrideTerminalCharset(set);
  }
  void TearDown() override {
    cat::UseCatalogForTesting(LocaleDir(), "");
    pmtest::SetProcessCodePage(0);
    nls::OverrideTerminalCharset(nullptr);
  }
};

const char kEnglishUsage[] =
    "Usage: tarsel [OPTION]\n"
    "Show a weather forecast of up to ten days in a small desktop window.\n"
    "\n"
    "Pick a source from the window's popup menu (right mouse button) to fetch its\n"
    "forecast; Settings there sets the three sources, the proxy and the units.\n"
    "\n"
    "The settings and the last forecast are kept in tarsel.ini: beside the program\n"
    "when its modules lie beside it (a portable folder), otherwise in\n"
    "$XDG_CONFIG_HOME/tarsel/, which is ~/.config/tarsel/ by default.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "The manual page tarsel(1) tells more.\n";

} // namespace

// English, under a UTF-8 terminal and under the C locale's ASCII one: the texts as they were.
TEST_F(CommandLineTexts, EnglishIsAsItWas) {
  for (const char *set : {"UTF-8", "ANSI_X3.4-1968"}) {
    SCOPED_TRACE(set);
    Speak("", set);
    Answer help = Ask({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out, kEnglishUsage);
    EXPECT_EQ(help.err, "");
    Answer version = Ask({"-V"});
    EXPECT_EQ(version.out, "tarsel 1.0\n");
    Answer unknown = Ask({"-v"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "tarsel: unknown option '-v' (try tarsel --help)\n");
    EXPECT_EQ(Ask({"two\nlines"}).err,
              "tarsel: takes no file or other argument, not 'two\\x0alines' (try tarsel --help)\n");
  }
}

// Each language's answers on a UTF-8 terminal: UTF-8 through and through, in that language,
// with the options as they are typed; a refused argument's own UTF-8 bytes stay as they came.
TEST_F(CommandLineTexts, EachLanguageSpeaksUtf8ToAUtf8Terminal) {
  struct Case {
    const char *language;
    const char *usage;   // the usage text's first line
    const char *options; // the heading of the options
    const char *unknown; // the refusal of "-v"
    const char *notFile; // the refusal of "прогноз.txt"
  } cases[] = {
      {"de", "Aufruf: tarsel [OPTION]", "Optionen:",
       "tarsel: unbekannte Option »-v« (versuchen Sie tarsel --help)\n",
       "nicht »прогноз.txt«"},
      {"fr", "Utilisation : tarsel [OPTION]", "Options :",
       "tarsel: option inconnue « -v » (essayez tarsel --help)\n", "pas « прогноз.txt »"},
      {"pl", "Składnia: tarsel [OPCJA]", "Opcje:",
       "tarsel: nieznana opcja «-v» (spróbuj tarsel --help)\n", "także «прогноз.txt»"},
      {"cs", "Použití: tarsel [PŘEPÍNAČ]", "Přepínače:",
       "tarsel: neznámý přepínač »-v« (zkuste tarsel --help)\n", "ani »прогноз.txt«"},
      {"ru", "Использование: tarsel [ПАРАМЕТР]", "Параметры:",
       "tarsel: неизвестный параметр \"-v\" (попробуйте tarsel --help)\n",
       "в том числе \"прогноз.txt\""},
      {"uk", "Використання: tarsel [ПАРАМЕТР]", "Параметри:",
       "tarsel: невідомий параметр \"-v\" (спробуйте tarsel --help)\n",
       "зокрема \"прогноз.txt\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.language);
    Speak(c.language, "UTF-8");
    Answer help = Ask({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(NotUtf8At(help.out), std::string::npos) << help.out;
    EXPECT_EQ(help.out.substr(0, help.out.find('\n')), c.usage);
    EXPECT_NE(help.out.find(std::string("\n") + c.options + "\n  -h, --help     "), std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("\n  -V, --version  "), std::string::npos) << help.out;
    for (const char *kept : {"tarsel.ini", "$XDG_CONFIG_HOME/tarsel/", "~/.config/tarsel/", "tarsel(1)"})
      EXPECT_NE(help.out.find(kept), std::string::npos) << kept << " in " << help.out;
    // Every line of the usage text fits a terminal of 80 columns.
    size_t start = 0;
    for (size_t end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = help.out.substr(start, end - start);
      size_t columns = 0;
      for (unsigned char ch : line) columns += (ch & 0xC0) != 0x80;
      EXPECT_LE(columns, 80u) << line;
    }
    Answer unknown = Ask({"-v"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.err, c.unknown);
    Answer file = Ask({"прогноз.txt"});
    EXPECT_EQ(file.code, 2);
    EXPECT_EQ(NotUtf8At(file.err), std::string::npos) << file.err;
    EXPECT_NE(file.err.find(c.notFile), std::string::npos) << file.err;
    EXPECT_EQ(Ask({"--version"}).out, "tarsel 1.0\n");
  }
}

// A terminal in another character set than UTF-8 gets its own bytes: Russian on a KOI8-R
// terminal, whatever the code page of the windows (866) is.
TEST_F(CommandLineTexts, AnOlderTerminalGetsItsOwnCharacterSet) {
  Speak("ru", "KOI8-R");
  ASSERT_EQ(nls::ProcessCodePage(), 866u);
  Answer help = Ask({"-h"});
  // "Использование" in KOI8-R.
  EXPECT_EQ(help.out.substr(0, 13), "\xe9\xd3\xd0\xcf\xcc\xd8\xda\xcf\xd7\xc1\xce\xc9\xc5");
  EXPECT_NE(NotUtf8At(help.out), std::string::npos) << "not UTF-8 for a KOI8-R terminal";
}
