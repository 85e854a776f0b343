// tarsel-ini, run as the real binary: its defaults are the program's, fields round-trip
// through the program's own LoadSettings, bad assignments change nothing, the password is
// never shown, and odd files are printed soundly.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/tarsel.h"
#include "core/settings.h"
#include "core/settingsfile.h"
#include "tests/settingsimage.h"
#include "res/resids.h"
#include "tests/tempdir.h"

namespace {

// Each test puts a file into its own temporary folder, runs tarsel-ini on it in a child process
// and compares three things: the Result of that run, the bytes on disk, and what the program's
// LoadSettings makes of them. Run gives the exit code and both output streams; a code of -1 means
// the child did not exit by itself, 127 that it could not be started. ProgramLoad works through
// the program's globals in the test process, so it returns copies. Expected records come from
// Defaults and are altered field by field before Spit writes them.
struct Result {
  int code = -1;
  std::string out, err;
};

// A file that cannot be opened gives the same empty string as an empty one, so tests that care
// whether a file exists ask access or stat.
std::string Slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes in place: an existing file keeps its inode and its mode. The length comes from n, so data
// may hold NUL bytes, and n of 0 makes an empty file.
void Spit(const std::string &path, const void *data, size_t n) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write((const char *)data, (std::streamsize)n);
}

// gtest builds a new fixture object for each test, so each gets a fresh folder and no file passes
// from one test to the next.
class TarselIni : public ::testing::Test {
protected:
  void SetUp() override {
    // TARSEL_BIN names the folder that holds the tool. A failed ASSERT in SetUp makes gtest skip
    // the test's body, so no test runs with an empty tool or dir.
    const char *bin = getenv("TARSEL_BIN");
    ASSERT_NE(bin, nullptr) << "TARSEL_BIN is not set";
    tool = std::string(bin) + "/tarsel-ini";
    ASSERT_EQ(access(tool.c_str(), X_OK), 0) << tool;
    ASSERT_FALSE(temp.path().empty());
    dir = temp.path();
    file = dir + "/tarsel.ini";
  }

  // env, when given, replaces the code page setting and the locale of the tool's environment.
  Result Run(std::vector<std::string> args, std::vector<std::string> env = {}) {
    Result r;
    // Output goes to files and not to pipes, so the child cannot block on a full pipe while the
    // parent sits in waitpid.
    std::string outPath = dir + "/.out", errPath = dir + "/.err";
    pid_t pid = fork();
    if (pid == 0) {
      int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(o, 1);
      dup2(e, 2);
      // All four go first, since a variable left over from the tester's shell could outrank the
      // one a case sets, as LC_ALL does LANG. With an empty env the child keeps the environment of
      // the test process, which the "where" test relies on.
      if (!env.empty())
        for (const char *v : {"CODEPAGE", "LC_ALL", "LC_CTYPE", "LANG"}) unsetenv(v);
      // putenv stores the pointer and makes no copy, so the loop takes references: the strings in
      // env must stay alive until execv.
      for (std::string &v : env) putenv(v.data());
      std::vector<char *> argv{(char *)tool.c_str()};
      for (std::string &a : args) argv.push_back(a.data());
      // execv finds the end of the arguments by this null pointer.
      argv.push_back(nullptr);
      execv(tool.c_str(), argv.data());
      // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
      // from the test process, which would otherwise run or be flushed a second time.
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which matches none of the codes the tests expect, so a
    // crash cannot pass for a refusal.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(outPath);
    r.err = Slurp(errPath);
    // Removed before returning, so that Entries sees just what the tool itself left in the folder.
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return r;
  }

  std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // The newline that ends the text adds no empty line, while empty lines inside it are kept.
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  std::set<std::string> Entries() {
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
      // Hidden names count too; a temporary file starting with a dot would be found.
      while (dirent *e = readdir(d))
        if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.insert(e->d_name);
      closedir(d);
    }
    return names;
  }

  // The file as the program itself reads it: the settings, the forecast, the status.
  SettingsContents ProgramLoad(const std::string &path) {
    // settingsPath gets a writable, NUL-terminated copy. It points into name, so it is set back to
    // nullptr before name goes out of scope.
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    settingsPath = name.data();
    // LoadSettings hands back the status through its argument and leaves the rest in the globals
    // settings and forecast. Those are copied here because the next load overwrites them.
    SettingsContents c = testsettings::Zero();
    LoadSettings(&c.status);
    settingsPath = nullptr;
    c.settings = settings;
    c.forecast = forecast;
    return c;
  }

  // TRSX's fields of what the program read.
  static SettingsExtension Extension(const SettingsContents &c) {
    // Filled by position: lastRefresh, firstDay, refreshInterval. The first day is not stored as
    // such in the models but worked out from the forecast.
    return {c.forecast.fetched, FirstDayDate(&c.forecast), c.settings.refreshInterval};
  }

  // The record of a first start, as the program would write it.
  SettingsRecord Defaults() {
    // No test creates missing.ini, so the load finds no file and gives the values of a first
    // start. A test that made a file of this name would change the basis of most expectations
    // here.
    SettingsContents c = ProgramLoad(dir + "/missing.ini");
    SettingsRecord rec;
    SettingsExtension ext;
    // ext has to be given but is dropped; callers that need a block build their own
    // SettingsExtension.
    ModelsToRecord(&c.settings, &c.forecast, &c.status, &rec, &ext);
    return rec;
  }

