// The settings and their file: defaults, odd files, the password, failed saves.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/tempdir.h"
#include "app/tarsel.h"
#include "core/eventlog.h"
#include "core/settings.h"
#include "core/settingsfile.h"
#include "tests/settingsimage.h"
#include "pmtest.h"

namespace {

// Removed with its contents when the test program ends.
const std::string &Dir() {
  static testtmp::TempDir dir("tarsel-settings");
  return dir.path();
}

std::string HostPath() { return Dir() + "/tarsel.ini"; }

std::vector<char> ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string &path, const void *data, size_t n) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write((const char *)data, (std::streamsize)n);
}

std::vector<std::string> Siblings() {
  std::vector<std::string> names;
  std::string cmd = "ls -A " + Dir();
  FILE *p = popen(cmd.c_str(), "r");
  char line[512];
  while (p && fgets(line, sizeof(line), p)) names.emplace_back(line);
  if (p) pclose(p);
  return names;
}

std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  WalkEventLog([](const char *line, void *ctx) { ((std::vector<std::string> *)ctx)->push_back(line); },
               &lines);
  return lines;
}

class SettingsFile : public ::testing::Test {
protected:
  void SetUp() override {
    pmtest::Init();
    unlink(HostPath().c_str());
    static std::string sysPath;
    sysPath = HostPath();
    for (char &c : sysPath)
      if (c == '/') c = '\\';
    settingsPath = sysPath.data();
    memset(&settings, 0, sizeof(settings));
    ClearForecast(&forecast);
    memset(&status, 0, sizeof(status));
  }
  void TearDown() override {
    chmod(HostPath().c_str(), 0644);
    unlink(HostPath().c_str());
    pmtest::ClearFailures();
  }
  void Load() { LoadSettings(&status); }
  APIRET Save() { return SaveSettings(&status); }
  RefreshStatus status;
};

// Every field set, the days past the count too.
SettingsContents FullContents() {
  SettingsContents c = testsettings::Zero();
  Settings &r = c.settings;
  r.source = 1;
  strcpy(r.url[0], "http://a.example/x");
  strcpy(r.url[1], "http://b.example/y");
  strcpy(r.url[2], "http://c.example/z?id=1");
  r.showIcon = 1;
  r.charsetCodepage = 1251;
  r.celsius = 0;
  c.forecast.dayCount = 3;
  for (int i = 0; i < 10; ++i) {
    snprintf(c.forecast.days[i].label, 16, "Day %d", i);
    snprintf(c.forecast.days[i].condition, 21, "Cond %d", i);
    c.forecast.days[i].conditionClass = i % 7;
    c.forecast.days[i].high = 10.5f + i;
    c.forecast.days[i].low = -3.25f - i;
  }
  r.viewCommand = 502;
  strcpy(r.proxyHost, "proxy.example");
  r.proxyPort = 3128;
  strcpy(r.proxyUser, "user");
  strcpy(r.proxyPassword, "secret");
  r.windowX = 123;
  r.windowY = -45;
  strcpy(c.status.text, "Done.");
  c.status.failed = 0;
  return c;
}

// The models as the program holds them, from a load.
SettingsContents Loaded(const RefreshStatus &status) {
  SettingsContents c = testsettings::Zero();
  c.settings = settings;
  c.forecast = forecast;
  c.status = status;
  return c;
}

void ExpectSameModels(const SettingsContents &a, const SettingsContents &b) {
  EXPECT_EQ(memcmp(&a.settings, &b.settings, sizeof(a.settings)), 0) << "the settings";
  EXPECT_EQ(a.forecast.dayCount, b.forecast.dayCount);
  EXPECT_EQ(a.forecast.fetched, b.forecast.fetched);
  EXPECT_EQ(memcmp(a.forecast.days, b.forecast.days, sizeof(a.forecast.days)), 0) << "the days";
  EXPECT_STREQ(a.status.text, b.status.text);
  EXPECT_EQ(a.status.failed, b.status.failed);
}

