// The settings record and its file: defaults, odd files, the password, failed saves.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/eventlog.h"
#include "app/settings.h"
#include "app/tarsel.h"
#include "pmtest.h"

namespace {

std::string Dir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/tarsel-settings-XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  return dir;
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

class Settings : public ::testing::Test {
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
  }
  void TearDown() override {
    chmod(HostPath().c_str(), 0644);
    unlink(HostPath().c_str());
    pmtest::ClearFailures();
  }
};

SettingsRecord FullRecord() {
  SettingsRecord r;
  memset(&r, 0, sizeof(r));
  r.source = 1;
  strcpy(r.url[0], "http://a.example/x");
  strcpy(r.url[1], "http://b.example/y");
  strcpy(r.url[2], "http://c.example/z?id=1");
  r.showIcon = 1;
  r.charsetCodepage = 1251;
  r.celsius = 0;
  r.forecast.dayCount = 3;
  for (int i = 0; i < 10; ++i) {
    snprintf(r.forecast.days[i].dayName, 16, "Day %d", i);
    snprintf(r.forecast.days[i].condition, 21, "Cond %d", i);
    r.forecast.days[i].conditionClass = i % 7;
    r.forecast.days[i].high = 10.5f + i;
    r.forecast.days[i].low = -3.25f - i;
  }
  r.viewCommand = 502;
  strcpy(r.proxyHost, "proxy.example");
  r.proxyPort = 3128;
  strcpy(r.proxyUser, "user");
  strcpy(r.proxyPassword, "secret");
  r.windowX = 123;
  r.windowY = -45;
  strcpy(r.statusText, "Done.");
  r.lastRefreshFailed = 0;
  return r;
}

TEST_F(Settings, MissingFileGivesDefaults) {
  LoadSettings();
  EXPECT_EQ(+settings.source, 0);
  EXPECT_STREQ(settings.url[0], "http://www.usatoday.com/weather/basemaps/europe/nw260630.htm");
  EXPECT_STREQ(settings.url[1], "http://www.cnn.com/WEATHER/eu/Russia/St.PetersburgULLL.html");
  EXPECT_STREQ(settings.url[2], "http://weather.rambler.ru/db/weather/index.html?id=248");
  EXPECT_EQ(+settings.celsius, 1);
  EXPECT_EQ(+settings.viewCommand, 504u);
  EXPECT_EQ(+settings.proxyPort, 8080u);
  EXPECT_EQ(+settings.forecast.dayCount, 0);
  EXPECT_EQ(+settings.windowX, 0);
  EXPECT_EQ(+settings.windowY, 0);
  EXPECT_EQ(settings.proxyHost[0], 0);
  EXPECT_EQ(+settings.showIcon, 0);
  EXPECT_EQ(+settings.charsetCodepage, 0u);
  // Nothing is written until the first save.
  EXPECT_NE(access(HostPath().c_str(), F_OK), 0);
  EXPECT_EQ(SaveSettings(), 0u);
  EXPECT_EQ(ReadFile(HostPath()).size(), 1678u);
}

TEST_F(Settings, ZeroByteFileGivesAllZeroRecord) {
  WriteFile(HostPath(), "", 0);
  settings.celsius = 5; // the load replaces whatever was there
  LoadSettings();
  SettingsRecord zero;
  memset(&zero, 0, sizeof(zero));
  EXPECT_EQ(memcmp(&settings, &zero, sizeof(zero)), 0);
  EXPECT_EQ(+settings.viewCommand, 0u);
  EXPECT_EQ(+settings.proxyPort, 0u);
}

TEST_F(Settings, ShortFileFillsFromTheStartAndLeavesTheRestZero) {
  SettingsRecord r = FullRecord();
  WriteFile(HostPath(), &r, 258); // source and url[0] only
  LoadSettings();
  EXPECT_EQ(+settings.source, 1);
  EXPECT_STREQ(settings.url[0], "http://a.example/x");
  EXPECT_EQ(settings.url[1][0], 0); // byte 258 on was not in the file
  EXPECT_EQ(+settings.celsius, 0);
  EXPECT_EQ(+settings.proxyPort, 0u);
  EXPECT_EQ(+settings.viewCommand, 0u);
}

TEST_F(Settings, LongFileIgnoresTheTailAndTheNextSaveIsExact) {
  SettingsRecord r = FullRecord();
  std::vector<char> bytes((char *)&r, (char *)&r + sizeof(r));
  bytes.insert(bytes.end(), 77, 'x');
  WriteFile(HostPath(), bytes.data(), bytes.size());
  LoadSettings();
  EXPECT_EQ(+settings.proxyPort, 3128u);
  EXPECT_EQ(SaveSettings(), 0u);
  EXPECT_EQ(ReadFile(HostPath()).size(), 1678u);
}