  testtmp::TempDir temp{"tarsel-ini-test"};
  std::string tool, dir, file;
};

std::string Url(ULONG id) {
  char buf[256] = {};
  // With no module handle the string comes from the program's own resources, so the tests follow a
  // changed default address without being edited.
  WinLoadString(NULLHANDLE, NULLHANDLE, id, sizeof buf, buf);
  return buf;
}

TEST_F(TarselIni, SetOnAMissingFileWritesTheProgramsDefaults) {
  Result r = Run({file, "set"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string image = Slurp(file);
  // 1678 bytes of record and 28 of TRSX make 1706. The options are at their defaults here and add
  // no chunk; the next test sets them and finds the file longer by an OptionsBlock.
  ASSERT_EQ(image.size(), SETTINGS_FILE_SIZE) << "the record and its block";
  SettingsRecord d = Defaults();
  // Compares the record alone; the block behind it is checked by the listing below.
  EXPECT_EQ(memcmp(image.data(), &d, sizeof d), 0);

  r = Run({file});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> expected = {
      "source 0",
      "url[0] " + Url(IDS_URL0),
      "url[1] " + Url(IDS_URL1),
      "url[2] " + Url(IDS_URL2),
      "showIcon 0",
      "charsetCodepage 0",
      "celsius 1",
      "dayCount 0",
      "viewCommand 504",
      "proxyHost ",
      "proxyPort 8080",
      "proxyUser ",
      "proxyPassword (length 0)",
      "windowX 0",
      "windowY 0",
      "statusText ",
      "lastRefreshFailed 0",
      "lastRefresh 0",
      "firstDay 0",
      "refreshInterval 0",
      "windUnit 0",
      "rainUnit 0",
      "showInPanel 0",
      "closeToPanel 0",
      "rainHours 0",
      "rainChance 70",
  };
  // The whole listing is compared, order included, so a field added to the tool's output has to be
  // added above as well. With dayCount 0 no day lines appear.
  EXPECT_EQ(Lines(r.out), expected);
  EXPECT_EQ(r.err, "");
}

TEST_F(TarselIni, EverySettableFieldRoundTripsThroughTheProgram) {
  // The address part has 22 characters, so 233 letters fill it up to 255, the longest text that
  // leaves room for the NUL in a field of 256.
  std::string longUrl = "http://127.0.0.1:8081/" + std::string(255 - 22, 'a');
  ASSERT_EQ(longUrl.size(), 255u);
  struct Case {
    // arg goes on the command line and line must appear in the listing. The check is a plain
    // function pointer, which a lambda can become only without captures; that is why longUrl is
    // passed in as the second argument.
    std::string arg, line;
    bool (*loaded)(const SettingsContents &, const std::string &);
  };
  const std::vector<Case> cases = {
      {"source=2", "source 2", [](const SettingsContents &c, const std::string &) { return c.settings.source == 2; }},
      {"url[0]=" + longUrl, "url[0] " + longUrl,
       [](const SettingsContents &c, const std::string &v) { return v == c.settings.url[0]; }},
      {"url[1]=http://127.0.0.1:8081/cnn", "url[1] http://127.0.0.1:8081/cnn",
       [](const SettingsContents &c, const std::string &) { return !strcmp(c.settings.url[1], "http://127.0.0.1:8081/cnn"); }},
      {"url[2]=http://h/db?id=1", "url[2] http://h/db?id=1",
       [](const SettingsContents &c, const std::string &) { return !strcmp(c.settings.url[2], "http://h/db?id=1"); }},
      {"showIcon=1", "showIcon 1", [](const SettingsContents &c, const std::string &) { return c.settings.showIcon == 1; }},
      {"charsetCodepage=1251", "charsetCodepage 1251",
       [](const SettingsContents &c, const std::string &) { return c.settings.charsetCodepage == 1251; }},
      {"celsius=0", "celsius 0", [](const SettingsContents &c, const std::string &) { return c.settings.celsius == 0; }},
      {"dayCount=10", "dayCount 10",
       [](const SettingsContents &c, const std::string &) { return c.forecast.dayCount == 10; }},
      {"viewCommand=502", "viewCommand 502",
       [](const SettingsContents &c, const std::string &) { return c.settings.viewCommand == 502; }},
      {"proxyHost=" + std::string(63, 'p'), "proxyHost " + std::string(63, 'p'),
       [](const SettingsContents &c, const std::string &) { return strlen(c.settings.proxyHost) == 63; }},
      {"proxyPort=65535", "proxyPort 65535",
       [](const SettingsContents &c, const std::string &) { return c.settings.proxyPort == 65535; }},
      {"proxyUser=" + std::string(31, 'u'), "proxyUser " + std::string(31, 'u'),
       [](const SettingsContents &c, const std::string &) { return strlen(c.settings.proxyUser) == 31; }},
      // The farthest places the program keeps as they are.
      {"windowX=-1000000", "windowX -1000000",
       [](const SettingsContents &c, const std::string &) { return c.settings.windowX == -WINDOW_PLACE_MAX; }},
      {"windowY=1000000", "windowY 1000000",
       [](const SettingsContents &c, const std::string &) { return c.settings.windowY == WINDOW_PLACE_MAX; }},
      // The options, in TRSO.
      {"windUnit=4", "windUnit 4", [](const SettingsContents &c, const std::string &) { return c.settings.windUnit == 4; }},
      {"rainUnit=1", "rainUnit 1", [](const SettingsContents &c, const std::string &) { return c.settings.rainUnit == 1; }},
      {"showInPanel=1", "showInPanel 1",
       [](const SettingsContents &c, const std::string &) { return c.settings.showInPanel == 1; }},
      {"closeToPanel=1", "closeToPanel 1",
       [](const SettingsContents &c, const std::string &) { return c.settings.closeToPanel == 1; }},
      {"rainHours=12", "rainHours 12",
       [](const SettingsContents &c, const std::string &) { return c.settings.rainHours == 12; }},
      {"rainChance=100", "rainChance 100",
       [](const SettingsContents &c, const std::string &) { return c.settings.rainChance == 100; }},
  };
  // The block's fields, as the program reads them back.
  const struct {
    // A type of its own, because these checks look at TRSX's fields as Extension gathers them and
    // not at the whole contents.
    std::string arg, line;
    bool (*loaded)(const SettingsExtension &);
  } blockCases[] = {
      {"lastRefresh=1766586720", "lastRefresh 1766586720",
       [](const SettingsExtension &x) { return x.lastRefresh == 1766586720; }},
      {"firstDay=2028-02-29", "firstDay 2028-02-29",
       [](const SettingsExtension &x) { return x.firstDay == 20280229u; }},
      {"refreshInterval=1440", "refreshInterval 1440",
       [](const SettingsExtension &x) { return x.refreshInterval == 1440u; }},
  };
  // All assignments go into one command, so a field that spoils its neighbour is caught as well as
  // one that is not stored.
  std::vector<std::string> args = {file, "set"};
  for (const Case &c : cases) args.push_back(c.arg);
  for (const auto &c : blockCases) args.push_back(c.arg);
  Result r = Run(args);
  ASSERT_EQ(r.code, 0) << r.err;
  // Several options now differ from their defaults, so their chunk follows the record and TRSX.
  EXPECT_EQ(Slurp(file).size(), SETTINGS_FILE_SIZE + sizeof(OptionsBlock));

  r = Run({file});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  SettingsContents loaded = ProgramLoad(file);
  for (const Case &c : cases) {
    // Searches for the line anywhere; the order of the listing is the business of the defaults
    // test.
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.line;
    EXPECT_TRUE(c.loaded(loaded, longUrl)) << c.arg;
  }
  for (const auto &c : blockCases) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.line;
    EXPECT_TRUE(c.loaded(Extension(loaded))) << c.arg;
  }
  // The ten (empty) days are listed once dayCount says there are ten.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "day[9].low 0"), lines.end());
}

TEST_F(TarselIni, SetKeepsEveryOtherByteOfAnExistingFile) {
  SettingsRecord s = Defaults();
  s.forecast.dayCount = 1;
  strcpy(s.forecast.days[0].dayName, "Monday");
  s.forecast.days[0].high = 7.5f;
  // set refuses both proxyPassword and statusText as assignments, so these two can survive only if
  // the tool carries over what the file held.
  strcpy(s.proxyPassword, "kept");
  strcpy(s.statusText, "Done.");
  // Writes the record alone, without a block, which is why the file has grown after the set.
  Spit(file, &s, sizeof s);
  Result r = Run({file, "set", "proxyPort=3128"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string after = Slurp(file);
  ASSERT_EQ(after.size(), SETTINGS_FILE_SIZE) << "a block with its defaults is added";
  // The same change is made to the expected record; any other byte that differs fails the
  // comparison.
  s.proxyPort = 3128;
  EXPECT_EQ(memcmp(after.data(), &s, sizeof s), 0);
  EXPECT_EQ(Entries(), std::set<std::string>{"tarsel.ini"}) << "a temporary file was left behind";

  // A sound block keeps its fields when a field of the record is set, and the other way round.
  ASSERT_EQ(Run({file, "set", "refreshInterval=15", "firstDay=2026-12-24"}).code, 0);
  ASSERT_EQ(Run({file, "set", "windowX=9"}).code, 0);
  after = Slurp(file);
  s.windowX = 9;
  EXPECT_EQ(memcmp(after.data(), &s, sizeof s), 0);
  SettingsExtension x = Extension(ProgramLoad(file));
  EXPECT_EQ(x.refreshInterval, 15u);
  EXPECT_EQ(x.firstDay, 20261224u);
  // Not assigned in either command, so it must still have its default.
  EXPECT_EQ(x.lastRefresh, 0);
}

TEST_F(TarselIni, BadAssignmentsLeaveTheFileByteIdentical) {
  SettingsRecord s = Defaults();
  strcpy(s.statusText, "before");
  Spit(file, &s, sizeof s);
  const std::string before = Slurp(file);
  struct stat st0;
  // The inode is kept for comparison because a file replaced by an identical one would pass a
  // check of its bytes.
  ASSERT_EQ(stat(file.c_str(), &st0), 0);
  // Many of these lie one step outside a range or a form: 65536 for a port, 1000001 for a window
  // place, 13 for rainHours, 30 February for a date. Others name fields that exist but may not be
  // set, or hold characters the field does not take, such as the line break in url[0].
  const char *bad[] = {
      "nosuchfield=1",     "source=3",          "source=-1",        "source=abc",
      "source=",           "source=1x",         "=1",               "source",
      "proxyPort=65536",   "proxyPort=-1",      "viewCommand=501",  "viewCommand=0",
      "celsius=2",         "showIcon=-1",       "dayCount=11",      "windowX=2147483648",
      "windowY=-2147483649", "windowX=1000001",   "windowY=-1000001", "windowX=-2147483648",
      "windowY=2147483647", "charsetCodepage=70000", "proxyPassword=secret", "statusText=x",
      "lastRefreshFailed=1", "day[0].high=1",   "url[3]=http://x/", "url[0]=http://a/\r\nX: y",
      "proxyHost=host name", "proxyUser=tab\there",
      "refreshInterval=1441", "refreshInterval=-1", "lastRefresh=-1", "lastRefresh=1e9",
      "firstDay=2026-02-30", "firstDay=20261224", "firstDay=1899-12-31", "firstDay=2026-1-24",
      "firstDay=",         "windUnit=5",        "rainUnit=2",       "showInPanel=2",
      "rainHours=13",      "rainChance=0",      "rainChance=101",   "hourCount=1",
  };
  // One character more than the round-trip test stores in the same fields: 256, 64 and 32 against
  // 255, 63 and 31.
  std::vector<std::string> tooLong = {
      "url[1]=http://" + std::string(256 - 7, 'a'), // 256 characters: no room for the NUL
      "proxyHost=" + std::string(64, 'h'),
      "proxyUser=" + std::string(32, 'u'),
  };
  std::vector<std::string> all(std::begin(bad), std::end(bad));
  all.insert(all.end(), tooLong.begin(), tooLong.end());
  for (const std::string &arg : all) {
    SCOPED_TRACE(arg);
    // A good assignment before the bad one must not be written either.
    Result r = Run({file, "set", "source=1", arg});
    // 2 stands for a bad command line or assignment; a file that may not be replaced gives 1, as
    // the read-only test shows.
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Slurp(file), before);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, st0.st_ino) << "the file was replaced";
    EXPECT_EQ(Entries(), std::set<std::string>{"tarsel.ini"});
  }
  // The password value never shows up in the refusal either.
  Result r = Run({file, "set", "proxyPassword=hunter2"});
  // The message is free to name the field but must not quote the argument as typed.
  EXPECT_EQ(r.err.find("hunter2"), std::string::npos) << r.err;
}

TEST_F(TarselIni, PasswordIsShownAsItsLengthOnly) {
  // Passwords here may have at most 32 characters, the size of the field, since they are copied
  // into it without a length check.
  struct Case {
    std::string password;
    const char *line;
  } cases[] = {
      {"s3cr3t-pw", "proxyPassword (length 9)"},
      {std::string(32, 'Z'), "proxyPassword (length 32)"}, // no terminator: still bounded
      {"", "proxyPassword (length 0)"},
  };
  for (const Case &c : cases) {
    SettingsRecord s = Defaults();
    // memcpy adds no terminator, so 32 letters fill the field to its last byte and the tool has to
    // stop at the field's size to report 32.
    memcpy(s.proxyPassword, c.password.data(), c.password.size());
    Spit(file, &s, sizeof s);
    Result r = Run({file});
    ASSERT_EQ(r.code, 0);
    std::vector<std::string> lines = Lines(r.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.line;
    // The first six characters are looked for, so a password cut short in the output is found too.
    // An empty one is left out, as find reports an empty string at position 0 of any text.
    if (!c.password.empty()) {
      EXPECT_EQ(r.out.find(c.password.substr(0, 6)), std::string::npos);
      EXPECT_EQ(r.err.find(c.password.substr(0, 6)), std::string::npos);
    }
  }
}

TEST_F(TarselIni, TextsAreEscapedAndFloatsPrintedInTheirShortestForm) {
  SettingsRecord s = Defaults();
  s.forecast.dayCount = 2;
  ForecastDay &d0 = s.forecast.days[0], &d1 = s.forecast.days[1];
  // Eight bytes: seven characters and the NUL. Tab and backslash have short escapes, while 0xF8,
  // 0x01 and 0x7F must come out as hexadecimal.
  memcpy(d0.dayName, "Mo\t\\\xF8\x01\x7F", 8);
  strcpy(d0.condition, "Rain\r\n");
  d0.conditionClass = 2;
  // The values are expected with just the digits needed to read back the same float: 7.222653 in
  // full, 5.0 as 5 and 1e8 as 1e+08.
  d0.high = 7.222653f;
  d0.low = -17.77884f;
  memset(d1.dayName, 0, sizeof d1.dayName);
  // All 21 bytes are set, so a reader looking for a NUL would run on into the next fields. The
  // listing must show 21 letters and add a note.
  memset(d1.condition, 'x', sizeof d1.condition); // no terminator inside the field
  d1.conditionClass = 6;
  d1.high = 5.0f;
  d1.low = 1e8f;
  Spit(file, &s, sizeof s);
  Result r = Run({file});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  const char *expected[] = {
      "day[0].dayName Mo\\t\\\\\\xf8\\x01\\x7f",
      "day[0].condition Rain\\r\\n",
      "day[0].conditionClass 2",
      "day[0].high 7.222653",
      "day[0].low -17.77884",
      "day[1].dayName ",
      "day[1].conditionClass 6",
      "day[1].high 5",
      "day[1].low 1e+08",
      "note: day[1].condition has no terminator inside its 21 bytes",
  };
  for (const char *e : expected) EXPECT_NE(std::find(lines.begin(), lines.end(), e), lines.end()) << e;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "day[1].condition " + std::string(21, 'x')), lines.end());
  // dayCount is 2, so days 0 and 1 are listed and the third is not, though the record has room for
  // it.
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "day[2].dayName "), lines.end());
}