// A file of these bytes.
void WriteFile(const std::string &path, const std::string &bytes) {
  WriteFile(path, bytes.data(), bytes.size());
}

TEST_F(SettingsFile, MissingFileGivesDefaults) {
  Load();
  EXPECT_EQ(+settings.source, 0);
  EXPECT_STREQ(settings.url[0], "http://www.usatoday.com/weather/basemaps/europe/nw260630.htm");
  EXPECT_STREQ(settings.url[1], "http://www.cnn.com/WEATHER/eu/Russia/St.PetersburgULLL.html");
  EXPECT_STREQ(settings.url[2], "http://weather.rambler.ru/db/weather/index.html?id=248");
  EXPECT_EQ(+settings.celsius, 1);
  EXPECT_EQ(+settings.viewCommand, 504u);
  EXPECT_EQ(+settings.proxyPort, 8080u);
  EXPECT_EQ(forecast.dayCount, 0);
  EXPECT_EQ(+settings.windowX, 0);
  EXPECT_EQ(+settings.windowY, 0);
  EXPECT_EQ(settings.proxyHost[0], 0);
  EXPECT_EQ(+settings.showIcon, 0);
  EXPECT_EQ(+settings.charsetCodepage, 0u);
  // Nothing is written until the first save.
  EXPECT_NE(access(HostPath().c_str(), F_OK), 0);
  EXPECT_EQ(Save(), 0u);
  EXPECT_EQ(ReadFile(HostPath()).size(), 1706u) << "the record and its TRSX chunk";
}

TEST_F(SettingsFile, ZeroByteFileGivesAllZeroRecord) {
  WriteFile(HostPath(), "", 0);
  settings.celsius = 5; // the load replaces whatever was there
  forecast.dayCount = 4;
  strcpy(status.text, "old");
  Load();
  Settings zero;
  memset(&zero, 0, sizeof(zero));
  EXPECT_EQ(memcmp(&settings, &zero, sizeof(zero)), 0);
  EXPECT_EQ(forecast.dayCount, 0);
  EXPECT_STREQ(status.text, "");
  EXPECT_EQ(+settings.viewCommand, 0u);
  EXPECT_EQ(+settings.proxyPort, 0u);
}

TEST_F(SettingsFile, ShortFileFillsFromTheStartAndLeavesTheRestZero) {
  WriteFile(HostPath(), testsettings::Bytes(FullContents()).substr(0, 258)); // source, url[0]
  Load();
  EXPECT_EQ(+settings.source, 1);
  EXPECT_STREQ(settings.url[0], "http://a.example/x");
  EXPECT_EQ(settings.url[1][0], 0); // byte 258 on was not in the file
  EXPECT_EQ(+settings.celsius, 0);
  EXPECT_EQ(+settings.proxyPort, 0u);
  EXPECT_EQ(+settings.viewCommand, 0u);
}

// Bytes after the record that are no chunk are dropped by the next save.
TEST_F(SettingsFile, LongFileIgnoresTheTailAndTheNextSaveIsExact) {
  std::string bytes = testsettings::Bytes(FullContents()).substr(0, 1678);
  bytes.append(77, 'x');
  WriteFile(HostPath(), bytes);
  Load();
  EXPECT_EQ(+settings.proxyPort, 3128u);
  EXPECT_EQ(Save(), 0u);
  std::vector<char> file = ReadFile(HostPath());
  ASSERT_EQ(file.size(), 1706u);
  EXPECT_EQ(memcmp(file.data() + 1678, "TRSX", 4), 0);
}

