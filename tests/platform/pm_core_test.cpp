// The window manager's core: checked handles, message order across threads, dialog keys
// and closing, coordinates.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "pmres.h"
#include "pm/pmint.h"
#include "pmtest.h"

namespace {

// A small dialog: a frame with one entry field and one push button.
const ULONG frameFlags = FCF_TITLEBAR | FCF_SYSMENU;
// The second value, 20, is the edit limit that TextsRoundTripThroughTheCodePage counts on when it
// sets 26 letters and reads back 20.
const ENTRYFDATA entryData = {8, 20, 0, 0};
const DLGITEMTEMPLATE items[] = {
    {1000, WC_FRAME, "Probe", WS_CLIPSIBLINGS | FS_DLGBORDER, 10, 20, 100, 60, nullptr, 0,
     &frameFlags, sizeof(frameFlags)},
    {1001, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 5, 30, 80, 8, nullptr, 0,
     &entryData, sizeof(entryData)},
    {1002, WC_BUTTON, "~Go", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 5, 5, 40, 12, nullptr, 0,
     nullptr, 0},
};
// The count of 3 includes the frame at index 0, so the dialog has two child controls.
DLGTEMPLATE probe = {1000, 0, 850, items, 3};

// ProbeProc appends here while messages are dispatched. It needs no lock because the worker thread
// in these tests only posts and never touches the vector.
std::vector<std::pair<ULONG, ULONG>> seen; // (message, low word of mp1)

// Messages are recorded before they are handled, so the log shows arrival order even when handling
// one leads to another. Commands other than DID_CANCEL stop here, which keeps the dialog up after
// Return or a button press. DID_CANCEL goes on to WinDefDlgProc, which dismisses the dialog, and
// WM_CLOSE goes there too and comes back as a posted DID_CANCEL.
MRESULT EXPENTRY ProbeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND || msg == WM_CLOSE || msg == WM_USER + 1 || msg == WM_INITDLG)
    seen.push_back({msg, SHORT1FROMMP(mp1)});
  if (msg == WM_COMMAND && SHORT1FROMMP(mp1) != DID_CANCEL) return 0; // nothing dismisses
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Each test starts with a fresh probe dialog in hwnd and an emptied log. A test may destroy the
// dialog itself, since TearDown checks the handle first.
class Core : public ::testing::Test {
protected:
  void SetUp() override {
    pmtest::Init();
    seen.clear();
    // WM_INITDLG is sent during this call, so the log already holds an entry when a test body
    // starts. Tests that compare the whole log clear it first.
    hwnd = WinCreateDlg(HWND_DESKTOP, HWND_DESKTOP, ProbeProc, &probe, nullptr);
    ASSERT_NE(hwnd, 0u);
  }
  void TearDown() override {
    if (pmtest::IsHandleValid(hwnd)) WinDestroyWindow(hwnd);
    // Messages still queued are delivered now, so that they do not turn up in the next test's log.
    pmtest::RunUntilIdle();
  }
  HWND hwnd = 0;
};

TEST_F(Core, InitDialogComesFirstAndControlsExist) {
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].first, (ULONG)WM_INITDLG);
  HWND entry = WinWindowFromID(hwnd, 1001);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(WinQueryWindow(entry, QW_PARENT), hwnd);
  // The template's "~" mnemonic mark is turned into "&", the mark Qt uses in a button's text.
  EXPECT_EQ(pmtest::WidgetText(WinWindowFromID(hwnd, 1002)), "&Go");
  EXPECT_EQ(pmtest::WidgetText(hwnd), "Probe");
}