TEST_F(TarselIni, ShortAndLongFilesAreReadAsTheProgramReadsThem) {
  SettingsRecord d = Defaults();
  std::string full((const char *)&d, sizeof d);
  // size is the length of the whole file, note the first line printed and lines some of those that
  // follow. In the 100-byte file url[0] is still there, while celsius, 1 by default, lies beyond
  // the end and reads as 0. For 2000 bytes the note counts 2000 - 1678 = 322.
  struct Case {
    size_t size;
    const char *note;
    std::vector<std::string> lines;
  } cases[] = {
      {0, "note: file is 0 bytes; the fields beyond its end read as zero",
       {"url[0] ", "celsius 0", "viewCommand 0", "proxyPort 0"}},
      {100, "note: file is 100 bytes; the fields beyond its end read as zero",
       {"url[0] " + Url(IDS_URL0), "url[1] ", "celsius 0", "viewCommand 0"}},
      {1678, "note: file is the record alone; lastRefresh, firstDay and refreshInterval read as "
             "their defaults",
       {"url[2] " + Url(IDS_URL2), "lastRefreshFailed 0", "refreshInterval 0"}},
      {2000, "note: file is 2000 bytes; the 322 after the record hold no TRSX chunk that can be "
             "used; lastRefresh, firstDay and refreshInterval read as their defaults",
       {"url[2] " + Url(IDS_URL2), "celsius 1", "proxyPort 8080", "lastRefreshFailed 0",
        "lastRefresh 0"}},
      {1706 + 5, "note: the last 5 bytes read are no sound chunk; the program drops them, and a "
                 "set here too, at the next save",
       {"refreshInterval 5", "firstDay 2026-12-24", "lastRefresh 1766586720"}},
  };
  // A sound TRSX, for the file that has one and more after it.
  const SettingsExtension ext = {1766586720, 20261224, 5};
  unsigned char block[SETTINGS_BLOCK_SIZE];
  // With the other three chunks null the chain is TRSX alone and fills block exactly; full then
  // has 1706 bytes.
  WriteChunkChain(&ext, nullptr, nullptr, nullptr, block);
  full.append((const char *)block, sizeof block);
  // The block goes to the case at index 4, found by its address, so a case inserted before it has
  // to move that index too.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    // Only the last file has a block; the others have the record or part of it.
    std::string image = full.substr(0, std::min(c.size, &c == &cases[4] ? full.size() : (size_t)1678));
    // Adds nothing to the first three files, which substr has already cut to size. The fourth gets
    // 322 filler bytes in place of a chunk, the last one 5 behind its sound TRSX.
    image.resize(c.size, '\x7f');
    Spit(file, image.data(), image.size());
    Result r = Run({file});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    // The note must come first, ahead of the fields it explains.
    EXPECT_EQ(lines[0], c.note);
    for (const std::string &l : c.lines) EXPECT_NE(std::find(lines.begin(), lines.end(), l), lines.end()) << l;
  }
}

