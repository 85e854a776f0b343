// Start-up and shutdown, run in-process through the program's own entry point.
#include <gtest/gtest.h>
#include <QTimer>
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tempdir.h"
#include "app/tarsel.h"
#include "core/eventlog.h"
#include "core/settings.h"
#include "core/settingsfile.h"
#include "tests/settingsimage.h"
#include "platform/dos/paths.h"
#include "platform/testseam.h"
#include "pmtest.h"
#include "res/resids.h"

// Runs the program's own entry point inside the test process and checks what a start, a failed
// start and a close leave behind: window position, message boxes, exit code, stderr, event log and
// settings file. RunMain queues a callback and then a close before it enters TarselMain, so a test
// acts on the window while the program's message loop runs. The fixtures reset state that the runs
// share, such as the global settings, the recorded boxes, injected failures and environment
// variables. Starting without a display is tested by spawning the real executable instead, with an
// environment built for each case.
int TarselMain(int argc, char *argv[]);

namespace {

// readlink does not terminate its result, so one byte of the buffer is held back for the NUL. If
// it fails, n is -1 and the function returns an empty string.
std::string ExeDir() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  path[n > 0 ? n : 0] = '\0';
  std::string s(path);
  return s.substr(0, s.rfind('/'));
}

// The Startup fixture deletes this file before and after every test, so a settings file kept
// beside the test binary does not survive a run.
std::string IniPath() { return ExeDir() + "/tarsel.ini"; }

// A missing file gives -1 and an empty one 0, so the tests can tell "nothing was written" from
// "written but empty".
off_t FileSize(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Blocks until TarselMain returns and hands back its exit code. Everything a test wants to do with
// the open window has to go into whileShown, because the window has been told to close by the time
// the call ends.
int RunMain(std::function<void()> whileShown = nullptr) {
  // TarselMain takes char *, so the name is a writable array and not a literal; the list ends with
  // a null pointer as argv does for a real main.
  char name[] = "PROG.EXE";
  char *argv[] = {name, nullptr};
  // The timer is set before the entry point is called and fires once events are processed.
  // WM_CLOSE is posted, not sent, so the callback has finished before the close is handled;
  // without a main window nothing is posted.
  QTimer::singleShot(0, [whileShown] {
    if (whileShown) whileShown();
    if (hwndMain) WinPostMsg(hwndMain, WM_CLOSE, 0, 0);
  });
  return TarselMain(1, argv);
}

// Fixture for in-process starts with the settings file beside the test binary. Each test begins
// with no file, zeroed settings and no main window handle, so its outcome does not depend on the
// test before it.
class Startup : public ::testing::Test {
protected:
  void SetUp() override {
    pmtest::Init();
    pmtest::RecordMessageBoxes();
    // The result is dropped on purpose: taking the boxes empties the record, and the tests count
    // boxes from zero.
    pmtest::TakeMessageBoxes();
    unlink(IniPath().c_str());
    memset(&settings, 0, sizeof(settings));
    hwndMain = NULLHANDLE;
  }
  void TearDown() override {
    // An injected failure that the test never reached would otherwise strike in a later test.
    pmtest::ClearFailures();
    unlink(IniPath().c_str());
  }
};

// The one bounded copy: cut to the buffer, cut to the length asked for, ended by the source's
// terminator, and never reading past the bytes it may copy (a field without its terminator).
TEST(BoundedCopy, CutsTerminatesAndStaysInsideItsSource) {
  // Eight bytes hold at most seven letters and the NUL, so "abcdefghij" with a length of 100 comes
  // out as "abcdefg", while "abcdef" with a length of 2 comes out as "ab".
  char out[8];
  const struct {
    const char *src;
    size_t length;
    const char *want;
  } cases[] = {
      {"abc", 100, "abc"},       {"abcdefghij", 100, "abcdefg"}, {"abcdef", 2, "ab"},
      {"", 100, ""},             {"ab\0cd", 100, "ab"},          {"abc", 0, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.src);
    // Filling the buffer with a letter makes a missing terminator visible, and keeps the text of
    // the previous case from passing for a result.
    memset(out, 'x', sizeof out);
    CopyTextPart(out, sizeof out, c.src, c.length);
    EXPECT_STREQ(out, c.want);
  }
  // A full field of 4 bytes with no terminator, copied into a buffer of its own size. It is
  // held on the heap with nothing after it, so an address-sanitized build sees a read past it.
  std::vector<char> field = {'w', 'x', 'y', 'z'};
  // The buffer is as large as the source field, so the terminator costs the last letter: "wxyz"
  // becomes "wxy".
  char same[4];
  CopyText(same, field.data(), sizeof same);
  EXPECT_STREQ(same, "wxy");
  memset(out, 'x', sizeof out);
  CopyText(out, "abcdefghij", sizeof out);
  EXPECT_STREQ(out, "abcdefg");
}

// The file name replaces whatever follows the last backslash. "D:PROG.EXE" has no backslash, so
// the whole string goes, drive letter included, and the plain file name is left.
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
    // The returned path belongs to the caller and is released with free().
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
  // The module name comes with backslashes, while IniPath is built from a Linux path, so the
  // expected value is converted before the comparison.
  for (char &c : expected)
    if (c == '/') c = '\\';
  EXPECT_EQ(std::string(path), expected);
  free(path);
}

