// Start-up and shutdown, run in-process through the program's own entry point.
#include <gtest/gtest.h>
#include <QTimer>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "app/settings.h"
#include "app/tarsel.h"
#include "pmtest.h"
#include "res/resids.h"

int TarselMain(int argc, char *argv[]);

namespace {

std::string ExeDir() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  path[n > 0 ? n : 0] = '\0';
  std::string s(path);
  return s.substr(0, s.rfind('/'));
}

std::string IniPath() { return ExeDir() + "/tarsel.ini"; }

off_t FileSize(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

int RunMain(std::function<void()> whileShown = nullptr) {
  char name[] = "PROG.EXE";
  char *argv[] = {name, nullptr};
  QTimer::singleShot(0, [whileShown] {
    if (whileShown) whileShown();
    if (hwndMain) WinPostMsg(hwndMain, WM_CLOSE, 0, 0);
  });
  return TarselMain(1, argv);
}

class Startup : public ::testing::Test {
protected:
  void SetUp() override {
    pmtest::Init();
    pmtest::RecordMessageBoxes();
    pmtest::TakeMessageBoxes();
    unlink(IniPath().c_str());
    memset(&settings, 0, sizeof(settings));
    hwndMain = NULLHANDLE;
  }
  void TearDown() override {
    pmtest::ClearFailures();
    unlink(IniPath().c_str());
  }
};

TEST(SettingsPath, BuiltFromTheExecutableName) {
  struct Case {
    const char *exe, *expected;
  } cases[] = {
      {"C:\\TOOLS\\WX\\PROG.EXE", "C:\\TOOLS\\WX\\tarsel.ini"},
      {"PROG.EXE", "tarsel.ini"},
      {"D:PROG.EXE", "tarsel.ini"},
      {"\\PROG.EXE", "\\tarsel.ini"},
      {"C:/TOOLS/PROG.EXE", "tarsel.ini"}, // only a backslash separates directories
      {"", "tarsel.ini"},
  };
  for (const Case &c : cases) {
    char *path = MakeSettingsPath(c.exe);
    EXPECT_STREQ(path, c.expected) << c.exe;
    free(path);
  }
}

TEST(SettingsPath, RealExecutableLandsBesideIt) {
  char name[1024];
  ASSERT_EQ(DosQueryModuleName(NULLHANDLE, sizeof(name), name), 0u);
  char *path = MakeSettingsPath(name);
  std::string expected = IniPath();
  for (char &c : expected)
    if (c == '/') c = '\\';
  EXPECT_EQ(std::string(path), expected);
  free(path);
}

TEST_F(Startup, FailuresShowTheirBoxAndEndWithOneAndNoFile) {
  struct Case {
    const char *call;
    const char *text;
  } cases[] = {
      {"WinInitialize", "WinInitialize() failed!"},
      {"WinCreateMsgQueue", "WinCreateMsgQueue() failed!"},
      {"WinLoadDlg:250", "Could Not Create Main Window"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.call);
    pmtest::FailNext(c.call, 1);
    EXPECT_EQ(RunMain(), 1);
    auto boxes = pmtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].style, 0x4040u);
    EXPECT_EQ(boxes[0].owner, HWND_DESKTOP);
    EXPECT_EQ(FileSize(IniPath()), -1) << "nothing is written on a failed start";
    pmtest::Init(); // the anchor block may have been released
    WinInitialize(0);
    WinCreateMsgQueue(pmtest::Init(), 0);
  }
}

TEST_F(Startup, FirstStartAtTheOriginThenCloseWritesTheFile) {
  RECTL where{-1, -1, -1, -1};
  bool visible = false;
  HPOINTER icon = 0;
  EXPECT_EQ(RunMain([&] {
              where = pmtest::Geometry(hwndMain);
              visible = pmtest::Visible(hwndMain);
              icon = LONGFROMMR(WinSendMsg(hwndMain, WM_QUERYICON, 0, 0));
            }),
            0);
  EXPECT_TRUE(visible);
  EXPECT_EQ(where.xLeft, 0);
  EXPECT_EQ(where.yBottom, 0);
  EXPECT_NE(icon, 0u);
  EXPECT_EQ(FileSize(IniPath()), 1678);
  EXPECT_EQ(pmtest::TakeMessageBoxes().size(), 0u);
}

TEST_F(Startup, MissingIconStartsWithoutIconOrBox) {
  pmtest::FailNext("WinLoadPointer:250", 0);
  HPOINTER icon = 1;
  EXPECT_EQ(RunMain([&] { icon = LONGFROMMR(WinSendMsg(hwndMain, WM_QUERYICON, 0, 0)); }), 0);
  EXPECT_EQ(icon, 0u);
  EXPECT_EQ(pmtest::TakeMessageBoxes().size(), 0u);
  EXPECT_EQ(FileSize(IniPath()), 1678);
}

TEST_F(Startup, MovedWindowComesBackToTheSamePlace) {
  EXPECT_EQ(RunMain([] { WinSetWindowPos(hwndMain, HWND_TOP, 140, 95, 0, 0, SWP_MOVE); }), 0);
  memset(&settings, 0, sizeof(settings));
  RECTL where{};
  EXPECT_EQ(RunMain([&] { where = pmtest::Geometry(hwndMain); }), 0);
  EXPECT_EQ(where.xLeft, 140);
  EXPECT_EQ(where.yBottom, 95);
}

TEST_F(Startup, EnterAndEscapeDoNotCloseTheMainWindow) {
  bool stillThere = false;
  EXPECT_EQ(RunMain([&] {
              pmtest::Key(hwndMain, Qt::Key_Return);
              pmtest::Key(hwndMain, Qt::Key_Escape);
              pmtest::RunUntilIdle();
              stillThere = pmtest::Visible(hwndMain);
            }),
            0);
  EXPECT_TRUE(stillThere);
}

} // namespace