// The chunks after TRSX that the program does not know are listed, and a set keeps them as
// they are, behind a TRSX of its own; a damaged one, and what follows it, goes.
TEST_F(TarselIni, ChunksItDoesNotKnowAreListedAndKept) {
  // Builds a chunk: four bytes of tag, two of version, two of length, the payload and a CRC of
  // four. The length counts payload and CRC but not the eight bytes before them: "north" gives 9,
  // in a chunk of 17 bytes.
  auto chunk = [](const char *tag, uint16_t version, const std::string &payload) {
    std::string c(tag, 4);
    uint16_t length = (uint16_t)(payload.size() + 4);
    c.append((const char *)&version, 2).append((const char *)&length, 2).append(payload);
    // Taken over tag, version, length and payload, so it has to be worked out before it is
    // appended itself.
    uint32_t crc = Crc32(c.data(), c.size());
    return c.append((const char *)&crc, 4);
  };
  SettingsRecord d = Defaults();
  // The second chunk has a tag the tool knows but a version it does not, so it must neither be
  // read as TRSX nor take the place of the sound one before it.
  const std::string wind = chunk("WIND", 1, "north"), later = chunk("TRSX", 9, "");
  std::string damaged = chunk("HOUR", 1, "x");
  // Byte 8 is the first of the payload, after the header's eight. Changing it once the CRC is in
  // place makes the two disagree.
  damaged[8] = 'y';
  std::string file0((const char *)&d, sizeof d);
  unsigned char block[SETTINGS_BLOCK_SIZE];
  const SettingsExtension ext = {0, 0, 30};
  WriteChunkChain(&ext, nullptr, nullptr, nullptr, block);
  file0.append((const char *)block, sizeof block);
  // The damaged chunk goes last because reading stops there; a sound chunk behind it would be
  // dropped with it.
  Spit(file, (file0 + wind + later + damaged).data(), file0.size() + wind.size() + later.size() + damaged.size());
  Result r = Run({file});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  // The numbers count the unread chunks, so WIND is chunk[0] although TRSX stands before it in the
  // file.
  for (const char *e : {"refreshInterval 30", "chunk[0] WIND version 1, 17 bytes: not known, kept as it is",
                        "chunk[1] TRSX version 9, 12 bytes: a later version, not read",
                        "note: the last 13 bytes read are no sound chunk; the program drops them, "
                        "and a set here too, at the next save"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), e), lines.end()) << e << "\n" << r.out;
  ASSERT_EQ(Run({file, "set", "refreshInterval=15"}).code, 0);
  const SettingsExtension ext15 = {0, 0, 15};
  WriteChunkChain(&ext15, nullptr, nullptr, nullptr, block);
  // Expected is the record as it was, a new TRSX with 15, then both unread chunks in their old
  // order, and nothing of the damaged one.
  std::string expected((const char *)&d, sizeof d);
  expected.append((const char *)block, sizeof block).append(wind).append(later);
  EXPECT_EQ(Slurp(file), expected);
}