// The list holds the destroyed dialog, the child that went down with it, two made-up values and
// the null handle. Each call must report failure through its return value and leave
// PMERR_INVALID_HWND behind.
TEST_F(Core, StaleAndForeignHandlesFailCleanly) {
  HWND entry = WinWindowFromID(hwnd, 1001);
  WinDestroyWindow(hwnd);
  for (HWND bad : {hwnd, entry, (HWND)0x12345u, (HWND)0x80007fffu, (HWND)0}) {
    // Reading the error also resets it, so the code checked at the end of the round cannot be left
    // over from the handle before.
    WinGetLastError(0);
    EXPECT_EQ(WinSendMsg(bad, WM_USER + 1, 0, 0), nullptr);
    EXPECT_FALSE(WinSetWindowText(bad, "x"));
    EXPECT_FALSE(WinPostMsg(bad, WM_USER + 1, 0, 0));
    char buf[8] = "zz";
    EXPECT_EQ(WinQueryWindowText(bad, sizeof(buf), buf), 0);
    EXPECT_FALSE(WinDestroyWindow(bad));
    EXPECT_EQ(WinGetLastError(0), (ULONG)PMERR_INVALID_HWND);
  }
  // A new window in the reused slot does not answer to the old handle.
  HWND again = WinCreateDlg(HWND_DESKTOP, HWND_DESKTOP, ProbeProc, &probe, nullptr);
  EXPECT_NE(again, hwnd);
  EXPECT_FALSE(pmtest::IsHandleValid(hwnd));
  WinDestroyWindow(again);
}

// The number of each post travels in the low word of mp1, where 0 to 1999 fits a 16-bit short, and
// is compared with its place in the log. This catches lost and doubled posts as well as swapped
// ones.
TEST_F(Core, PostsFromAnotherThreadArriveInOrder) {
  seen.clear();
  const int n = 2000;
  std::thread worker([this] {
    for (int i = 0; i < n; ++i) WinPostMsg(hwnd, WM_USER + 1, MPFROMSHORT(i), 0);
  });
  // Joining before the queue is run means that all 2000 posts are waiting when the first is
  // dispatched, and that the main thread alone uses the log from here on.
  worker.join();
  pmtest::RunUntilIdle();
  ASSERT_EQ(seen.size(), (size_t)n);
  for (int i = 0; i < n; ++i) EXPECT_EQ(seen[i].second, (ULONG)i);
}

// A handler that runs a modal loop still gets the messages posted meanwhile.
ULONG nestedResult = 0;
// Handling WM_USER + 2 runs a second dialog's loop inside the dispatch of the first message. The
// cancel command is posted before WinProcessDlg starts, so the inner loop has to pick up a post
// made while the outer dispatch is still unfinished. A result of DID_CANCEL means it did; 99 means
// that only the timer ended the loop.
MRESULT EXPENTRY NestingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER + 2) {
    HWND inner = WinCreateDlg(HWND_DESKTOP, hwnd, ProbeProc, &probe, nullptr);
    WinPostMsg(inner, WM_COMMAND, MPFROMSHORT(DID_CANCEL), 0);
    // The handle is captured by value because the timer usually fires after this handler has
    // returned and its locals are gone.
    QTimer::singleShot(3000, [inner] { WinDismissDlg(inner, 99); }); // never hang the suite
    nestedResult = WinProcessDlg(inner);
    WinDestroyWindow(inner);
    return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(Core, PostsReachAModalLoopRunFromAPostedMessage) {
  HWND outer = WinCreateDlg(HWND_DESKTOP, HWND_DESKTOP, NestingProc, &probe, nullptr);
  nestedResult = 0;
  WinPostMsg(outer, WM_USER + 2, 0, 0);
  pmtest::RunUntilIdle();
  EXPECT_EQ(nestedResult, (ULONG)DID_CANCEL);
  WinDestroyWindow(outer);
}

TEST_F(Core, DestroyingADialogEndsItsModalLoop) {
  // A zero timer fires only once an event loop runs, so the dialog is destroyed from inside the
  // loop that WinProcessDlg starts below.
  QTimer::singleShot(0, [this] { WinDestroyWindow(hwnd); });
  QTimer guard;
  guard.setSingleShot(true);
  bool hung = false;
  // If the loop outlives its dialog, the guard notes it and makes the loop quit, so the test fails
  // instead of blocking the suite.
  QObject::connect(&guard, &QTimer::timeout, [&] { hung = true; QCoreApplication::exit(); });
  guard.start(3000);
  EXPECT_EQ(WinProcessDlg(hwnd), (ULONG)DID_ERROR);
  EXPECT_FALSE(hung);
  EXPECT_FALSE(pmtest::IsHandleValid(hwnd));
}

TEST_F(Core, EnterAndEscapeBecomeCommandsAndCloseBecomesCancel) {
  WinShowWindow(hwnd, TRUE);
  seen.clear();
  // The probe has no button with BS_DEFAULT, so Return in the entry field yields DID_OK and not a
  // button's id. ProbeProc swallows that command, which is why the dialog is still visible
  // afterwards.
  pmtest::Key(WinWindowFromID(hwnd, 1001), Qt::Key_Return);
  pmtest::RunUntilIdle();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::make_pair((ULONG)WM_COMMAND, (ULONG)DID_OK));
  EXPECT_TRUE(pmtest::Visible(hwnd));

  seen.clear();
  pmtest::CloseWindow(hwnd);
  pmtest::RunUntilIdle();
  // WM_CLOSE, then the posted cancel command, which dismisses the dialog with 2.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, (ULONG)WM_CLOSE);
  EXPECT_EQ(seen[1], std::make_pair((ULONG)WM_COMMAND, (ULONG)DID_CANCEL));
  // The dialog was dismissed before any modal loop ran for it. WinProcessDlg must then hand over
  // the stored result and not wait for a second dismissal.
  EXPECT_EQ(WinProcessDlg(hwnd), (ULONG)DID_CANCEL);
}

