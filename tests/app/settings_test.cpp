// The settings and their file: defaults, odd files, the password, failed saves.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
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

// A user id that no account has here.
const uid_t kOtherUser = 54321;

// What fn gives, run in a child process that has become user `uid` (as `setpriv --reuid`
// would start it); "" when the child gave nothing.
std::string InChildAs(uid_t uid, const std::function<std::string()> &fn) {
  int out[2];
  if (pipe(out) != 0) return "";
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    if (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0)
      _exit(1);
    std::string text = fn();
    _exit(write(out[1], text.data(), text.size()) == (ssize_t)text.size() ? 0 : 1);
  }
  close(out[1]);
  std::string text;
  char buffer[512];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof(buffer))) > 0) text.append(buffer, (size_t)n);
  close(out[0]);
  waitpid(pid, nullptr, 0);
  return text;
}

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

// The record as the current writer makes it of FullContents.
SettingsRecord FullRecord() {
  SettingsRecord r;
  std::string bytes = testsettings::Bytes(FullContents());
  memcpy(&r, bytes.data(), sizeof(r));
  return r;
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
  zero.rainChance = DEFAULT_RAIN_CHANCE; // no TRSO: the options' defaults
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

// A settings file that is there but cannot be read is never saved over: the run holds the
// defaults, not what the file holds. Each save says so in the one line a failed save gives.
// A short file is no such file: its bytes, then zeros, and it is saved as usual.
TEST_F(SettingsFile, AFileThatCouldNotBeReadIsLeftAsItIs) {
  struct Case {
    const char *what;
    std::function<void(const std::string &)> prepare; // makes the file at the path
    const char *reason;                              // "" when the save goes ahead
  } cases[] = {
      {"a pipe, which the start must not wait on",
       [](const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "rc = 1901 (not a regular file)"},
      {"a folder", [](const std::string &p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); },
       "rc = 5 (access denied)"},
      {"a file whose read fails",
       [](const std::string &p) {
         SettingsRecord r = FullRecord();
         WriteFile(p, &r, sizeof(r));
         pmtest::FailNext("DosRead", ERROR_READ_FAULT);
       },
       "rc = 30 (read fault)"},
      {"a short file",
       [](const std::string &p) {
         SettingsRecord r = FullRecord();
         WriteFile(p, &r, 600);
       },
       ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = HostPath();
    c.prepare(path);
    struct stat before;
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
    std::vector<char> bytes = S_ISREG(before.st_mode) ? ReadFile(path) : std::vector<char>();
    Load();
    ::testing::internal::CaptureStderr();
    APIRET rc = Save();
    std::string err = ::testing::internal::GetCapturedStderr();
    struct stat after;
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    if (!*c.reason) {
      EXPECT_EQ(rc, 0u);
      EXPECT_EQ(err, "");
      EXPECT_EQ(+settings.source, 1) << "its bytes were read";
      EXPECT_EQ(+settings.viewCommand, 0u) << "the rest is zero";
      EXPECT_EQ(ReadFile(path).size(), 1706u);
    } else {
      EXPECT_NE(rc, 0u);
      EXPECT_EQ(err, "Settings not saved to " + path + ": " + c.reason + "\n");
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_ino, before.st_ino);
      if (S_ISREG(after.st_mode)) {
        EXPECT_EQ(ReadFile(path), bytes);
      }
      // A file that could not be opened gives the defaults; a failed read, what it delivered.
      if (!S_ISREG(before.st_mode)) {
        EXPECT_STREQ(settings.url[0], "http://www.usatoday.com/weather/basemaps/europe/nw260630.htm");
      }
    }
    EXPECT_EQ(Siblings().size(), 1u);
    if (S_ISDIR(after.st_mode)) rmdir(path.c_str());
    unlink(path.c_str());
    pmtest::ClearFailures();
  }
}

// A file its user may write but not read (mode 200), as a user who is not root meets it: the
// close must not write the defaults over the file it could not read.
TEST_F(SettingsFile, AWriteOnlyFileIsLeftAsItIs) {
  if (geteuid() != 0) GTEST_SKIP() << "the file's user is played by root's child changing its ids";
  SettingsRecord r = FullRecord();
  WriteFile(HostPath(), &r, sizeof(r));
  std::vector<char> before = ReadFile(HostPath());
  ASSERT_EQ(chown(HostPath().c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(chmod(HostPath().c_str(), 0200), 0);
  ASSERT_EQ(chmod(Dir().c_str(), 0777), 0);
  std::string err = InChildAs(kOtherUser, [] {
    LoadSettings(nullptr);
    ::testing::internal::CaptureStderr();
    APIRET rc = SaveSettings(nullptr);
    std::string line = ::testing::internal::GetCapturedStderr();
    return std::to_string(rc) + " " + std::to_string(settings.proxyPort) + " " + line;
  });
  EXPECT_EQ(err, "5 8080 Settings not saved to " + HostPath() + ": rc = 5 (access denied)\n");
  EXPECT_EQ(ReadFile(HostPath()), before);
  EXPECT_EQ(Siblings().size(), 1u);
}

// Saved through a link the user keeps (a dotfile manager's, into a repository): the file it
// leads to is replaced, beside itself, and the link stays as it was. A link that someone else
// could have made, or that leads to what is not the user's own file, is left alone, and the
// save says why.
TEST_F(SettingsFile, ASaveThroughALinkReplacesTheFileItLeadsTo) {
  const std::string repo = Dir() + "/repo";
  ASSERT_EQ(mkdir(repo.c_str(), 0700), 0);
  const std::string target = repo + "/tarsel.ini";
  struct Case {
    const char *what;
    std::function<void()> prepare; // makes HostPath() a link
    const char *reason;            // "" when the save goes through
  } cases[] = {
      {"an absolute link", [&] { ASSERT_EQ(symlink(target.c_str(), HostPath().c_str()), 0); },
       ""},
      {"a relative link", [&] { ASSERT_EQ(symlink("repo/tarsel.ini", HostPath().c_str()), 0); },
       ""},
      {"a link to a link",
       [&] {
         ASSERT_EQ(symlink("tarsel.ini", (repo + "/current.ini").c_str()), 0);
         ASSERT_EQ(symlink("repo/current.ini", HostPath().c_str()), 0);
       },
       ""},
      {"a link to another user's file",
       [&] {
         ASSERT_EQ(chown(target.c_str(), kOtherUser, kOtherUser), 0);
         ASSERT_EQ(symlink(target.c_str(), HostPath().c_str()), 0);
       },
       "rc = 1903 (belongs to another user)"},
      {"another user's link",
       [&] {
         ASSERT_EQ(symlink(target.c_str(), HostPath().c_str()), 0);
         ASSERT_EQ(lchown(HostPath().c_str(), kOtherUser, kOtherUser), 0);
       },
       "rc = 1903 (belongs to another user)"},
      {"a link to nothing",
       [&] { ASSERT_EQ(symlink((repo + "/gone.ini").c_str(), HostPath().c_str()), 0); },
       "rc = 2 (file not found)"},
      {"a link to a pipe",
       [&] {
         ASSERT_EQ(mkfifo((repo + "/pipe").c_str(), 0600), 0);
         ASSERT_EQ(symlink((repo + "/pipe").c_str(), HostPath().c_str()), 0);
       },
       "rc = 1901 (not a regular file)"},
      {"a link to a read-only file",
       [&] {
         ASSERT_EQ(chmod(target.c_str(), 0444), 0);
         ASSERT_EQ(symlink(target.c_str(), HostPath().c_str()), 0);
       },
       "rc = 5 (access denied)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (strstr(c.what, "another user") && geteuid() != 0) continue; // chown needs root
    SettingsRecord old = FullRecord();
    WriteFile(target, &old, sizeof(old));
    chmod(target.c_str(), 0640);
    c.prepare();
    char link[512];
    ssize_t n = readlink(HostPath().c_str(), link, sizeof(link));
    ASSERT_GT(n, 0);
    std::string linkBefore(link, (size_t)n);
    struct stat was;
    ASSERT_EQ(stat(target.c_str(), &was), 0);
    std::vector<char> bytes = ReadFile(target);

    Load();
    bool readThrough = !strstr(c.what, "nothing") && !strstr(c.what, "pipe");
    if (readThrough) {
      EXPECT_EQ(+settings.proxyPort, 3128u) << "read through the link";
    }
    settings.proxyPort = 4242;
    ::testing::internal::CaptureStderr();
    APIRET rc = Save();
    std::string err = ::testing::internal::GetCapturedStderr();

    struct stat st;
    ASSERT_EQ(lstat(HostPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    n = readlink(HostPath().c_str(), link, sizeof(link));
    EXPECT_EQ(std::string(link, n > 0 ? (size_t)n : 0), linkBefore);
    if (!*c.reason) {
      EXPECT_EQ(rc, 0u);
      EXPECT_EQ(err, "");
      std::vector<char> file = ReadFile(target);
      ASSERT_EQ(file.size(), 1706u);
      SettingsRecord saved;
      memcpy(&saved, file.data(), sizeof(saved));
      EXPECT_EQ(+saved.proxyPort, 4242u);
      ASSERT_EQ(stat(target.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u) << "the file keeps its mode";
      EXPECT_NE(st.st_ino, was.st_ino) << "replaced whole, not written in place";
    } else {
      EXPECT_NE(rc, 0u);
      EXPECT_EQ(err, "Settings not saved to " + HostPath() + ": " + c.reason + "\n");
      EXPECT_EQ(ReadFile(target), bytes);
    }
    std::vector<std::string> nearTarget;
    FILE *p = popen(("ls -A " + repo).c_str(), "r");
    char line[512];
    while (p && fgets(line, sizeof(line), p))
      if (!strstr(line, "current.ini") && !strstr(line, "pipe")) nearTarget.emplace_back(line);
    if (p) pclose(p);
    EXPECT_EQ(nearTarget, std::vector<std::string>{"tarsel.ini\n"}) << "a sibling stayed behind";
    EXPECT_EQ(Siblings().size(), 2u) << "the link and the repository, nothing else";
    unlink(HostPath().c_str());
    unlink((repo + "/current.ini").c_str());
    unlink((repo + "/pipe").c_str());
    chmod(target.c_str(), 0644);
    ASSERT_EQ(chown(target.c_str(), geteuid(), getegid()), 0);
  }
}

// A stored place that the placement's sums could not hold is brought within reach on load;
// every place a desktop can have is kept as it was.
TEST_F(SettingsFile, WindowPlacesAreClampedOnLoad) {
  struct Case {
    int32_t x, y, wantX, wantY;
  } cases[] = {
      {INT32_MIN, INT32_MAX, -WINDOW_PLACE_MAX, WINDOW_PLACE_MAX},
      {INT32_MAX, INT32_MIN, WINDOW_PLACE_MAX, -WINDOW_PLACE_MAX},
      {-1000001, 1000001, -WINDOW_PLACE_MAX, WINDOW_PLACE_MAX},
      {-1000000, 1000000, -1000000, 1000000},
      {3000, -500, 3000, -500},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    SettingsRecord r = FullRecord();
    r.windowX = c.x;
    r.windowY = c.y;
    WriteFile(HostPath(), &r, sizeof(r));
    Load();
    EXPECT_EQ(+settings.windowX, c.wantX);
    EXPECT_EQ(+settings.windowY, c.wantY);
    EXPECT_EQ(+settings.proxyPort, 3128u);
  }
}

// Temperatures are kept as the file holds them, whatever they are; only the view leaves out
// what no weather has.
TEST_F(SettingsFile, ImplausibleTemperaturesAreKeptAsStored) {
  SettingsRecord r = FullRecord();
  r.forecast.days[0].high = std::numeric_limits<float>::quiet_NaN();
  r.forecast.days[1].low = std::numeric_limits<float>::infinity();
  r.forecast.days[2].high = 1e30f;
  WriteFile(HostPath(), &r, sizeof(r));
  Load();
  for (int i = 0; i < FORECAST_DAYS; ++i) {
    EXPECT_EQ(memcmp(&forecast.days[i].high, &r.forecast.days[i].high, 4), 0) << i;
    EXPECT_EQ(memcmp(&forecast.days[i].low, &r.forecast.days[i].low, 4), 0) << i;
  }
  EXPECT_FALSE(ShowableTemperature(forecast.days[0].high));
  EXPECT_FALSE(ShowableTemperature(forecast.days[1].low));
  EXPECT_FALSE(ShowableTemperature(forecast.days[2].high));
  EXPECT_TRUE(ShowableTemperature(forecast.days[2].low));
  ASSERT_EQ(Save(), 0u);
  std::vector<char> file = ReadFile(HostPath());
  EXPECT_EQ(memcmp(file.data() + 782, &r.forecast, sizeof(r.forecast)), 0);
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