TEST_F(Settings, RoundTripKeepsEveryFieldButThePassword) {
  settings = FullRecord();
  ASSERT_EQ(SaveSettings(), 0u);
  // The password stays in memory for this run.
  EXPECT_STREQ(settings.proxyPassword, "secret");
  std::vector<char> file = ReadFile(HostPath());
  ASSERT_EQ(file.size(), 1678u);
  for (size_t i = 1378; i < 1410; ++i) EXPECT_EQ(file[i], 0) << "password byte " << i;

  memset(&settings, 0, sizeof(settings));
  LoadSettings();
  SettingsRecord expected = FullRecord();
  memset(expected.proxyPassword, 0, sizeof(expected.proxyPassword));
  EXPECT_EQ(memcmp(&settings, &expected, sizeof(expected)), 0);
}

TEST_F(Settings, ReadOnlyFileIsReadAndLeftUntouched) {
  SettingsRecord r = FullRecord();
  WriteFile(HostPath(), &r, sizeof(r));
  chmod(HostPath().c_str(), 0444);
  std::vector<char> before = ReadFile(HostPath());
  LoadSettings();
  EXPECT_EQ(+settings.proxyPort, 3128u);
  settings.proxyPort = 1;
  EXPECT_NE(SaveSettings(), 0u);
  EXPECT_EQ(ReadFile(HostPath()), before);
  EXPECT_EQ(Siblings().size(), 1u);
}

// A save that fails at any step leaves the previous file whole and says so once: one line on
// the standard error with the file's name and the reason, and the same line in the event log.
TEST_F(Settings, FailedSaveLeavesThePreviousFileAndSaysWhy) {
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
  SettingsRecord old = FullRecord();
  WriteFile(HostPath(), &old, sizeof(old));
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + c.reason);
    std::string host = c.inMissingFolder ? Dir() + "/not-yet/tarsel.ini" : HostPath();
    std::string name = host;
    for (char &ch : name)
      if (ch == '/') ch = '\\';
    settingsPath = name.data();
    SettingsRecord r = FullRecord();
    if (!c.inMissingFolder) WriteFile(host, &r, sizeof(r));
    std::vector<char> before = ReadFile(host);
    LoadSettings();
    settings.proxyPort = 1;
    size_t logBefore = LogLines().size();
    pmtest::FailNext(c.call, c.code);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SaveSettings(), c.code);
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

TEST_F(Settings, DamagedValuesAreMadeSoundOnLoad) {
  struct Case {
    const char *what;
    void (*damage)(SettingsRecord &);
    bool (*check)(const SettingsRecord &);
  };
  const Case cases[] = {
      {"dayCount above 10", [](SettingsRecord &r) { r.forecast.dayCount = 11; },
       [](const SettingsRecord &r) { return r.forecast.dayCount == 10; }},
      {"negative dayCount", [](SettingsRecord &r) { r.forecast.dayCount = -3; },
       [](const SettingsRecord &r) { return r.forecast.dayCount == 0; }},
      {"class above 6", [](SettingsRecord &r) { r.forecast.days[1].conditionClass = 9; },
       [](const SettingsRecord &r) { return r.forecast.days[1].conditionClass == 6; }},
      {"negative class", [](SettingsRecord &r) { r.forecast.days[0].conditionClass = -1; },
       [](const SettingsRecord &r) { return r.forecast.days[0].conditionClass == 6; }},
      {"source above 2", [](SettingsRecord &r) { r.source = 7; },
       [](const SettingsRecord &r) { return r.source == 2; }},
      {"another command as view", [](SettingsRecord &r) { r.viewCommand = 505; },
       [](const SettingsRecord &r) { return r.viewCommand == 504; }},
      {"view 0 stays", [](SettingsRecord &r) { r.viewCommand = 0; },
       [](const SettingsRecord &r) { return r.viewCommand == 0; }},
      {"unterminated texts",
       [](SettingsRecord &r) {
         memset(r.url[2], 'u', sizeof(r.url[2]));
         memset(r.proxyHost, 'h', sizeof(r.proxyHost));
         memset(r.proxyUser, 'n', sizeof(r.proxyUser));
         memset(r.statusText, 's', sizeof(r.statusText));
         memset(r.forecast.days[9].dayName, 'd', 16);
         memset(r.forecast.days[9].condition, 'c', 21);
       },
       [](const SettingsRecord &r) {
         return strlen(r.url[2]) == 255 && strlen(r.proxyHost) == 63 &&
                strlen(r.proxyUser) == 31 && strlen(r.statusText) == 255 &&
                strlen(r.forecast.days[9].dayName) == 15 &&
                strlen(r.forecast.days[9].condition) == 20 && r.proxyPort == 3128;
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SettingsRecord r = FullRecord();
    c.damage(r);
    WriteFile(HostPath(), &r, sizeof(r));
    LoadSettings();
    EXPECT_TRUE(c.check(settings));
    // What was not damaged is kept as read.
    EXPECT_STREQ(settings.url[0], "http://a.example/x");
    EXPECT_EQ(+settings.windowX, 123);
  }
}

} // namespace