TEST_F(Core, PushButtonPostsItsCommandToTheOwner) {
  WinShowWindow(hwnd, TRUE);
  seen.clear();
  pmtest::Click(WinWindowFromID(hwnd, 1002));
  pmtest::RunUntilIdle();
  ASSERT_EQ(seen.size(), 1u);
  // The low word of mp1 carries the id of the pressed button, here 1002.
  EXPECT_EQ(seen[0], std::make_pair((ULONG)WM_COMMAND, (ULONG)1002));
}

TEST_F(Core, TextsRoundTripThroughTheCodePage) {
  HWND entry = WinWindowFromID(hwnd, 1001);
  // The literal is split after \xF8 because a hex escape takes in every hex digit that follows,
  // and "C" is one.
  const char degrees[] = "12.5\xF8"
                         "C";
  ASSERT_TRUE(WinSetWindowText(entry, degrees));
  EXPECT_EQ(pmtest::Text(entry), degrees);
  QWidget *w = pmtest::Widget(entry);
  ASSERT_NE(w, nullptr);
  char small[4];
  // The size counts the terminating zero, so a buffer of 4 receives three characters and the call
  // returns 3.
  EXPECT_EQ(WinQueryWindowText(entry, sizeof(small), small), 3);
  EXPECT_STREQ(small, "12.");
  // The entry field's limit of 20 cuts longer texts.
  WinSetWindowText(entry, "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(pmtest::Text(entry), "abcdefghijklmnopqrst");
}

TEST_F(Core, PositionsUseTheLowerLeftOrigin) {
  // SWP_SIZE is not among the flags, so the two zeros for width and height leave the size as it
  // is.
  ASSERT_TRUE(WinSetWindowPos(hwnd, HWND_TOP, 30, 40, 0, 0, SWP_MOVE | SWP_SHOW));
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(hwnd, &swp));
  EXPECT_EQ(swp.x, 30);
  EXPECT_EQ(swp.y, 40);
  // The entry field's lower left pixel, mapped to the desktop and back into the dialog,
  // lands where the dialog placed the field.
  HWND entry = WinWindowFromID(hwnd, 1001);
  RECTL g = pmtest::Geometry(entry);
  POINTL p{0, 0};
  ASSERT_TRUE(WinMapWindowPoints(entry, HWND_DESKTOP, &p, 1));
  EXPECT_GE(p.x, 30 + g.xLeft);
  EXPECT_GE(p.y, 40 + g.yBottom);
  // The same point is mapped on from desktop to dialog coordinates, so p must hold the result of
  // the first mapping here.
  ASSERT_TRUE(WinMapWindowPoints(HWND_DESKTOP, hwnd, &p, 1));
  EXPECT_EQ(p.x, g.xLeft);
  EXPECT_EQ(p.y, g.yBottom);
  RECTL r;
  ASSERT_TRUE(WinQueryWindowRect(hwnd, &r));
  // A rectangle includes its left and bottom edges but not its right and top ones. The point at
  // xRight - 1, yTop - 1 is the last one inside, and x equal to xRight is already outside.
  POINTL inside{r.xRight - 1, r.yTop - 1}, outside{r.xRight, 0};
  EXPECT_TRUE(WinPtInRect(0, &r, &inside));
  EXPECT_FALSE(WinPtInRect(0, &r, &outside));
}

