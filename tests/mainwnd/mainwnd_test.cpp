// The main window: start-up from the settings file, the popup menu and its marks, the three
// views, the status line, the keys that must do nothing, and the position kept across starts.
#include <QAbstractItemView>
#include <QTimer>
#include <sys/stat.h>

#include <functional>

#include "mainfixture.h"
#include "app/refresh.h"

// Loads the real main window over a settings file written for the test, drives it with commands,
// keys and clicks, and reads back what the container, the menu and the status line show. The tests
// change the shared settings, forecast and status text under the settings lock, then post a
// message that makes the window show them. Posted work takes effect only when the queue runs, so
// the checks follow a run until idle, except where a test looks at the state before it. The
// restart test goes through TarselMain itself, twice over one file, to see what a close leaves for
// the next start.
int TarselMain(int argc, char *argv[]);

namespace {

// The whole attribute word is compared, so one flag too many fails as surely as one missing. The
// set-up's value differs from the detail view's by 0x0400, which lets the first test tell "no view
// applied" from "detail view applied" though both show details.
const ULONG kIconAttr = 0x0604, kNameAttr = 0x0602, kDetailAttr = 0x8008, kSetupAttr = 0x8408;

// Takes the first field of each record, in container order. The at() throws on a record without
// fields, which fails the test instead of reading past the end.
std::vector<std::string> DayNames(HWND cnr) {
  std::vector<std::string> out;
  for (const auto &r : pmtest::ContainerRecords(cnr)) out.push_back(r.fields.at(0));
  return out;
}

TEST_F(MainWindow, StartShowsTheStoredViewAndDaysOnlyOnceTheLoopRuns) {
  struct Case {
    uint32_t viewCommand;
    ULONG attr;
    pmtest::ContainerView view;
  } cases[] = {
      {IDM_VIEW_ICON, kIconAttr, pmtest::ContainerView::Icon},
      {IDM_VIEW_NAME, kNameAttr, pmtest::ContainerView::Name},
      {IDM_VIEW_DETAIL, kDetailAttr, pmtest::ContainerView::Detail},
      // An all-zero file applies no view: the set-up's detail view stays.
      {0, kSetupAttr, pmtest::ContainerView::Detail},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.viewCommand);
    // Create and not Open: Open would run the queue at once and the state before the loop could no
    // longer be seen.
    Create(MakeRecord(3, c.viewCommand, 0, 1));
    // WinLoadDlg has returned, the loop has not run: nothing is shown yet.
    EXPECT_TRUE(pmtest::ContainerRecords(cnr).empty());
    // The set-up's attributes are expected here whatever view is stored, since the stored view is
    // applied only once the loop runs.
    EXPECT_EQ(pmtest::ContainerWindowAttributes(cnr), kSetupAttr);
    pmtest::RunUntilIdle();
    EXPECT_EQ(pmtest::ContainerWindowAttributes(cnr), c.attr);
    EXPECT_EQ(pmtest::ContainerShownView(cnr), c.view);
    EXPECT_EQ(DayNames(cnr), (std::vector<std::string>{"Monday", "Tuesday", "Wednesday"}));
    // The stored status text ("Done.") is not shown at start.
    EXPECT_EQ(pmtest::Text(status), "");
    EXPECT_EQ(pmtest::WidgetText(status), "");
    EXPECT_TRUE(pmtest::TakeMessageBoxes().empty());
    // Each case needs its own window, and Create overwrites hwndMain, so the old one must be
    // destroyed first; TearDown would close only the last.
    Close();
  }
}