// Each case makes one call of the start sequence fail and expects exactly one box, exit code 1 and
// no settings file.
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
    // This has to be an ASSERT: the following lines read boxes[0], which does not exist when no
    // box was recorded.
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

// The real program, started where its display cannot be opened: WinInitialize fails, and as
// no box can be shown the reason goes to stderr, once, in the language of the locale the case
// names. It ends with 1, not with an abort, and writes no settings file.
TEST(StartupWithoutDisplay, EndsWithOneAndSaysWhyOnStderr) {
  const char *bin = getenv("TARSEL_BIN");
  // Checked first because a std::filesystem::path must not be built from a null pointer.
  ASSERT_NE(bin, nullptr);
  testtmp::TempDir temp("tarsel-nodisplay");
  ASSERT_FALSE(temp.path().empty());
  std::filesystem::path dir(temp.path());
  // The program runs from a copy in the temporary folder, so a settings file written beside the
  // executable would land there and be found by the last check of each case.
  std::filesystem::copy_file(std::filesystem::path(bin) / "tarsel", dir / "tarsel");
  // The catalogs beside it, as in a portable folder: the reason is said in the language.
  std::filesystem::copy(std::filesystem::path(bin) / "locale", dir / "locale",
                        std::filesystem::copy_options::recursive);
  struct Case {
    const char *what;
    const char *display; // null: no DISPLAY at all
    const char *wayland; // null: no WAYLAND_DISPLAY
    const char *locale;
    const char *reason;
  } cases[] = {
      {"a display that nothing serves", ":999", nullptr, "C.UTF-8",
       "cannot open the X display \":999\""},
      {"an empty DISPLAY", "", nullptr, "C.UTF-8", "neither DISPLAY nor WAYLAND_DISPLAY names one"},
      {"no DISPLAY", nullptr, nullptr, "C.UTF-8", "neither DISPLAY nor WAYLAND_DISPLAY names one"},
      {"a Wayland display that nothing serves", nullptr, "wayland-nothing-here", "C.UTF-8",
       "cannot reach the Wayland display \"wayland-nothing-here\""},
      // With an X display, X is the choice whatever the Wayland one.
      {"both, and no X server", ":999", "wayland-nothing-here", "C.UTF-8",
       "cannot open the X display \":999\""},
      // In Russian, in the terminal's UTF-8 rather than the windows' code page 866.
      {"no DISPLAY, in Russian", nullptr, nullptr, "ru_RU.UTF-8",
       "Tarsel требуется дисплей, но ни DISPLAY, ни WAYLAND_DISPLAY его не указывают"},
      {"a display that nothing serves, in German", ":999", nullptr, "de_DE.UTF-8",
       "Tarsel kann das X-Display »:999« nicht öffnen"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The test's own environment, without the platform it runs on and the display.
    std::vector<std::string> env;
    // rfind(prefix, 0) == 0 tests only position 0, so it means "starts with". "LANG" without an
    // equals sign also drops LANGUAGE, and "LC_" drops LC_ALL; either could override the LANG set
    // for the case. QT_QPA_PLATFORM has to go because a platform such as offscreen opens without a
    // display.
    for (char **e = environ; *e; ++e) {
      std::string v(*e);
      bool language = v.rfind("LANG", 0) == 0 || v.rfind("LC_", 0) == 0 || v.rfind("CODEPAGE=", 0) == 0;
      if (language || v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("DISPLAY=", 0) == 0 ||
          v.rfind("WAYLAND_DISPLAY=", 0) == 0)
        continue;
      env.push_back(v);
    }
    env.push_back(std::string("LANG=") + c.locale);
    // The pointer is tested, not the text: an empty string still adds "DISPLAY=", which is the
    // case of a variable that is set but empty, while null leaves it out.
    if (c.display) env.push_back(std::string("DISPLAY=") + c.display);
    if (c.wayland) env.push_back(std::string("WAYLAND_DISPLAY=") + c.wayland);
    // envp points into the strings of env, so env must not change or go out of scope until the
    // child has been spawned.
    std::vector<char *> envp;
    for (std::string &v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string errPath = (dir / "stderr").string(), exe = (dir / "tarsel").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output is discarded and stderr goes to a file, truncated for each case so that a
    // message from the previous one cannot satisfy the search.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char *argv[] = {exe.data(), nullptr};
    pid_t pid;
    // posix_spawn returns the error number itself, not -1 with errno, so 0 is the only success.
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // WEXITSTATUS means something only after a normal exit; an abort ends the child by a signal
    // and is reported here.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::stringstream err;
    err << std::ifstream(errPath).rdbuf();
    EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
    // The reason alone: the message box that cannot be shown adds nothing to it.
    EXPECT_EQ(err.str().find("failed!"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(dir / "tarsel.ini"));
  }
}

TEST_F(Startup, FirstStartAtTheOriginThenCloseWritesTheFile) {
  // The start values differ from the expected ones (0, 0, visible, an icon), so a callback that
  // never ran cannot pass the checks.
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
  EXPECT_EQ(FileSize(IniPath()), (off_t)SETTINGS_FILE_SIZE);
  EXPECT_EQ(pmtest::TakeMessageBoxes().size(), 0u);
}

TEST_F(Startup, MissingIconStartsWithoutIconOrBox) {
  pmtest::FailNext("WinLoadPointer:250", 0);
  // Starts at 1 because the expected answer is 0: only a reply from the window can bring it there.
  HPOINTER icon = 1;
  EXPECT_EQ(RunMain([&] { icon = LONGFROMMR(WinSendMsg(hwndMain, WM_QUERYICON, 0, 0)); }), 0);
  EXPECT_EQ(icon, 0u);
  EXPECT_EQ(pmtest::TakeMessageBoxes().size(), 0u);
  EXPECT_EQ(FileSize(IniPath()), (off_t)SETTINGS_FILE_SIZE);
}

TEST_F(Startup, MovedWindowComesBackToTheSamePlace) {
  // With SWP_MOVE alone the two zeros for the size are ignored, so the window moves to 140, 95 and
  // keeps its size.
  EXPECT_EQ(RunMain([] { WinSetWindowPos(hwndMain, HWND_TOP, 140, 95, 0, 0, SWP_MOVE); }), 0);
  // Both runs share the global settings in this process. Clearing them leaves the file written by
  // the first close as the only source of the position.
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
              // The key events have to be worked off before visibility is read, or a close they
              // caused might still be waiting.
              pmtest::RunUntilIdle();
              stillThere = pmtest::Visible(hwndMain);
            }),
            0);
  EXPECT_TRUE(stillThere);
}