TEST(Strings, LoadStringCutsToTheBufferAndGapsLoadNothing) {
  char buf[256];
  // Filling the buffer with a non-zero byte makes the string comparison below fail if no
  // terminator is written.
  memset(buf, 'x', sizeof(buf));
  // The size of 10 includes the terminator, which leaves 9 characters of a string that is 95 long.
  // An id without a string and a buffer size of 0 both return 0.
  EXPECT_EQ(WinLoadString(0, 0, 80, 10, buf), 9);
  EXPECT_STREQ(buf, "GET %s HT");
  EXPECT_EQ(WinLoadString(0, 0, 80, 256, buf), 95);
  EXPECT_EQ(WinLoadString(0, 0, 5, 256, buf), 0);
  EXPECT_EQ(WinLoadString(0, 0, 1, 0, buf), 0);
  // The injected failure applies to one call: the first load of string 33 returns 0 and the second
  // returns its 35 characters.
  pmtest::FailNext("WinLoadString:33", 0);
  EXPECT_EQ(WinLoadString(0, 0, 33, 256, buf), 0);
  EXPECT_EQ(WinLoadString(0, 0, 33, 256, buf), 35);
}

// The exit list runs at the process's exit, highest order first, each routine once; a routine
// taken out again does not run, and the calls that make no sense fail.
int exitPipe = -1;
// Each routine leaves one letter in the pipe, so the parent can read the order in which they ran.
// A failed write ends the child with 99, which the parent tells apart from the expected 3.
void Note(char c) {
  if (write(exitPipe, &c, 1) != 1) _exit(99);
}
// Besides its own letter, this routine checks that EXLST_EXIT is accepted while the list is
// running, though the same call fails before exit. Success adds the "." that follows "a".
void APIENTRY LowA(ULONG code) {
  Note(code == TC_EXIT ? 'a' : '?');
  Note(DosExitList(EXLST_EXIT, nullptr) == NO_ERROR ? '.' : '!');
}
void APIENTRY LowB(ULONG) { Note('b'); }
void APIENTRY High(ULONG) { Note('h'); }
void APIENTRY Removed(ULONG) { Note('r'); }