TEST_F(MainWindow, PopupMenuMarksOneViewAndOneSource) {
  struct Source {
    const char *what;
    uint16_t inFile;
    int inMemory; // -1: as loaded
    USHORT item;
  } sources[] = {
      {"source 0", 0, -1, IDM_SOURCE0},
      {"source 1", 1, -1, IDM_SOURCE1},
      {"source 2", 2, -1, IDM_SOURCE2},
      {"damaged file", 9, -1, IDM_SOURCE2},
      {"any other value", 0, 7, IDM_SOURCE2},
  };
  for (const Source &s : sources) {
    Open(MakeRecord(2, IDM_VIEW_DETAIL, s.inFile, 1));
    // Changes the source after the window is up, so the menu has to look at the settings when it
    // is asked for. In the last case the file says 0, which would mark IDM_SOURCE0, but memory
    // says 7 and the mark must be on IDM_SOURCE2.
    if (s.inMemory >= 0) {
      LockSettings();
      settings.source = (uint16_t)s.inMemory;
      UnlockSettings();
    }
    // A right click brings a menu only while the pointer is over the container. The middle is also
    // the position the popup must report below.
    PointerOverContainer();
    for (USHORT view : {IDM_VIEW_ICON, IDM_VIEW_NAME, IDM_VIEW_DETAIL}) {
      SCOPED_TRACE(std::string(s.what) + ", view " + std::to_string(view));
      Command(view);
      auto calls = RequestPopup();
      ASSERT_EQ(calls.size(), 1u);
      const pmtest::PopupCall &call = calls[0];
      EXPECT_EQ(call.owner, hwndMain);
      EXPECT_EQ(call.item, IDM_SETTINGS);
      EXPECT_EQ(call.flags, 0x02E0u);
      RECTL r = ContainerRect();
      EXPECT_EQ(call.x, r.xRight / 2);
      EXPECT_EQ(call.y, r.yTop / 2);
      HWND menu = call.menu;
      EXPECT_EQ(pmtest::MenuFont(menu), "9.WarpSans");
      // Exact equality in menu order: the view's mark comes first, then the source's, and no third
      // item may carry one.
      EXPECT_EQ(CheckedItems(menu), (std::vector<USHORT>{view, s.item}));
      // Refresh is a conditional cascade, so picking the item itself picks its default, which must
      // be the marked source. The views submenu, found by the id 0xFFFF, is a plain cascade and
      // has no default.
      HWND refresh = SubmenuOf(menu, IDM_REFRESH);
      ASSERT_NE(refresh, 0u);
      EXPECT_TRUE(pmtest::MenuStyle(refresh) & MS_CONDITIONALCASCADE);
      EXPECT_EQ(pmtest::MenuDefaultItem(refresh), s.item);
      HWND views = SubmenuOf(menu, 0xFFFF);
      ASSERT_NE(views, 0u);
      EXPECT_FALSE(pmtest::MenuStyle(views) & MS_CONDITIONALCASCADE);
      EXPECT_FALSE(pmtest::MenuHasDefault(views));
      // Asks for the mark again by message. The TRUE makes the search go into submenus, where the
      // source items are.
      EXPECT_EQ(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(s.item, TRUE),
                                      MPFROMSHORT(MIA_CHECKED))),
                (ULONG)MIA_CHECKED);
      pmtest::MenuDismiss(menu);
      pmtest::RunUntilIdle();
      EXPECT_FALSE(pmtest::IsHandleValid(menu)) << "a dismissed menu is destroyed";
      EXPECT_EQ(pmtest::LiveMenuCount(), 0);
    }
    Close();
  }
}