// A file the program saved with a service's forecast: TRSW's values are listed (not known as
// nan and -1), and a set of another field keeps them byte for byte.
TEST_F(TarselIni, TheForecastsValuesAreListedAndKept) {
  SettingsContents c = testsettings::Defaults();
  // Not the default, so the file gets the options chunk as well, and the set further down has to
  // keep that too.
  c.settings.rainHours = 3;
  c.forecast.dayCount = 1;
  // windSpeed and sunset are not set below; they stay as ClearForecast left them and appear in the
  // listing as nan and -1.
  Day &d = c.forecast.days[0];
  d.date = 20261224;
  d.weatherCode = 61;
  d.conditionWords = IDS_COND_LIGHTRAIN;
  strcpy(d.condition, "Light rain");
  d.precipitation = 4.25f;
  d.precipitationChance = 80.0f;
  d.windDirection = 270.0f;
  // Minutes after midnight: 485, listed as 08:05.
  d.sunrise = 8 * 60 + 5;
  c.forecast.hourCount = 2;
  for (int i = 0; i < 2; ++i) {
    Hour &h = c.forecast.hours[i];
    h.date = 20261224;
    // 840 and 900 minutes, listed as 14:00 and 15:00.
    h.minute = (int16_t)((14 + i) * 60);
    h.temperature = 3.5f + i;
    h.precipitation = h.precipitationChance = h.windSpeed = h.windDirection = NAN;
    // The first hour has code 3, the second none, which the listing shows as -1.
    h.weatherCode = i ? WEATHER_CODE_NONE : 3;
  }
  // Filled by position, so a member added in the middle of CurrentWeather would shift the values
  // after it. The one NAN is feelsLike.
  c.forecast.now = {1, 1766586720, -0.5f, NAN, 12.0f, 90.0f, 81.0f, 3, 0};
  // Saved with the program's writer and not the tool's, so the tool is tested against a file it
  // did not make.
  ASSERT_TRUE(testsettings::Write(file, c));
  const std::string saved = Slurp(file);
  Result r = Run({file});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  for (const char *e : {"rainHours 3", "day[0].weatherCode 61", "day[0].conditionWords 611",
                        "day[0].precipitation 4.25", "day[0].precipitationChance 80",
                        "day[0].windSpeed nan", "day[0].windDirection 270", "day[0].sunrise 08:05",
                        "day[0].sunset -1", "hourCount 2",
                        "hour[0] 2026-12-24 14:00 temperature 3.5 precipitation nan precipitationChance "
                        "nan windSpeed nan windDirection nan weatherCode 3",
                        "hour[1] 2026-12-24 15:00 temperature 4.5 precipitation nan precipitationChance "
                        "nan windSpeed nan windDirection nan weatherCode -1",
                        "now.known 1", "now.time 1766586720", "now.temperature -0.5",
                        "now.feelsLike nan", "now.humidity 81", "now.weatherCode 3", "now.isDay 0"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), e), lines.end()) << e << "\n" << r.out;
  ASSERT_EQ(Run({file, "set", "windowX=7"}).code, 0);
  std::string after = Slurp(file);
  ASSERT_EQ(after.size(), saved.size());
  // windowX lies in the record, which therefore differs; everything behind it must be the same.
  EXPECT_EQ(after.substr(SETTINGS_RECORD_SIZE), saved.substr(SETTINGS_RECORD_SIZE))
      << "the chunks after the record are as the program saved them";
}