TEST(ExitList, RunsAtExitHighestOrderFirstAndNotOnceRemoved) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The list runs only when a process ends, so a child process does the exiting and the test
  // runner lives on to judge it.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    exitPipe = fds[1];
    // The chain stops at the first call with an unexpected result, and an "x" then spoils the text
    // the parent compares. Removed is first taken out before it was added, which must fail, and
    // later after it was added, which must work.
    bool calls = DosExitList(EXLST_EXIT, nullptr) == ERROR_INVALID_FUNCTION &&
                 DosExitList(EXLST_ADD, nullptr) == ERROR_INVALID_PARAMETER &&
                 DosExitList(EXLST_REMOVE, Removed) == ERROR_INVALID_PARAMETER &&
                 DosExitList(9, Removed) == ERROR_INVALID_FUNCTION &&
                 DosExitList(EXLST_ADD, LowA) == NO_ERROR &&
                 DosExitList(EXLST_ADD, Removed) == NO_ERROR &&
                 DosExitList(EXLST_ADD | 0x8000, High) == NO_ERROR &&
                 DosExitList(EXLST_ADD, LowB) == NO_ERROR &&
                 DosExitList(EXLST_REMOVE, Removed) == NO_ERROR;
    if (!calls) Note('x');
    // This has to be exit and not _exit, because _exit would skip the routines that run at a
    // normal exit.
    exit(3);
  }
  // The parent must close its own copy of the write end, or read would never report the end of the
  // data and the loop below would hang.
  close(fds[1]);
  std::string got;
  char buf[16];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof(buf))) > 0) got.append(buf, (size_t)n);
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  // High was added with 0x8000 and comes first. LowA and LowB share the lowest order and run in
  // the order they were added, and the missing "r" shows that Removed did not run.
  EXPECT_EQ(got, "ha.b");
}