TEST_F(MainWindow, NoMenuFromTheMouseUnlessThePointerIsOverTheContainer) {
  Open(MakeRecord(2, IDM_VIEW_ICON, 0, 1));
  RECTL r = ContainerRect();
  struct Case {
    LONG x, y;
    // The edges are half-open: the left and bottom edges at 0 belong to the container, the right
    // and top ones do not. In a container 200 wide, x = 199 brings a menu and x = 200 none.
    bool menu;
  } cases[] = {
      {0, 0, true},
      {r.xRight - 1, r.yTop - 1, true},
      {-1, 10, false},
      {10, -1, false},
      {r.xRight, 10, false},
      {10, r.yTop, false},
      {-300, -300, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    PointerAt(c.x, c.y);
    {
      pmtest::CapturePopups(true);
      pmtest::TakePopups();
      pmtest::ContainerRightClick(cnr, -1);
      pmtest::RunUntilIdle();
      auto calls = pmtest::TakePopups();
      EXPECT_EQ(calls.size(), c.menu ? 1u : 0u);
      for (auto &call : calls) {
        // The popup's position is in the container's own coordinates, the same that PointerAt took
        // before mapping them to the desktop.
        EXPECT_EQ(call.x, c.x);
        EXPECT_EQ(call.y, c.y);
        pmtest::MenuDismiss(call.menu);
      }
      pmtest::RunUntilIdle();
      EXPECT_EQ(pmtest::LiveMenuCount(), 0) << "a menu that is not shown is not kept";
    }
  }
}

// Asked for with the keyboard, the menu opens wherever the pointer is: in the middle of the
// record under the focus, or at the container's top left corner when no record has it.
TEST_F(MainWindow, TheKeyboardOpensTheMenuAtTheFocusedRecordWhereverThePointerIs) {
  for (ULONG view : {IDM_VIEW_ICON, IDM_VIEW_NAME, IDM_VIEW_DETAIL}) {
    Open(MakeRecord(3, view, 0, 1));
    RECTL r = ContainerRect();
    std::vector<pmtest::ContainerRecord> records = pmtest::ContainerRecords(cnr);
    ASSERT_EQ(records.size(), 3u);
    auto *list = qobject_cast<QAbstractItemView *>(pmtest::ContainerViewWidget(cnr));
    ASSERT_NE(list, nullptr);
    struct Case {
      int focused; // -1: none
      Qt::Key key;
      Qt::KeyboardModifiers mods;
    } cases[] = {{-1, Qt::Key_Menu, Qt::NoModifier},
                 {2, Qt::Key_Menu, Qt::NoModifier},
                 {1, Qt::Key_F10, Qt::ShiftModifier}};
    for (const Case &c : cases) {
      SCOPED_TRACE(std::to_string(view) + " record " + std::to_string(c.focused));
      // Puts the pointer where a right click would bring no menu, so a menu that does appear owes
      // nothing to the pointer.
      PointerAt(-300, -300);
      // An invalid index takes the focus away from every record, which is the case for the top
      // left corner.
      list->setCurrentIndex(c.focused < 0 ? QModelIndex() : list->model()->index(c.focused, 0));
      // Presentation Manager counts y upwards from the bottom, so the top left corner is xLeft
      // with yTop.
      POINTL expected = {r.xLeft, r.yTop};
      if (c.focused >= 0) {
        // Asks for the rectangle around icon and text together; its middle is the expected
        // position. A record from x 10 to 110 and y 40 to 60 gives (60, 50).
        QUERYRECORDRECT q = {sizeof(q), (PRECORDCORE)records[c.focused].record, FALSE,
                             CMA_ICON | CMA_TEXT};
        RECTL at;
        ASSERT_TRUE(WinSendMsg(cnr, CM_QUERYRECORDRECT, MPFROMP(&at), MPFROMP(&q)));
        EXPECT_TRUE(at.xLeft >= r.xLeft && at.xRight <= r.xRight && at.yBottom >= r.yBottom &&
                    at.yTop <= r.yTop)
            << "the record lies inside the container";
        expected = {(at.xLeft + at.xRight) / 2, (at.yBottom + at.yTop) / 2};
      }
      pmtest::CapturePopups(true);
      pmtest::TakePopups();
      pmtest::ContainerKey(cnr, c.key, c.mods);
      pmtest::RunUntilIdle();
      auto calls = pmtest::TakePopups();
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].x, expected.x);
      EXPECT_EQ(calls[0].y, expected.y);
      pmtest::MenuDismiss(calls[0].menu);
      pmtest::RunUntilIdle();
    }
    Close();
  }
}

