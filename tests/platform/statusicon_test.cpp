// Status icons and notices on a session bus of the test's own (the test runs under
// dbus-run-session), with the tests' panel, tests/e2e/panel.py, as the host and the
// notification service: a notice goes out only while the service is there, the owner hears of
// a host that goes and comes, and an icon's menu stays for the next pick.
#include <gtest/gtest.h>
#include <QAction>
#include <QMenu>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pmres.h"
#include "pmtest.h"
#include "res/resids.h"
#include "tests/tempdir.h"

namespace {

// Each test works with a real dialog whose procedure, OwnerProc, appends host, icon and command
// messages to the shared list heard, which the checks read afterwards. StartPanel and StopPanel
// run the panel as a child process that reports back through the files ready and notices in the
// test's temporary folder. Because panel and owner react in their own time, the tests run the
// message loop between an action and its check. The fixture makes the owner and empties the list
// before each test, and stops a panel still running after it.
const ULONG frameFlags = FCF_TITLEBAR;
const DLGITEMTEMPLATE items[] = {
    {1000, WC_FRAME, "Owner", WS_CLIPSIBLINGS | FS_DLGBORDER, 10, 20, 100, 60, nullptr, 0,
     &frameFlags, sizeof(frameFlags)},
};
DLGTEMPLATE ownerTemplate = {1000, 0, 850, items, 1};

struct Heard {
  ULONG msg;
  ULONG mp1;
};
std::vector<Heard> heard;

// Recorded messages end here with 0 and do not reach WinDefDlgProc; the rest get the default
// dialog handling.
MRESULT EXPENTRY OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_STATUSHOST || msg == WM_STATUSICON || msg == WM_COMMAND) {
    heard.push_back({msg, LONGFROMMP(mp1)});
    return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// A file that does not exist yet reads as an empty string, so a caller can poll for content
// without a separate check.
std::string Slurp(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The tests' panel, started in `folder` and ready once it says so.
pid_t StartPanel(const std::string &folder) {
  std::string ready = folder + "/ready";
  // The host test starts two panels in one folder; a ready file left by the first would end the
  // wait before the second is up.
  unlink(ready.c_str());
  pid_t pid = fork();
  if (pid == 0) {
    execl("/usr/bin/python3", "python3", TARSEL_SOURCE_DIR "/tests/e2e/panel.py", "host",
          folder.c_str(), (char *)nullptr);
    // Reached only if execl fails. _exit leaves out the exit handlers and stdio buffers that the
    // child copied from the test process.
    _exit(127);
  }
  // Waits in at most 200 steps and keeps the message loop going meanwhile; the pid is returned
  // even if the file never appears.
  for (int i = 0; i < 200 && access(ready.c_str(), F_OK) != 0; ++i) pmtest::RunFor(25);
  return pid;
}

void StopPanel(pid_t pid) {
  kill(pid, SIGTERM);
  // Blocks until the child has ended, so on return the panel is gone and leaves no zombie.
  waitpid(pid, nullptr, 0);
}

// Searches everything since the last clear, so it tells that such a message has come, not that it
// is the newest.
bool HeardHost(ULONG present) {
  for (const Heard &h : heard)
    if (h.msg == WM_STATUSHOST && h.mp1 == present) return true;
  return false;
}

class StatusIcons : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
    hab = pmtest::Init();
    owner = WinCreateDlg(HWND_DESKTOP, HWND_DESKTOP, OwnerProc, &ownerTemplate, nullptr);
    ASSERT_NE(owner, NULLHANDLE);
    // Cleared after the dialog is made, so messages from its creation or an earlier test do not
    // count.
    heard.clear();
  }
  void TearDown() override {
    if (panel > 0) StopPanel(panel);
    WinDestroyWindow(owner);
  }
  HAB hab = NULLHANDLE;
  HWND owner = NULLHANDLE;
  // Above zero only while a child is to be stopped. Tests that stop the panel themselves set it
  // back to -1, or TearDown would signal a pid already reaped.
  pid_t panel = -1;
  testtmp::TempDir dir;
};