TEST_F(SettingsFile, RoundTripKeepsEveryFieldButThePassword) {
  SettingsContents full = FullContents();
  settings = full.settings;
  forecast = full.forecast;
  status = full.status;
  ASSERT_EQ(Save(), 0u);
  // The password stays in memory for this run.
  EXPECT_STREQ(settings.proxyPassword, "secret");
  std::vector<char> file = ReadFile(HostPath());
  ASSERT_EQ(file.size(), 1706u);
  for (size_t i = 1378; i < 1410; ++i) EXPECT_EQ(file[i], 0) << "password byte " << i;

  memset(&settings, 0, sizeof(settings));
  ClearForecast(&forecast);
  memset(&status, 0, sizeof(status));
  Load();
  SettingsContents expected = FullContents();
  memset(expected.settings.proxyPassword, 0, sizeof(expected.settings.proxyPassword));
  ExpectSameModels(Loaded(status), expected);
}

TEST_F(SettingsFile, ReadOnlyFileIsReadAndLeftUntouched) {
  WriteFile(HostPath(), testsettings::Bytes(FullContents()).substr(0, 1678));
  chmod(HostPath().c_str(), 0444);
  std::vector<char> before = ReadFile(HostPath());
  Load();
  EXPECT_EQ(+settings.proxyPort, 3128u);
  settings.proxyPort = 1;
  EXPECT_NE(Save(), 0u);
  EXPECT_EQ(ReadFile(HostPath()), before);
  EXPECT_EQ(Siblings().size(), 1u);
}

// A save that fails at any step leaves the previous file whole and says so once: one line on
// the standard error with the file's name and the reason, and the same line in the event log.
TEST_F(SettingsFile, FailedSaveLeavesThePreviousFileAndSaysWhy) {
  CreateEventLog();
  struct Case {
    const char *call;
    ULONG code;
    bool inMissingFolder; // the file's folder does not exist yet, so it is made first
    const char *reason;
  } cases[] = {
      {"DosOpen", ERROR_ACCESS_DENIED, false, "rc = 5 (access denied)"},
      {"DosOpen", ERROR_TOO_MANY_OPEN_FILES, false, "rc = 4 (too many open files)"},
      {"DosWrite", ERROR_DISK_FULL, false, "rc = 112 (disk full)"},
      {"DosClose", ERROR_WRITE_FAULT, false, "rc = 29 (write fault)"},
      {"DosCreateDir", ERROR_ACCESS_DENIED, true, "rc = 5 (access denied)"},
      {"DosCreateDir", ERROR_DISK_FULL, true, "rc = 112 (disk full)"},
  };
  const std::string full = testsettings::Bytes(FullContents()).substr(0, 1678);
  WriteFile(HostPath(), full);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + c.reason);
    std::string host = c.inMissingFolder ? Dir() + "/not-yet/tarsel.ini" : HostPath();
    std::string name = host;
    for (char &ch : name)
      if (ch == '/') ch = '\\';
    settingsPath = name.data();
    if (!c.inMissingFolder) WriteFile(host, full);
    std::vector<char> before = ReadFile(host);
    Load();
    settings.proxyPort = 1;
    size_t logBefore = LogLines().size();
    pmtest::FailNext(c.call, c.code);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Save(), c.code);
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string line = "Settings not saved to " + host + ": " + c.reason;
    EXPECT_EQ(err, line + "\n");
    std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), logBefore + 1);
    EXPECT_EQ(log.back().substr(21), line + "\n") << "after its time stamp";
    EXPECT_EQ(ReadFile(host), before);
    EXPECT_EQ(Siblings().size(), 1u) << "no half-written sibling stays behind";
    if (c.inMissingFolder) {
      EXPECT_NE(access((Dir() + "/not-yet").c_str(), F_OK), 0);
    }
  }
}

// The record as the current writer makes it of FullContents.
SettingsRecord FullRecord() {
  SettingsRecord r;
  std::string bytes = testsettings::Bytes(FullContents());
  memcpy(&r, bytes.data(), sizeof(r));
  return r;
}