TEST_F(MainWindow, PickingRefreshItselfRefreshesFromTheCurrentSource) {
  for (uint16_t source : {0, 1, 2}) {
    SCOPED_TRACE(source);
    Open(MakeRecord(2, IDM_VIEW_ICON, source, 1));
    PointerOverContainer();
    // The refresh itself is another part's; here only the command that arrives counts.
    pmtest::SpyOn(hwndMain, WM_COMMAND, IDM_SOURCE0, IDM_SOURCE2);
    struct Pick {
      USHORT item;
      bool picks;
      USHORT command;
    } picks[] = {
        {IDM_REFRESH, true, SourceItem(source)},
        {IDM_SOURCE1, true, IDM_SOURCE1},
        {0xFFFF, false, 0}, // "~Views" is a plain cascade: nothing to pick there
    };
    for (const Pick &p : picks) {
      auto calls = RequestPopup();
      ASSERT_EQ(calls.size(), 1u);
      // Empties the spy's list first, so that only messages caused by this pick are counted.
      pmtest::TakeSpied(hwndMain);
      EXPECT_EQ(pmtest::MenuPick(calls[0].menu, p.item), p.picks);
      // A refused pick leaves the menu up. It has to be dismissed here, or the live menu count
      // below would not be 0.
      if (!p.picks) pmtest::MenuDismiss(calls[0].menu);
      pmtest::RunUntilIdle();
      std::vector<USHORT> commands;
      for (const auto &m : pmtest::TakeSpied(hwndMain))
        if (m.msg == WM_COMMAND) {
          commands.push_back(SHORT1FROMMP(m.mp1));
          EXPECT_EQ(SHORT1FROMMP(m.mp2), CMDSRC_MENU);
        }
      // With source 2 stored, picking Refresh must send IDM_SOURCE2, while picking IDM_SOURCE1
      // sends that id whatever the stored source is.
      EXPECT_EQ(commands, p.picks ? std::vector<USHORT>{p.command} : std::vector<USHORT>{});
      EXPECT_EQ(pmtest::LiveMenuCount(), 0);
    }
    pmtest::SpyOff(hwndMain);
    Close();
  }
}

TEST_F(MainWindow, F5RefreshesFromTheCurrentSource) {
  for (uint16_t source : {0, 1, 2}) {
    SCOPED_TRACE(source);
    Open(MakeRecord(2, IDM_VIEW_ICON, source, 1));
    pmtest::SpyOn(hwndMain, WM_COMMAND, IDM_SOURCE0, IDM_SOURCE2);
    pmtest::TakeSpied(hwndMain);
    pmtest::ContainerKey(cnr, Qt::Key_F5);
    pmtest::RunUntilIdle();
    std::vector<USHORT> commands;
    for (const auto &m : pmtest::TakeSpied(hwndMain))
      if (m.msg == WM_COMMAND) commands.push_back(SHORT1FROMMP(m.mp1));
    // Exactly one command is expected, so a key handled twice would fail too.
    EXPECT_EQ(commands, std::vector<USHORT>{SourceItem(source)});
    pmtest::SpyOff(hwndMain);
    Close();
  }
}