TEST_F(StatusIcons, NoticesGoOutOnlyWhileTheServiceIsThere) {
  EXPECT_FALSE(WinNotify(hab, "Tarsel: rain", "Rain likely from 15:00 (80%)"));
  panel = StartPanel(dir.path());
  // The degree sign is byte 0xF8 of the program's code page.
  EXPECT_TRUE(WinNotify(hab, "Tarsel: rain", "Rain likely from 15:00 (80%), 12\xF8"));
  for (int i = 0; i < 100 && Slurp(dir.path() + "/notices").empty(); ++i) pmtest::RunFor(20);
  std::string notices = Slurp(dir.path() + "/notices");
  EXPECT_NE(notices.find("\"summary\": \"Tarsel: rain\""), std::string::npos) << notices;
  // The search text holds a backslash and u00b0: byte 0xF8 has become U+00B0, which the panel's
  // file writes as an escape.
  EXPECT_NE(notices.find("Rain likely from 15:00 (80%), 12\\u00b0"), std::string::npos) << notices;
  // One line is one notice, so the call refused before the panel started was not kept and sent
  // later.
  EXPECT_EQ(std::count(notices.begin(), notices.end(), '\n'), 1) << notices;
  StopPanel(panel);
  panel = -1;
  pmtest::RunFor(200);
  EXPECT_FALSE(WinNotify(hab, "Tarsel: rain", "nobody hears this"));
}

TEST_F(StatusIcons, TheOwnerHearsOfAHostThatGoesAndComes) {
  EXPECT_FALSE(WinQueryStatusHost(hab));
  panel = StartPanel(dir.path());
  EXPECT_TRUE(WinQueryStatusHost(hab));
  HSTATUSICON icon = WinCreateStatusIcon(owner, 7);
  ASSERT_NE(icon, NULLHANDLE);
  StopPanel(panel);
  panel = -1;
  EXPECT_TRUE(pmtest::RunUntil([](void *) { return HeardHost(FALSE); }, nullptr, 5000));
  EXPECT_FALSE(WinQueryStatusHost(hab));
  // The icon made before the stop is still held, so the owner must hear of the new host without
  // creating another.
  panel = StartPanel(dir.path());
  EXPECT_TRUE(pmtest::RunUntil([](void *) { return HeardHost(TRUE); }, nullptr, 5000));
  EXPECT_TRUE(WinDestroyStatusIcon(icon));
  EXPECT_FALSE(WinDestroyStatusIcon(icon)) << "a destroyed icon's handle is stale";
  EXPECT_FALSE(WinSetStatusIconTip(icon, "stale"));
  EXPECT_EQ(WinCreateStatusIcon(0x80001234, 1), (HSTATUSICON)NULLHANDLE) << "a bad owner";
}

TEST_F(StatusIcons, AnIconsMenuStaysForTheNextPick) {
  // No panel runs in this test: creating an icon does not depend on a host.
  HSTATUSICON icon = WinCreateStatusIcon(owner, 1);
  ASSERT_NE(icon, NULLHANDLE);
  HWND menu = WinLoadMenu(owner, NULLHANDLE, IDM_POPUP);
  ASSERT_NE(menu, NULLHANDLE);
  MENUITEM item = {};
  item.iPosition = MIT_END;
  item.afStyle = MIS_TEXT;
  item.id = 999;
  // After menu 500's four items.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&item), MPFROMP("~Quit"))), 4);
  char text[32] = "";
  // The reply is the text's length without its terminator, 5 for "~Quit".
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(999, sizeof(text)),
                                    MPFROMP(text))),
            5);
  EXPECT_STREQ(text, "~Quit");
  ASSERT_TRUE(WinSetStatusIconMenu(icon, menu));
  auto *qmenu = qobject_cast<QMenu *>(pmtest::Widget(menu));
  ASSERT_NE(qmenu, nullptr);
  QAction *quit = nullptr;
  // The Qt action marks the mnemonic with "&" where the menu item has "~".
  for (QAction *a : qmenu->actions())
    if (a->text() == "&Quit") quit = a;
  ASSERT_NE(quit, nullptr);
  // The second pick would fail if the first had closed the menu for good; running until idle lets
  // posted work finish before the check.
  for (int pick = 0; pick < 2; ++pick) {
    quit->trigger();
    pmtest::RunUntilIdle();
    EXPECT_TRUE(WinIsWindow(hab, menu)) << "pick " << pick;
  }
  int commands = 0;
  for (const Heard &h : heard) commands += h.msg == WM_COMMAND && SHORT1FROMMP((MPARAM)(uintptr_t)h.mp1) == 999;
  EXPECT_EQ(commands, 2);
  // A new menu takes the old one's place, which goes.
  HWND second = WinLoadMenu(owner, NULLHANDLE, IDM_POPUP);
  ASSERT_TRUE(WinSetStatusIconMenu(icon, second));
  pmtest::RunUntilIdle();
  EXPECT_FALSE(WinIsWindow(hab, menu));
  // The loop is not run before the next check, so the menu must be gone by the time this call
  // returns.
  EXPECT_TRUE(WinDestroyStatusIcon(icon));
  EXPECT_FALSE(WinIsWindow(hab, second)) << "the icon's menu goes with it";
}

} // namespace