// Where the settings file goes, through the real start-up code: the platform is told that the
// executable lies in a temporary folder laid out as a portable folder or as an installed
// program, and the program runs, is moved and closes.
namespace fs = std::filesystem;

// Portable puts the modules in the executable's own folder; Installed puts the executable in
// prefix/bin and the modules where TARSEL_MODULES_FROM_BIN leads from there.
enum class Layout { Portable, Installed };
enum class File { Present, ReadOnly, Absent };
// Relative sets the variable to a path that is not absolute, which is expected to be ignored: the
// file then goes to the same place as with Unset.
enum class Xdg { Set, Unset, Relative };

// A file that cannot be opened gives an empty vector, which the size check in the test then
// rejects.
std::vector<char> Slurp(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The lines of `err` that the program wrote; the offscreen platform adds notes of its own.
std::vector<std::string> ProgramLines(const std::string &err) {
  std::vector<std::string> lines;
  size_t at = 0;
  // A last line without a newline is kept, and a closing newline adds no empty line: "a\nb\n"
  // gives "a" and "b".
  while (at < err.size()) {
    size_t end = err.find('\n', at);
    if (end == std::string::npos) end = err.size();
    std::string line = err.substr(at, end - at);
    if (line.rfind("This plugin does not support", 0) != 0) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// The callback is a plain function pointer and cannot capture, so the vector travels through the
// context pointer. Each line is copied and keeps its newline.
std::vector<std::string> AllLogLines() {
  std::vector<std::string> lines;
  WalkEventLog([](const char *line, void *ctx) { ((std::vector<std::string> *)ctx)->push_back(line); },
               &lines);
  return lines;
}

// Fixture for tests that move the program to a made-up folder and redirect HOME and
// XDG_CONFIG_HOME. All of this belongs to the whole process, so it has to be undone after each
// test.
class SettingsPlace : public ::testing::Test {
protected:
  void SetUp() override {
    pmtest::Init();
    pmtest::RecordMessageBoxes();
    ASSERT_FALSE(temp.path().empty());
    root = temp.path();
    for (const char *v : {"HOME", "XDG_CONFIG_HOME"}) {
      const char *old = getenv(v);
      // nullopt records a variable that was not set, as distinct from one set to an empty string,
      // so that TearDown can unset it again. The value is copied because a later setenv may
      // invalidate the pointer from getenv.
      saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
  }
  void TearDown() override {
    dos::SetExecutableName(nullptr);
    for (auto &[name, value] : saved)
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
  }
  testtmp::TempDir temp{"tarsel-place"}; // removed, rights given back first, when the test ends
  fs::path root;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(SettingsPlace, PortableBesideTheExecutableInstalledInTheUsersSettingsFolder) {
  struct Case {
    Layout layout;
    File file;
    Xdg xdg;
  } cases[] = {
      {Layout::Portable, File::Present, Xdg::Set},
      {Layout::Portable, File::ReadOnly, Xdg::Set},
      {Layout::Portable, File::Absent, Xdg::Unset},
      {Layout::Installed, File::Present, Xdg::Set},
      {Layout::Installed, File::ReadOnly, Xdg::Set},
      {Layout::Installed, File::Absent, Xdg::Set},
      {Layout::Installed, File::Present, Xdg::Unset},
      {Layout::Installed, File::ReadOnly, Xdg::Unset},
      {Layout::Installed, File::Absent, Xdg::Unset},
      {Layout::Installed, File::Present, Xdg::Relative},
      {Layout::Installed, File::ReadOnly, Xdg::Relative},
      {Layout::Installed, File::Absent, Xdg::Relative},
  };
  int n = 0;
  for (const Case &c : cases) {
    const char *layoutName = c.layout == Layout::Portable ? "portable" : "installed";
    const char *fileName = c.file == File::Present ? "present" : c.file == File::ReadOnly ? "read-only" : "absent";
    const char *xdgName = c.xdg == Xdg::Set ? "set" : c.xdg == Xdg::Unset ? "unset" : "relative";
    SCOPED_TRACE(std::string(layoutName) + ", file " + fileName + ", XDG_CONFIG_HOME " + xdgName);
    // Each case gets a numbered folder of its own, so files and folders made by one case cannot
    // answer the existence checks of another.
    fs::path top = root / std::to_string(n++);
    fs::path home = top / "home", xdg = top / "xdg", exe;
    // Where the build installs the modules, from the executable's folder.
    fs::path modules = (top / "prefix" / "bin" / TARSEL_MODULES_FROM_BIN).lexically_normal();
    fs::create_directories(home);
    if (c.layout == Layout::Portable) {
      exe = top / "folder" / "tarsel";
      fs::create_directories(exe.parent_path());
      for (const char *m : {"SO32DLL.so", "TCP32DLL.so"}) std::ofstream(exe.parent_path() / m);
    } else {
      exe = top / "prefix" / "bin" / "tarsel";
      fs::create_directories(exe.parent_path());
      fs::create_directories(modules);
      for (const char *m : {"SO32DLL.so", "TCP32DLL.so"}) std::ofstream(modules / m);
    }
    std::ofstream(exe).put('\x7f');
    setenv("HOME", home.c_str(), 1);
    if (c.xdg == Xdg::Set) setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    else if (c.xdg == Xdg::Unset) unsetenv("XDG_CONFIG_HOME");
    else setenv("XDG_CONFIG_HOME", "relative/config", 1);

    // XDG_CONFIG_HOME decides only for an installed program with an absolute value. Portable
    // ignores it, and both Unset and Relative fall through to .config under HOME.
    fs::path expected = c.layout == Layout::Portable ? exe.parent_path() / "tarsel.ini"
                        : c.xdg == Xdg::Set          ? xdg / "tarsel" / "tarsel.ini"
                                                     : home / ".config" / "tarsel" / "tarsel.ini";
    std::vector<char> before;
    if (c.file != File::Absent) {
      SettingsContents r = testsettings::Zero();
      // The stored position 17, 23 differs both from the 0, 0 of a start without a file and from
      // the 210, 120 the window is moved to, so each check shows which source was used.
      r.settings.viewCommand = 504;
      r.settings.celsius = 1;
      r.settings.windowX = 17;
      r.settings.windowY = 23;
      fs::create_directories(expected.parent_path());
      ASSERT_TRUE(testsettings::Write(expected.string(), r));
      if (c.file == File::ReadOnly) fs::permissions(expected, fs::perms::owner_read | fs::perms::group_read);
      before = Slurp(expected);
    }

    dos::SetExecutableName(exe.c_str());
    memset(&settings, 0, sizeof(settings));
    // The log is not emptied between cases. Its length now marks where this run's lines begin, and
    // the erase below removes the older ones in front.
    size_t logBefore = AllLogLines().size();
    RECTL at{};
    ::testing::internal::CaptureStderr();
    int rc = RunMain([&] {
      at = pmtest::Geometry(hwndMain);
      WinSetWindowPos(hwndMain, HWND_TOP, 210, 120, 0, 0, SWP_MOVE);
    });
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(at.xLeft, c.file == File::Absent ? 0 : 17) << "the stored position was read";
    EXPECT_EQ(at.yBottom, c.file == File::Absent ? 0 : 23);

    std::vector<std::string> log = AllLogLines();
    log.erase(log.begin(), log.begin() + (long)logBefore);
    if (c.file == File::ReadOnly) {
      EXPECT_EQ(Slurp(expected), before) << "a read-only file is left as it is";
      std::string line = "Settings not saved to " + expected.string() + ": rc = 5 (access denied)";
      EXPECT_EQ(ProgramLines(err), std::vector<std::string>{line});
      ASSERT_EQ(log.size(), 1u);
      // The first 21 characters of a log line come before the message and are skipped; the rest
      // must equal the line on stderr plus its newline.
      EXPECT_EQ(log[0].substr(21), line + "\n");
    } else {
      std::vector<char> now = Slurp(expected);
      ASSERT_EQ(now.size(), SETTINGS_FILE_SIZE) << expected;
      SettingsContents r;
      ReadSettingsBytes(now.data(), now.size(), &r);
      // Reading can leave kept chunks that the caller has to release; the plain settings fields
      // are still read afterwards.
      FreeKeptChunks(&r.kept);
      EXPECT_EQ(r.settings.windowX, 210);
      EXPECT_EQ(r.settings.windowY, 120);
      EXPECT_EQ(ProgramLines(err), std::vector<std::string>{});
      EXPECT_TRUE(log.empty());
    }
    if (c.layout == Layout::Installed) {
      EXPECT_FALSE(fs::exists(exe.parent_path() / "tarsel.ini")) << "nothing beside the executable";
      EXPECT_FALSE(fs::exists(modules / "tarsel.ini"));
      if (c.file == File::Absent) {
        // Made on the first save, for the user only; a missing ~/.config as well.
        EXPECT_EQ(fs::status(expected.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
        // Masking with perms::all leaves the nine access bits, so a set-group-ID bit taken over
        // from a parent folder does not matter. The expected mode is 0700.
        EXPECT_EQ(fs::status(expected.parent_path().parent_path()).permissions() & fs::perms::all,
                  fs::perms::owner_all);
      }
    } else {
      EXPECT_FALSE(fs::exists(xdg)) << "a portable folder keeps to itself";
      EXPECT_FALSE(fs::exists(home / ".config"));
    }
  }
}

} // namespace