TEST_F(MainWindow, ViewCommandsSetTheAttributesAndTheRecordsStay) {
  Open(MakeRecord(10, IDM_VIEW_DETAIL, 0, 1));
  // Kept to compare the record addresses as well as the fields: a view change that rebuilt equal
  // records would still fail.
  auto before = pmtest::ContainerRecords(cnr);
  ASSERT_EQ(before.size(), 10u);
  struct Case {
    USHORT command;
    ULONG attr;
    // Stands for the separator as well: both are shown in the icon and name views and gone in the
    // detail view. The name view comes a second time after the detail view to check that the title
    // returns and the headings go.
    bool title;
    std::vector<std::string> headings;
  } cases[] = {
      {IDM_VIEW_ICON, kIconAttr, true, {}},
      {IDM_VIEW_NAME, kNameAttr, true, {}},
      {IDM_VIEW_DETAIL, kDetailAttr, false, {"Date", "Hi", "Lo", "Cloudy"}},
      {IDM_VIEW_NAME, kNameAttr, true, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    Command(c.command);
    EXPECT_EQ((uint32_t)settings.viewCommand, (uint32_t)c.command);
    EXPECT_EQ(pmtest::ContainerWindowAttributes(cnr), c.attr);
    EXPECT_EQ(pmtest::ContainerTitleShown(cnr), c.title);
    EXPECT_EQ(pmtest::ContainerSeparatorShown(cnr), c.title);
    EXPECT_EQ(pmtest::ContainerShownTitle(cnr), c.title ? "Weather forecast" : "");
    EXPECT_EQ(pmtest::ContainerHeadings(cnr), c.headings);
    auto now = pmtest::ContainerRecords(cnr);
    ASSERT_EQ(now.size(), before.size());
    for (size_t i = 0; i < now.size(); ++i) {
      EXPECT_EQ(now[i].record, before[i].record) << "the same records, not new ones";
      EXPECT_EQ(now[i].fields, before[i].fields);
    }
  }
  // Other commands reach nothing: 505 is the submenu, 500 and 509 are no commands.
  for (USHORT other : {(USHORT)IDM_REFRESH, (USHORT)IDM_POPUP, (USHORT)509}) Command(other);
  EXPECT_EQ((uint32_t)settings.viewCommand, (uint32_t)IDM_VIEW_NAME);
  EXPECT_EQ(pmtest::ContainerRecords(cnr).size(), 10u);
}

TEST_F(MainWindow, StatusLineFollowsUmShowStatus) {
  Open(MakeRecord(1, IDM_VIEW_DETAIL, 0, 1));
  for (const char *text : {"Connecting...", "Loading...", "Error."}) {
    LockSettings();
    // The message carries no text, both its parameters are 0, so the window must read this shared
    // text when the message arrives.
    strcpy(refreshStatus.text, text);
    UnlockSettings();
    EXPECT_NE(pmtest::Text(status), text) << "nothing shows before the message";
    WinPostMsg(hwndMain, UM_SHOW_STATUS, 0, 0);
    pmtest::RunUntilIdle();
    EXPECT_EQ(pmtest::Text(status), text);
    EXPECT_EQ(pmtest::WidgetText(status), text);
  }
}

TEST_F(MainWindow, UmShowForecastRebuildsFromTheTable) {
  Open(MakeRecord(2, IDM_VIEW_DETAIL, 0, 1));
  LockSettings();
  // MakeRecord filled in only two days; the count alone decides that there are now five records.
  forecast.dayCount = 5;
  settings.celsius = 0;
  UnlockSettings();
  WinPostMsg(hwndMain, UM_SHOW_FORECAST, 0, 0);
  pmtest::RunUntilIdle();
  auto recs = pmtest::ContainerRecords(cnr);
  ASSERT_EQ(recs.size(), 5u);
  // 21.6 * 9 / 5 + 32 = 70.88, shown as 70.9. The literal is split because F is a hex digit and
  // would otherwise be read as part of the \xF8 escape.
  EXPECT_EQ(recs[0].fields[1], "70.9\xF8"
                               "F"); // 21.6 C
}

// (Enter on a day opens its hours: tests/daydetails.)
TEST_F(MainWindow, EscapeAndEnterOutsideTheDaysDoNothing) {
  Open(MakeRecord(3, IDM_VIEW_ICON, 0, 1));
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  auto records = pmtest::ContainerRecords(cnr);
  pmtest::SpyOn(hwndMain);
  bool stillShown = false;
  std::vector<USHORT> commands;
  // WinProcessDlg below does not return until the dialog is closed, so the keys are sent from a
  // timer that fires inside its loop.
  QTimer::singleShot(0, [&] {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      // Only Escape goes to the container as well, since Enter there would open a day's hours. Two
      // Enter keys on the status line and Escape on both windows make the four commands expected
      // below.
      if (key == Qt::Key_Escape) pmtest::ContainerKey(cnr, key);
      pmtest::Key(status, key);
    }
    pmtest::RunUntilIdle();
    for (const auto &m : pmtest::TakeSpied(hwndMain))
      if (m.msg == WM_COMMAND) commands.push_back(SHORT1FROMMP(m.mp1));
    // Must be read before the close is posted, or it would say nothing about the keys.
    stillShown = WinIsWindowVisible(hwndMain);
    WinPostMsg(hwndMain, WM_CLOSE, 0, 0);
  });
  // The keys arrive as DID_OK and DID_CANCEL; only the close ends the loop.
  EXPECT_EQ(WinProcessDlg(hwndMain), 1u);
  pmtest::SpyOff(hwndMain);
  EXPECT_TRUE(stillShown);
  EXPECT_EQ(commands, (std::vector<USHORT>{DID_OK, DID_OK, DID_CANCEL, DID_CANCEL}));
  EXPECT_TRUE(pmtest::TakeMessageBoxes().empty());
  // WinProcessDlg ends without destroying the window, so its records can still be read; TearDown
  // destroys it.
  auto after = pmtest::ContainerRecords(cnr);
  ASSERT_EQ(after.size(), records.size());
}