TEST_F(TarselIni, DayCountOutOfRangeShowsAllTenDaysWithANote) {
  // One below the range, one above it and the largest value the field can hold.
  for (int16_t count : {(int16_t)-1, (int16_t)11, (int16_t)32767}) {
    SettingsRecord s = Defaults();
    // Put into the record directly, as set refuses such a count.
    s.forecast.dayCount = count;
    Spit(file, &s, sizeof s);
    Result r = Run({file});
    ASSERT_EQ(r.code, 0);
    std::vector<std::string> lines = Lines(r.out);
    std::string note = "note: dayCount " + std::to_string(count) + " is outside 0..10; all 10 days shown";
    EXPECT_NE(std::find(lines.begin(), lines.end(), note), lines.end()) << count;
    // Index 9 is the last of the ten days; a line for day[10] would mean that the count was
    // followed past the end of the array.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "day[9].conditionClass 0"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "day[10].conditionClass 0"), lines.end());
  }
}

// Texts come in UTF-8 and are stored in the program's code page: the --codepage option's, or
// else the one the program would take from CODEPAGE and the locale.
TEST_F(TarselIni, TextsAreStoredInTheCodePageOrRefusedByName) {
  // Each of the six Cyrillic letters takes two bytes in UTF-8 and one in the code page, so a text
  // stored without conversion would differ in length as well.
  const std::string moscow = "http://wttr.in/\u041c\u043e\u0441\u043a\u0432\u0430";
  const std::string zurich = "http://wttr.in/Z\u00fcrich";
  struct Case {
    // The cases also settle which source wins: the option over the locale, CODEPAGE over LANG, and
    // LC_ALL over LANG. The same name gives different bytes in 866 and 1251, so a wrong choice
    // shows in what is stored.
    std::vector<std::string> options, env;
    std::string value;
    int code;
    std::string stored; // or the refusal's words
  } cases[] = {
      {{"--codepage", "866"}, {}, moscow, 0, "http://wttr.in/\x8c\xae\xe1\xaa\xa2\xa0"},
      {{}, {"LANG=ru_RU.UTF-8"}, moscow, 0, "http://wttr.in/\x8c\xae\xe1\xaa\xa2\xa0"},
      {{}, {"LC_ALL=ru_RU.UTF-8", "LANG=de_DE.UTF-8"}, moscow, 0,
       "http://wttr.in/\x8c\xae\xe1\xaa\xa2\xa0"},
      {{}, {"CODEPAGE=1251", "LANG=de_DE.UTF-8"}, moscow, 0,
       "http://wttr.in/\xcc\xee\xf1\xea\xe2\xe0"},
      {{}, {"LANG=de_DE.UTF-8"}, zurich, 0, "http://wttr.in/Z\x81rich"},
      {{"--codepage", "850"}, {"LANG=ru_RU.UTF-8"}, zurich, 0, "http://wttr.in/Z\x81rich"},
      // A place, as the field may hold one: spaces and all.
      {{"--codepage", "850"}, {}, "S\u00e3o Paulo, BR", 0, "S\xc6o Paulo, BR"},
      {{}, {"LANG=de_DE.UTF-8"}, moscow, 2, "U+041C '\u041c' has no place in code page 850"},
      {{"--codepage", "866"}, {}, zurich, 2, "U+00FC '\u00fc' has no place in code page 866"},
      {{"--codepage", "850"}, {}, "http://x/\xff", 2, "not UTF-8"},
      {{"--codepage", "850"}, {}, "http://x/\x7f", 2, "control characters"},
      {{"--codepage", "4242"}, {}, zurich, 2, "code page 4242"},
      {{"--codepage", "x"}, {}, zurich, 2, "usage"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value + " " + (c.options.empty() ? "" : c.options[1]) +
                 (c.env.empty() ? "" : " " + c.env[0]));
    // Without this the file of the case before would remain, and the check that a refusal wrote
    // nothing would fail.
    unlink(file.c_str());
    std::vector<std::string> args = c.options;
    // The options stand before the file name on the command line.
    for (std::string a : {file, std::string("set"), "url[1]=" + c.value}) args.push_back(a);
    // An empty env would let the tester's own locale through, so LANG=C is passed to make Run
    // clear it.
    Result r = Run(args, c.env.empty() ? std::vector<std::string>{"LANG=C"} : c.env);
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.code == 0) {
      // Compares the raw bytes as the program loads them, with no conversion back to UTF-8.
      EXPECT_EQ(std::string(ProgramLoad(file).settings.url[1]), c.stored);
    } else {
      EXPECT_NE(r.err.find(c.stored), std::string::npos) << r.err;
      EXPECT_EQ(access(file.c_str(), F_OK), -1) << "a refused text wrote the file";
    }
  }
}