TEST_F(SettingsFile, DamagedValuesAreMadeSoundOnLoad) {
  struct Case {
    const char *what;
    void (*damage)(SettingsRecord &);
    bool (*check)(const Settings &, const Forecast &, const RefreshStatus &);
  };
  const Case cases[] = {
      {"dayCount above 10", [](SettingsRecord &r) { r.forecast.dayCount = 11; },
       [](const Settings &, const Forecast &f, const RefreshStatus &) { return f.dayCount == 10; }},
      {"negative dayCount", [](SettingsRecord &r) { r.forecast.dayCount = -3; },
       [](const Settings &, const Forecast &f, const RefreshStatus &) { return f.dayCount == 0; }},
      {"class above 6", [](SettingsRecord &r) { r.forecast.days[1].conditionClass = 9; },
       [](const Settings &, const Forecast &f, const RefreshStatus &) {
         return f.days[1].conditionClass == 6;
       }},
      {"negative class", [](SettingsRecord &r) { r.forecast.days[0].conditionClass = -1; },
       [](const Settings &, const Forecast &f, const RefreshStatus &) {
         return f.days[0].conditionClass == 6;
       }},
      {"source above 2", [](SettingsRecord &r) { r.source = 7; },
       [](const Settings &s, const Forecast &, const RefreshStatus &) { return s.source == 2; }},
      {"another command as view", [](SettingsRecord &r) { r.viewCommand = 505; },
       [](const Settings &s, const Forecast &, const RefreshStatus &) {
         return s.viewCommand == 504;
       }},
      {"view 0 stays", [](SettingsRecord &r) { r.viewCommand = 0; },
       [](const Settings &s, const Forecast &, const RefreshStatus &) { return s.viewCommand == 0; }},
      {"unterminated texts",
       [](SettingsRecord &r) {
         memset(r.url[2], 'u', sizeof(r.url[2]));
         memset(r.proxyHost, 'h', sizeof(r.proxyHost));
         memset(r.proxyUser, 'n', sizeof(r.proxyUser));
         memset(r.statusText, 's', sizeof(r.statusText));
         memset(r.forecast.days[9].dayName, 'd', 16);
         memset(r.forecast.days[9].condition, 'c', 21);
       },
       [](const Settings &s, const Forecast &f, const RefreshStatus &status) {
         return strlen(s.url[2]) == 255 && strlen(s.proxyHost) == 63 &&
                strlen(s.proxyUser) == 31 && strlen(status.text) == 255 &&
                strlen(f.days[9].label) == 15 && strlen(f.days[9].condition) == 20 &&
                s.proxyPort == 3128;
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SettingsRecord r = FullRecord();
    c.damage(r);
    WriteFile(HostPath(), &r, sizeof(r));
    Load();
    EXPECT_TRUE(c.check(settings, forecast, status));
    // What was not damaged is kept as read.
    EXPECT_STREQ(settings.url[0], "http://a.example/x");
    EXPECT_EQ(+settings.windowX, 123);
  }
}

// What the file does not know comes back from a load and a save behind what it does: the
// chunks of a later program, byte for byte.
TEST_F(SettingsFile, ChunksThisProgramDoesNotKnowSurviveALoadAndASave) {
  SettingsContents full = FullContents();
  std::string file = testsettings::Bytes(full);
  // A chunk of another tag, payload "hello", with its CRC.
  std::string chunk = std::string("ABCD") + std::string("\x01\x00\x09\x00", 4) + "hello";
  uint32_t crc = Crc32(chunk.data(), chunk.size());
  chunk.append((const char *)&crc, 4);
  WriteFile(HostPath(), file + chunk);
  Load();
  settings.windowX = 7; // a change of this run
  ASSERT_EQ(Save(), 0u);
  std::vector<char> saved = ReadFile(HostPath());
  full.settings.windowX = 7;
  memset(full.settings.proxyPassword, 0, sizeof(full.settings.proxyPassword));
  std::string expected = testsettings::Bytes(full) + chunk;
  EXPECT_EQ(std::string(saved.begin(), saved.end()), expected);
}

} // namespace