// A control's background and text come as a pair: the system's own backgrounds (white for
// lists, pale grey for the rest) follow the desktop's palette with the text colour it pairs
// with them, and a text colour of the program's own stays only where it can be read.
TEST(Colours, BackgroundAndTextComeTogether) {
  pmtest::Init();
  // The palette belongs to the whole application, so it is put back after the loop for the tests
  // that follow.
  QPalette saved = QApplication::palette();
  const QColor base(0x24, 0x24, 0x24), text(0xf0, 0xf0, 0xf0), window(0x32, 0x32, 0x32),
      windowText(0xee, 0xee, 0xee), link(0x8a, 0xb4, 0xf8);
  QPalette dark = saved;
  dark.setColor(QPalette::Base, base);
  dark.setColor(QPalette::Text, text);
  dark.setColor(QPalette::Window, window);
  dark.setColor(QPalette::WindowText, windowText);
  dark.setColor(QPalette::Link, link);
  QApplication::setPalette(dark);
  struct Case {
    const char *what;
    // The flags say whether the program set a colour at all; where one is false, the 0 next to it
    // is only a filler.
    bool hasBack;
    LONG back;
    bool hasFore;
    LONG fore;
    // This is the palette role the control falls back on when it has no background of its own. A
    // set background overrides it: pale grey on a Base control gives the Window pair.
    QPalette::ColorRole own;
    QColor wantBack, wantText;
  } cases[] = {
      {"a list as it is", false, 0, false, 0, QPalette::Base, base, text},
      {"a text as it is", false, 0, false, 0, QPalette::Window, window, windowText},
      {"the forecast's white", true, CLR_WHITE, false, 0, QPalette::Base, base, text},
      {"the status line's pale grey", true, CLR_PALEGRAY, false, 0, QPalette::Base, window,
       windowText},
      {"black text is the paired text", false, 0, true, CLR_BLACK, QPalette::Window, window,
       windowText},
      {"blue text is the link colour", false, 0, true, CLR_BLUE, QPalette::Window, window, link},
      {"a yellow background keeps black text", true, CLR_YELLOW, false, 0, QPalette::Window,
       QColor(255, 255, 0), QColor(0, 0, 0)},
      {"a dark blue background takes white text", true, CLR_DARKBLUE, false, 0, QPalette::Window,
       QColor(0, 0, 128), QColor(255, 255, 255)},
      {"dark red text that cannot be read gives way", false, 0, true, CLR_DARKRED,
       QPalette::Window, window, windowText},
      {"yellow text that can be read stays", false, 0, true, CLR_YELLOW, QPalette::Window, window,
       QColor(255, 255, 0)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    pm::Window w;
    w.hasBackground = c.hasBack, w.backgroundIndex = c.back;
    w.hasForeground = c.hasFore, w.foregroundIndex = c.fore;
    pm::ControlColours got = pm::ColoursOf(&w, c.own);
    EXPECT_EQ(got.back, c.wantBack);
    EXPECT_EQ(got.text, c.wantText);
    // Whatever pair was chosen must reach 4.5 to 1, the usual minimum contrast for readable text
    // of normal size.
    EXPECT_GE(pm::Contrast(got.back, got.text), 4.5);
  }
  QApplication::setPalette(saved);
  // Contrast is (lighter + 0.05) / (darker + 0.05) in relative luminance, so white on black gives
  // 1.05 / 0.05 = 21. Grey 0x76 has a luminance of about 0.181, and 1.05 / 0.231 is about 4.54,
  // just above the limit.
  EXPECT_NEAR(pm::Contrast(QColor(0, 0, 0), QColor(255, 255, 255)), 21.0, 1e-9);
  EXPECT_NEAR(pm::Contrast(QColor(0x76, 0x76, 0x76), QColor(255, 255, 255)), 4.54, 0.01);
}

// An empty variable counts as one that is not set. A null result means that the caller's qpa value
// already names a platform and nothing is to be chosen over it. With no display of either kind the
// answer is still "xcb".
TEST(Platform, XWheneverThereIsAnXDisplayElseWayland) {
  struct Case {
    const char *qpa, *display, *wayland, *chosen;
  } cases[] = {
      {nullptr, ":0", nullptr, "xcb"},
      {nullptr, ":0", "wayland-0", "xcb"},
      {nullptr, nullptr, "wayland-0", "wayland"},
      {nullptr, "", "wayland-0", "wayland"},
      {"", nullptr, "/run/user/1000/wayland-1", "wayland"},
      {nullptr, nullptr, nullptr, "xcb"},
      {nullptr, nullptr, "", "xcb"},
      {"offscreen", ":0", "wayland-0", nullptr},
      {"wayland", ":0", nullptr, nullptr},
  };
  for (const Case &c : cases) {
    const char *got = pm::ChooseQtPlatform(c.qpa, c.display, c.wayland);
    EXPECT_STREQ(got, c.chosen) << (c.qpa ? c.qpa : "-") << " " << (c.display ? c.display : "-")
                                << " " << (c.wayland ? c.wayland : "-");
  }
}

// A frame that would reach outside the work area is moved inside it, as little as it can be;
// one that fits keeps its corner exactly.
TEST(Placement, FramesAreKeptInsideTheWorkArea) {
  // Rectangles are given as x, y, width and height. For a 460 by 300 frame on the full screen the
  // largest corner that fits is 1024 - 460 = 564 and 768 - 300 = 468. A frame larger than the area
  // cannot satisfy both sides, and then the left and top edges win.
  const QRect screen(0, 0, 1024, 768), panelled(0, 28, 1024, 740);
  struct Case {
    const char *what;
    QRect frame, area;
    QPoint corner;
  } cases[] = {
      {"fits", {100, 200, 460, 300}, screen, {100, 200}},
      {"fits exactly", {564, 468, 460, 300}, screen, {564, 468}},
      {"past the right edge", {900, 200, 460, 300}, screen, {564, 200}},
      {"below the bottom", {100, 600, 460, 300}, screen, {100, 468}},
      {"left and above", {-300, -40, 460, 300}, screen, {0, 0}},
      {"on a monitor unplugged", {2000, 1200, 460, 300}, screen, {564, 468}},
      {"under a top panel", {100, 10, 460, 300}, panelled, {100, 28}},
      {"larger than the area keeps its title bar in", {50, 50, 1200, 900}, screen, {0, 0}},
  };
  for (const Case &c : cases) EXPECT_EQ(pm::KeepInside(c.frame, c.area), c.corner) << c.what;
}

} // namespace