// Start-up and close through the program's entry point, with tarsel.ini beside this test.
class Restart : public ::testing::Test {
protected:
  // Creates no window and loads no settings, as TarselMain does both. The file has a fixed name,
  // so a leftover from an earlier run is removed first.
  void SetUp() override {
    pmtest::Init();
    pmtest::RecordMessageBoxes();
    ini = ExeDir() + "/tarsel.ini";
    unlink(ini.c_str());
  }
  void TearDown() override {
    unlink(ini.c_str());
    // The entry point ends the queue and the anchor block; the tests after this need them.
    hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
  }
  // Queues the callback before TarselMain blocks; it fires in the program's own loop, after the
  // start-up messages have run. The callback must close the window, or TarselMain does not return.
  // The result is the program's exit code.
  int Run(std::function<void()> whileShown) {
    char name[] = "TARSEL.EXE";
    char *argv[] = {name, nullptr};
    QTimer::singleShot(0, [whileShown] {
      pmtest::RunUntilIdle();
      whileShown();
    });
    return TarselMain(1, argv);
  }
  std::string ini;
};

TEST_F(Restart, AMovedWindowComesBackAtTheSamePlace) {
  ASSERT_TRUE(testsettings::Write(ini, MakeRecord(4, IDM_VIEW_NAME, 1, 1)));
  // Zeroed, so a callback that never ran shows up as a wrong position.
  SWP first{}, second{};
  EXPECT_EQ(Run([&] {
              WinSetWindowPos(hwndMain, HWND_TOP, 137, 211, 0, 0, SWP_MOVE);
              pmtest::RunUntilIdle();
              WinQueryWindowPos(hwndMain, &first);
              pmtest::CloseWindow(hwndMain); // as the close button does
            }),
            0);
  EXPECT_EQ(first.x, 137);
  EXPECT_EQ(first.y, 211);
  // The file is not written again between the runs. It began with the position 40, 60, so 137, 211
  // can only come from what the first run saved.
  EXPECT_EQ(Run([&] {
              WinQueryWindowPos(hwndMain, &second);
              EXPECT_EQ(pmtest::ContainerShownView(WinWindowFromID(hwndMain, IDC_CONTAINER)),
                        pmtest::ContainerView::Name);
              EXPECT_EQ(pmtest::ContainerRecords(WinWindowFromID(hwndMain, IDC_CONTAINER)).size(), 4u);
              WinPostMsg(hwndMain, WM_CLOSE, 0, 0);
            }),
            0);
  EXPECT_EQ(second.x, 137);
  EXPECT_EQ(second.y, 211);
  EXPECT_TRUE(pmtest::TakeMessageBoxes().empty());
}

TEST_F(MainWindow, Screenshots) {
  // Both units are tried because the temperature texts differ in width, and no text may be cut in
  // any of the three views.
  for (int celsius : {1, 0}) {
    Open(MakeRecord(10, IDM_VIEW_ICON, 0, celsius));
    struct Shot {
      USHORT command;
      const char *name;
    } shots[] = {{IDM_VIEW_ICON, "icon"}, {IDM_VIEW_NAME, "name"}, {IDM_VIEW_DETAIL, "detail"}};
    for (const Shot &s : shots) {
      Command(s.command);
      EXPECT_EQ(pmtest::ContainerCutTexts(cnr), std::vector<std::string>{});
      // Gives names such as main_detail_fahrenheit, one for each of the six pictures, so none
      // overwrites another.
      std::string file = std::string("main_") + s.name + (celsius ? "_celsius" : "_fahrenheit");
      EXPECT_NE(pmtest::Screenshot(hwndMain, file), "");
    }
    Close();
  }
}

} // namespace