TEST_F(TarselIni, BadCommandLinesExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {""},
      {file},              // print: the file does not exist
      {file, "get"},
      {file, "print", "x"},
  };
  for (const auto &args : cases) {
    Result r = Run(args);
    EXPECT_EQ(r.code, 2) << args.size();
    // Messages belong on standard error, so a script reading the output gets nothing it could take
    // for a listing.
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(r.err.empty());
  }
  EXPECT_EQ(access(file.c_str(), F_OK), -1) << "nothing may be created by a bad command line";
}

TEST_F(TarselIni, ReadOnlyFileIsLeftAloneAndModesAreKept) {
  SettingsRecord s = Defaults();
  Spit(file, &s, sizeof s);
  // Replacing a file by renaming asks for write permission on the folder and not on the file, so
  // this mode alone would not stop it; the tool has to look at the mode itself.
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  const std::string before = Slurp(file);
  Result r = Run({file, "set", "source=1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(file), before);

  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  r = Run({file, "set", "source=1"});
  ASSERT_EQ(r.code, 0) << r.err;
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask drops the bits for the file type and leaves the permissions. A replacement file
  // starts with a mode of its own, so the old one has to be carried over.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ProgramLoad(file).settings.source, 1);
}

// A pipe under the file's name is refused at once, for reading and for setting, and stays.
TEST_F(TarselIni, APipeIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  // A plain open for reading waits until someone opens the pipe for writing. No one does here, so
  // a tool that waited would leave Run stuck in waitpid.
  Result r = Run({file});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("is not a regular file"), std::string::npos) << r.err;
  r = Run({file, "set", "source=1"});
  // Reading refuses with 2 and setting with 1, though the message is the same.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("is not a regular file"), std::string::npos) << r.err;
  struct stat st;
  // Shows that the set did not put a regular file in the pipe's place.
  ASSERT_EQ(lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  unlink(file.c_str());
}

// Set through a link the user keeps, as the program saves through it: the file it leads to is
// replaced beside itself and the link stays; a link to another user's file is left alone.
TEST_F(TarselIni, SetThroughALinkReplacesTheFileItLeadsTo) {
  // The target lies in another folder than the link, so a file replaced beside the link and one
  // replaced beside its target can be told apart.
  const std::string repo = file + ".repo";
  ASSERT_EQ(mkdir(repo.c_str(), 0700), 0);
  const std::string target = repo + "/tarsel.ini";
  SettingsRecord s = Defaults();
  Spit(target, &s, sizeof s);
  ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
  Result r = Run({file, "set", "source=2"});
  ASSERT_EQ(r.code, 0) << r.err;
  struct stat st;
  // lstat looks at the link itself, where stat would follow it and report the target.
  ASSERT_EQ(lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
  EXPECT_EQ(ProgramLoad(target).settings.source, 2);

  // Giving a file to another user takes root's rights, so this part is skipped for ordinary users.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(target.c_str(), 54321, 54321), 0);
    const std::string before = Slurp(target);
    r = Run({file, "set", "source=1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("belongs to another user"), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(target), before);
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }
  unlink(file.c_str());
  unlink(target.c_str());
  rmdir(repo.c_str());
}

// "where" names the file a Tarsel executable uses, by the program's own start-up rule: the
// build tree is a portable folder; an executable in PREFIX/bin with the module folder under
// PREFIX/lib is an installed program, whose file is under XDG_CONFIG_HOME, or ~/.config when that is unset.
TEST_F(TarselIni, WhereNamesTheFileTheProgramUses) {
  char bin[PATH_MAX];
  // The tool is expected to print a path with links resolved, so the folder from the environment
  // is resolved before comparing.
  ASSERT_NE(realpath(getenv("TARSEL_BIN"), bin), nullptr);
  // Without an argument the answer is for the folder the tool itself lies in.
  Result r = Run({"where"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(bin) + "/tarsel.ini\n");

  // The module folder where the build installs it, relative to bin/.
  std::string modules = dir + "/bin/" TARSEL_MODULES_FROM_BIN;
  // bin has to exist before the module folder, whose path is given relative to it and leads
  // through it.
  for (const char *d : {"/bin", "/home"}) ASSERT_EQ(mkdir((dir + d).c_str(), 0755), 0);
  ASSERT_TRUE(std::filesystem::create_directories(modules));
  // An empty file without execute permission is enough to stand for the program; "where" is
  // expected to go by its place and not to run it.
  Spit(dir + "/bin/tarsel", "", 0);
  const char *oldHome = getenv("HOME"), *oldXdg = getenv("XDG_CONFIG_HOME");
  // setenv may invalidate what getenv returned, so the values are copied first. The old pointers
  // serve afterwards just to tell whether the variable was set.
  std::string savedHome = oldHome ? oldHome : "", savedXdg = oldXdg ? oldXdg : "";
  setenv("HOME", (dir + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir + "/cfg").c_str(), 1);
  // Run without env passes on this process's environment, so the variables are changed here and
  // not through its second argument.
  Result xdg = Run({"where", dir + "/bin/tarsel"});
  unsetenv("XDG_CONFIG_HOME");
  Result home = Run({"where", dir + "/bin/tarsel"});
  // Put back before the checks, so that the tests that follow in this process find the values they
  // started with.
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
  if (oldXdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  EXPECT_EQ(xdg.out, dir + "/cfg/tarsel/tarsel.ini\n");
  EXPECT_EQ(home.out, dir + "/home/.config/tarsel/tarsel.ini\n");

  Result missing = Run({"where", dir + "/nowhere/tarsel"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("cannot find"), std::string::npos) << missing.err;
  for (const char *d : {"/bin", "/lib", "/home"}) std::filesystem::remove_all(dir + d);
}

} // namespace
