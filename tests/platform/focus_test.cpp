// The keyboard in shown dialogs, and modal dialogs and their owners: where the focus is when a
// dialog comes up, what Escape, Enter and Tab do from there, the notebook's pages in the tab
// order, and an owner that takes no input, a close request included, while its dialog runs.
#include <gtest/gtest.h>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

#include "pmres.h"
#include "pmtest.h"
#include "pmtest_notebook.h"

namespace {

const ULONG frameFlags = FCF_TITLEBAR | FCF_SYSMENU;

// A frame with two entry fields around a push button and a static text that takes no focus.
const DLGITEMTEMPLATE probeItems[] = {
    {1000, WC_FRAME, "Probe", WS_CLIPSIBLINGS | FS_DLGBORDER, 10, 20, 120, 70, nullptr, 0,
     &frameFlags, sizeof(frameFlags)},
    {1001, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 5, 50, 80, 8, nullptr, 0,
     nullptr, 0},
    {1002, WC_BUTTON, "~Go", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 5, 30, 40, 12, nullptr, 0,
     nullptr, 0},
    {1003, WC_STATIC, "Note", WS_VISIBLE | SS_TEXT, 50, 30, 40, 8, nullptr, 0, nullptr, 0},
    {1004, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 5, 10, 80, 8, nullptr, 0,
     nullptr, 0},
};
DLGTEMPLATE probe = {1000, 0, 850, probeItems, 5};

// A notebook above OK and Cancel, and the two pages that go into it.
const DLGITEMTEMPLATE bookItems[] = {
    {2000, WC_FRAME, "Book", WS_CLIPSIBLINGS | FS_DLGBORDER, 10, 20, 200, 140, nullptr, 0,
     &frameFlags, sizeof(frameFlags)},
    {2001, WC_NOTEBOOK, "", WS_VISIBLE | WS_TABSTOP | BKS_MAJORTABTOP, 5, 20, 190, 115, nullptr,
     0, nullptr, 0},
    {DID_OK, WC_BUTTON, "~OK", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT,
     40, 3, 40, 12, nullptr, 0, nullptr, 0},
    {DID_CANCEL, WC_BUTTON, "~Cancel", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, 100,
     3, 40, 12, nullptr, 0, nullptr, 0},
};
DLGTEMPLATE book = {2000, 0, 850, bookItems, 4};
const DLGITEMTEMPLATE firstPageItems[] = {
    {3000, WC_FRAME, "", WS_CLIPSIBLINGS, 0, 0, 150, 60, nullptr, 0, nullptr, 0},
    {3001, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 5, 40, 80, 8, nullptr, 0,
     nullptr, 0},
    {3002, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 5, 20, 80, 8, nullptr, 0,
     nullptr, 0},
};
DLGTEMPLATE firstPage = {3000, 0, 850, firstPageItems, 3};
const DLGITEMTEMPLATE secondPageItems[] = {
    {3100, WC_FRAME, "", WS_CLIPSIBLINGS, 0, 0, 150, 60, nullptr, 0, nullptr, 0},
    {3101, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 5, 40, 80, 8, nullptr, 0,
     nullptr, 0},
};
DLGTEMPLATE secondPage = {3100, 0, 850, secondPageItems, 2};

// Labels: a static text with a mnemonic in front of a field, and a radio button beside one.
const DLGITEMTEMPLATE labelItems[] = {
    {1100, WC_FRAME, "Labels", WS_CLIPSIBLINGS | FS_DLGBORDER, 10, 20, 120, 70, nullptr, 0,
     &frameFlags, sizeof(frameFlags)},
    {1101, WC_STATIC, "~Hostname:", WS_VISIBLE | SS_TEXT | DT_LEFT, 5, 50, 40, 8, nullptr, 0,
     nullptr, 0},
    {1102, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 50, 50, 60, 8, nullptr, 0,
     nullptr, 0},
    {1103, WC_BUTTON, "~Source", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 5, 30,
     40, 8, nullptr, 0, nullptr, 0},
    {1104, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 50, 30, 60, 8, nullptr, 0,
     nullptr, 0},
    {1105, WC_STATIC, "Plain ~note", WS_VISIBLE | SS_TEXT | DT_LEFT, 5, 10, 60, 8, nullptr, 0,
     nullptr, 0},
};
DLGTEMPLATE labels = {1100, 0, 850, labelItems, 6};

struct Seen {
  HWND hwnd;
  ULONG msg;
  ULONG id; // low word of mp1
  bool operator==(const Seen &o) const { return hwnd == o.hwnd && msg == o.msg && id == o.id; }
};
std::vector<Seen> seen;

// What the probe's WM_INITDLG does with the focus, and whether its reply says so (TRUE: the
// procedure chose the focus; FALSE: the dialog manager is to choose).
enum class InitFocus { Leave, ToDesktop, ToButton };
InitFocus initFocus = InitFocus::Leave;
bool initReply = false;

MRESULT EXPENTRY ProbeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND || msg == WM_CLOSE) seen.push_back({hwnd, msg, SHORT1FROMMP(mp1)});
  if (msg == WM_INITDLG) {
    if (initFocus == InitFocus::ToDesktop) WinSetFocus(HWND_DESKTOP, HWND_DESKTOP);
    if (initFocus == InitFocus::ToButton) WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, 1002));
    return MRFROMLONG(initReply);
  }
  if (msg == WM_COMMAND) {
    // Only OK and Cancel end the dialog.
    if (SHORT1FROMMP(mp1) == DID_OK || SHORT1FROMMP(mp1) == DID_CANCEL)
      WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
    return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY PageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND) return 0;
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// The notebook dialog builds its pages as the settings dialog does, sends the focus to the
// desktop and answers FALSE, which leaves the focus to the dialog manager.
MRESULT EXPENTRY BookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    HWND nb = WinWindowFromID(hwnd, 2001);
    for (DLGTEMPLATE *t : {&firstPage, &secondPage}) {
      ULONG page = LONGFROMMR(WinSendMsg(nb, BKM_INSERTPAGE, 0,
                                         MPFROM2SHORT(BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST)));
      WinSendMsg(nb, BKM_SETTABTEXT, MPFROMLONG(page), MPFROMP(t == &firstPage ? "~One" : "~Two"));
      HWND pageWindow = WinCreateDlg(HWND_DESKTOP, NULLHANDLE, PageProc, t, nullptr);
      WinSendMsg(nb, BKM_SETPAGEWINDOWHWND, MPFROMLONG(page), MPFROMHWND(pageWindow));
    }
    WinSetFocus(HWND_DESKTOP, HWND_DESKTOP);
    return MRFROMLONG(FALSE);
  }
  return ProbeProc(hwnd, msg, mp1, mp2);
}

bool FocusArrived(void *) { return pmtest::FocusWindow() != NULLHANDLE; }

// Runs dialog `dlg` modally; `inside` runs in its loop once the dialog has the focus. A guard
// ends a dialog that `inside` failed to end.
ULONG RunModal(HWND dlg, std::function<void()> inside) {
  QTimer::singleShot(0, [&] {
    pmtest::RunUntil(FocusArrived, nullptr, 3000);
    inside();
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [dlg] { WinDismissDlg(dlg, 9999); });
  guard.start(5000);
  return WinProcessDlg(dlg);
}

HWND Item(HWND dlg, ULONG id) { return WinWindowFromID(dlg, id); }

class Focus : public ::testing::Test {
protected:
  void SetUp() override {
    pmtest::Init();
    seen.clear();
    initFocus = InitFocus::Leave;
    initReply = false;
  }
  void TearDown() override {
    for (HWND h : windows)
      if (pmtest::IsHandleValid(h)) WinDestroyWindow(h);
    pmtest::RunUntilIdle();
  }
  HWND Make(DLGTEMPLATE *t, PFNWP proc, HWND owner = HWND_DESKTOP) {
    HWND h = WinCreateDlg(HWND_DESKTOP, owner, proc, t, nullptr);
    windows.push_back(h);
    return h;
  }
  std::vector<HWND> windows;
};

TEST_F(Focus, AShownDialogHasTheFocusItsInitDlgReplyAsksFor) {
  struct Case {
    const char *what;
    InitFocus init;
    bool reply;
    ULONG expected; // control id, or 0 for the dialog itself
  } cases[] = {
      {"left alone, FALSE: the first tab stop", InitFocus::Leave, false, 1001},
      {"sent to the desktop, FALSE: the first tab stop", InitFocus::ToDesktop, false, 1001},
      {"put on a control, FALSE: the first tab stop", InitFocus::ToButton, false, 1001},
      {"put on a control, TRUE: that control", InitFocus::ToButton, true, 1002},
      {"sent to the desktop, TRUE: the dialog itself", InitFocus::ToDesktop, true, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    initFocus = c.init;
    initReply = c.reply;
    HWND dlg = Make(&probe, ProbeProc);
    ASSERT_NE(dlg, 0u);
    HWND focus = NULLHANDLE;
    EXPECT_EQ(RunModal(dlg,
                       [&] {
                         focus = pmtest::FocusWindow();
                         WinDismissDlg(dlg, DID_CANCEL);
                       }),
              (ULONG)DID_CANCEL);
    EXPECT_EQ(focus, c.expected ? Item(dlg, c.expected) : dlg);
    WinDestroyWindow(dlg);
  }
}

TEST_F(Focus, EscapeAndEnterOnTheDialogItselfBecomeItsCommands) {
  struct Case {
    Qt::Key key;
    ULONG command;
  } cases[] = {{Qt::Key_Escape, DID_CANCEL}, {Qt::Key_Return, DID_OK}};
  initFocus = InitFocus::ToDesktop;
  initReply = true;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    seen.clear();
    HWND dlg = Make(&probe, ProbeProc);
    HWND focus = NULLHANDLE;
    EXPECT_EQ(RunModal(dlg,
                       [&] {
                         focus = pmtest::FocusWindow();
                         pmtest::FocusKey(c.key);
                       }),
              c.command);
    EXPECT_EQ(focus, dlg);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (Seen{dlg, WM_COMMAND, c.command}));
    WinDestroyWindow(dlg);
  }
}

// The windows Tab (or Shift+Tab) visits, one per key, starting from the focus.
std::vector<HWND> Visits(int n, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  std::vector<HWND> order;
  for (int i = 0; i < n; ++i) {
    pmtest::FocusKey(Qt::Key_Tab, mods);
    order.push_back(pmtest::FocusWindow());
  }
  return order;
}

TEST_F(Focus, TabFromTheDialogItselfGoesToTheFirstTabStopThenInTemplateOrder) {
  initFocus = InitFocus::ToDesktop;
  initReply = true;
  HWND dlg = Make(&probe, ProbeProc);
  std::vector<HWND> forward, backward;
  RunModal(dlg, [&] {
    forward = Visits(4);
    backward = Visits(2, Qt::ShiftModifier);
    WinDismissDlg(dlg, DID_CANCEL);
  });
  // The static text takes no focus; after the last tab stop Tab comes round to the first.
  EXPECT_EQ(forward, (std::vector<HWND>{Item(dlg, 1001), Item(dlg, 1002), Item(dlg, 1004),
                                        Item(dlg, 1001)}));
  EXPECT_EQ(backward, (std::vector<HWND>{Item(dlg, 1004), Item(dlg, 1002)}));
  EXPECT_TRUE(seen.empty()) << "Tab sends no command";
}

// A static text's mnemonic moves the focus to the field it names, as the field's name is the
// text; a field named by the button beside it takes the button's new text as its name.
TEST_F(Focus, ALabelsMnemonicFocusesTheFieldItNamesAndTheNameFollowsTheLabel) {
  HWND dlg = Make(&labels, ProbeProc);
  ASSERT_NE(dlg, 0u);
  auto name = [&](ULONG id) { return pmtest::Widget(Item(dlg, id))->accessibleName().toStdString(); };
  EXPECT_EQ(name(1102), "Hostname:");
  EXPECT_EQ(name(1104), "Source");
  EXPECT_EQ(pmtest::WidgetText(Item(dlg, 1101)), "&Hostname:") << "drawn with its mnemonic";
  EXPECT_EQ(pmtest::WidgetText(Item(dlg, 1105)), "Plain note") << "no field to give it to";
  HWND before = NULLHANDLE, after = NULLHANDLE;
  RunModal(dlg, [&] {
    WinSetFocus(HWND_DESKTOP, Item(dlg, 1104));
    before = pmtest::FocusWindow();
    pmtest::FocusKey(Qt::Key_H, Qt::AltModifier);
    after = pmtest::FocusWindow();
    WinDismissDlg(dlg, DID_CANCEL);
  });
  EXPECT_EQ(before, Item(dlg, 1104));
  EXPECT_EQ(after, Item(dlg, 1102)) << "Alt+H goes to the field after \"~Hostname:\"";
  EXPECT_TRUE(seen.empty()) << "a mnemonic sends no command";

  WinSetWindowText(Item(dlg, 1103), "~Berlin");
  EXPECT_EQ(name(1104), "Berlin");
  WinSetWindowText(Item(dlg, 1101), "~Proxy host:");
  EXPECT_EQ(name(1102), "Proxy host:");
  // A window that names nothing takes a new text without an error left behind.
  WinGetLastError(0);
  EXPECT_TRUE(WinSetWindowText(Item(dlg, 1102), "proxy.example"));
  EXPECT_EQ(WinGetLastError(0), 0u);
}

TEST_F(Focus, TabReachesTheControlsOfTheNotebookPageOnTop) {
  HWND dlg = Make(&book, BookProc);
  HWND nb = Item(dlg, 2001);
  std::vector<HWND> pages = pmtest::Children(nb);
  ASSERT_EQ(pages.size(), 2u);
  HWND focus = NULLHANDLE;
  std::vector<HWND> onFirst, onSecond;
  EXPECT_EQ(RunModal(dlg,
                     [&] {
                       focus = pmtest::FocusWindow();
                       onFirst = Visits(6);
                       // The second page on top; Tab from the dialog itself again.
                       pmtest::NotebookClickTab(nb, 1);
                       pmtest::RunUntilIdle();
                       pmtest::Widget(dlg)->setFocus();
                       onSecond = Visits(4);
                       // Escape in a page's field cancels the dialog around the page.
                       WinSetFocus(HWND_DESKTOP, Item(pages[1], 3101));
                       pmtest::FocusKey(Qt::Key_Escape);
                     }),
            (ULONG)DID_CANCEL);
  EXPECT_EQ(focus, nb) << "the first tab stop";
  EXPECT_EQ(onFirst, (std::vector<HWND>{Item(pages[0], 3001), Item(pages[0], 3002),
                                        Item(dlg, DID_OK), Item(dlg, DID_CANCEL), nb,
                                        Item(pages[0], 3001)}));
  EXPECT_EQ(onSecond, (std::vector<HWND>{nb, Item(pages[1], 3101), Item(dlg, DID_OK),
                                         Item(dlg, DID_CANCEL)}));
}

TEST_F(Focus, TheOwnerTakesNoInputNorCloseRequestWhileItsModalDialogRuns) {
  HWND owner = Make(&probe, ProbeProc);
  WinShowWindow(owner, TRUE);
  HWND dlg = Make(&probe, ProbeProc, owner);
  bool ownerEnabled = true, ownerVisible = false;
  EXPECT_EQ(RunModal(dlg,
                     [&] {
                       ownerEnabled = WinIsWindowEnabled(owner);
                       pmtest::CloseWindow(owner);
                       pmtest::RunUntilIdle();
                       ownerVisible = pmtest::Visible(owner);
                       WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), 0);
                     }),
            (ULONG)DID_OK);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(ownerVisible);
  EXPECT_EQ(seen, (std::vector<Seen>{{dlg, WM_COMMAND, DID_OK}})) << "the owner saw no WM_CLOSE";

  // Once the dialog has ended, the owner is enabled and closes as always.
  EXPECT_TRUE(WinIsWindowEnabled(owner));
  seen.clear();
  pmtest::CloseWindow(owner);
  pmtest::RunUntilIdle();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], (Seen{owner, WM_CLOSE, 0}));
}

} // namespace

namespace {

// One control of each kind, a push button that is not the default one, and a default push
// button whose command is not DID_OK, so that Return is seen to press that button.
const SPBCDATA spinData = {sizeof(SPBCDATA), 5, 0, 100, 0, nullptr};
const DLGITEMTEMPLATE keyItems[] = {
    {4000, WC_FRAME, "Keys", WS_CLIPSIBLINGS | FS_DLGBORDER, 10, 20, 200, 150, nullptr, 0,
     &frameFlags, sizeof(frameFlags)},
    {4001, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 5, 130, 80, 8, nullptr, 0,
     nullptr, 0},
    {4002, WC_BUTTON, "~Check", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 115, 80, 10,
     nullptr, 0, nullptr, 0},
    {4003, WC_BUTTON, "~Radio", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 5, 100,
     80, 10, nullptr, 0, nullptr, 0},
    {4004, WC_SPINBUTTON, "", WS_VISIBLE | WS_TABSTOP | SPBS_NUMERICONLY | SPBS_MASTER, 5, 85, 40,
     10, nullptr, 0, &spinData, sizeof(spinData)},
    {4005, WC_COMBOBOX, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 5, 40, 60, 40, nullptr, 0,
     nullptr, 0},
    {4006, WC_MLE, "", WS_VISIBLE | WS_TABSTOP | MLS_READONLY, 100, 60, 90, 60, nullptr, 0,
     nullptr, 0},
    {4007, WC_BUTTON, "~Other", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 5, 5, 40, 12, nullptr, 0,
     nullptr, 0},
    {4008, WC_BUTTON, "~Save", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 60, 5, 40,
     12, nullptr, 0, nullptr, 0},
};
DLGTEMPLATE keys = {4000, 0, 850, keyItems, 9};

// Every command ends the keys dialog, so the first one is the one the key sent.
MRESULT EXPENTRY KeysProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND) {
    seen.push_back({hwnd, msg, SHORT1FROMMP(mp1)});
    WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
    return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

} // namespace

TEST_F(Focus, EscapeCancelsAndReturnPressesTheDefaultButtonFromEveryControl) {
  const ULONG none = 9999; // the guard's result: the key sent nothing
  struct Case {
    ULONG control;
    Qt::Key key;
    ULONG command;
  } cases[] = {
      {4001, Qt::Key_Escape, DID_CANCEL}, {4001, Qt::Key_Return, 4008},
      {4002, Qt::Key_Escape, DID_CANCEL}, {4002, Qt::Key_Return, 4008},
      {4003, Qt::Key_Escape, DID_CANCEL}, {4003, Qt::Key_Enter, 4008},
      {4004, Qt::Key_Escape, DID_CANCEL}, {4004, Qt::Key_Return, 4008},
      {4005, Qt::Key_Escape, DID_CANCEL}, {4005, Qt::Key_Return, 4008},
      // The multi-line field keeps its Return; a push button is pressed by it.
      {4006, Qt::Key_Escape, DID_CANCEL}, {4006, Qt::Key_Return, none},
      {4007, Qt::Key_Escape, DID_CANCEL}, {4007, Qt::Key_Return, 4007},
      {4008, Qt::Key_Return, 4008},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("control " + std::to_string(c.control) + " key " + std::to_string(c.key));
    seen.clear();
    HWND dlg = Make(&keys, KeysProc);
    ASSERT_NE(dlg, 0u);
    ULONG result = RunModal(dlg, [&] {
      ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, Item(dlg, c.control)));
      pmtest::FocusKey(c.key);
      pmtest::RunUntilIdle();
      if (seen.empty()) WinDismissDlg(dlg, none);
    });
    EXPECT_EQ(result, c.command);
    WinDestroyWindow(dlg);
  }
}

TEST_F(Focus, PageKeysTurnTheNotebookAndTheFocusGoesToTheNewPage) {
  struct Case {
    Qt::KeyboardModifier mod;
    Qt::Key key;
    int from, to; // page positions
  } cases[] = {
      {Qt::AltModifier, Qt::Key_PageDown, 0, 1},  {Qt::AltModifier, Qt::Key_PageUp, 1, 0},
      {Qt::ControlModifier, Qt::Key_PageDown, 0, 1}, {Qt::ControlModifier, Qt::Key_PageUp, 1, 0},
      // The first and the last page stay put.
      {Qt::AltModifier, Qt::Key_PageUp, 0, 0},    {Qt::ControlModifier, Qt::Key_PageDown, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.mod) + " " + std::to_string(c.key) + " from " +
                 std::to_string(c.from));
    HWND dlg = Make(&book, BookProc);
    HWND nb = Item(dlg, 2001);
    std::vector<pmtest::NotebookPageInfo> pages = pmtest::NotebookPages(nb);
    ASSERT_EQ(pages.size(), 2u);
    const ULONG firstControl[] = {3001, 3101};
    ULONG current = 0;
    HWND focus = NULLHANDLE;
    RunModal(dlg, [&] {
      if (c.from == 1) pmtest::NotebookClickTab(nb, 1);
      pmtest::RunUntilIdle();
      // From the second field of the first page, or the one field of the second.
      WinSetFocus(HWND_DESKTOP, Item(pages[c.from].window, c.from == 0 ? 3002 : 3101));
      pmtest::FocusKey(c.key, c.mod);
      pmtest::RunUntilIdle();
      current = pmtest::NotebookCurrentPage(nb);
      focus = pmtest::FocusWindow();
      WinDismissDlg(dlg, DID_CANCEL);
    });
    EXPECT_EQ(current, pages[c.to].id);
    if (c.from != c.to) {
      EXPECT_EQ(focus, Item(pages[c.to].window, firstControl[c.to]));
    }
    EXPECT_TRUE(seen.empty()) << "a page key sends no command";
    WinDestroyWindow(dlg);
  }
}

// The focus shows on a push button as on any other control: the button looks different with
// it than without, also when the focus came there without a key (a click, or the program).
TEST_F(Focus, APushButtonShowsItsFocus) {
  HWND dlg = Make(&keys, KeysProc);
  QImage with, without;
  RunModal(dlg, [&] {
    QWidget *button = pmtest::Widget(Item(dlg, 4007));
    WinSetFocus(HWND_DESKTOP, Item(dlg, 4001));
    pmtest::RunUntilIdle();
    without = button->grab().toImage();
    WinSetFocus(HWND_DESKTOP, Item(dlg, 4007));
    pmtest::RunUntilIdle();
    with = button->grab().toImage();
    pmtest::ScreenshotWidget(pmtest::Widget(dlg), "focused-push-button");
    WinDismissDlg(dlg, DID_CANCEL);
  });
  ASSERT_FALSE(with.isNull());
  EXPECT_NE(with, without);
}

// The ring of pixels along the edges of a picture, `width` deep: the part of a push button
// where the style draws its frame and the focus shows, apart from its text.
std::vector<QRgb> EdgeBand(const QImage &image, int width) {
  std::vector<QRgb> band;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (x < width || y < width || x >= image.width() - width || y >= image.height() - width)
        band.push_back(image.pixel(x, y));
  return band;
}

int Differing(const std::vector<QRgb> &a, const std::vector<QRgb> &b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// Under a notebook, OK (the default button) and Cancel: the one with the focus looks unlike
// the other, whichever it is, and the default button's emphasis is not the focus. With the
// focus in a page's field, Return presses OK and OK shows it, yet not as the focus; with the
// focus on Cancel, Return presses Cancel, and OK looks like any button without the focus.
TEST_F(Focus, TheFocusedPushButtonAloneLooksFocused) {
  HWND dlg = Make(&book, BookProc);
  std::vector<HWND> pages = pmtest::Children(Item(dlg, 2001));
  ASSERT_EQ(pages.size(), 2u);
  struct Look {
    QImage ok, cancel;
  } onField, onOk, onCancel;
  RunModal(dlg, [&] {
    QWidget *ok = pmtest::Widget(Item(dlg, DID_OK)), *cancel = pmtest::Widget(Item(dlg, DID_CANCEL));
    auto look = [&](HWND focus, Look *out, const char *name) {
      WinSetFocus(HWND_DESKTOP, focus);
      pmtest::RunUntilIdle();
      *out = {ok->grab().toImage(), cancel->grab().toImage()};
      pmtest::ScreenshotWidget(pmtest::Widget(dlg), name);
    };
    look(Item(pages[0], 3001), &onField, "notebook-buttons-focus-on-field");
    look(Item(dlg, DID_OK), &onOk, "notebook-buttons-focus-on-ok");
    look(Item(dlg, DID_CANCEL), &onCancel, "notebook-buttons-focus-on-cancel");
    WinDismissDlg(dlg, DID_CANCEL);
  });
  ASSERT_FALSE(onOk.ok.isNull());
  ASSERT_EQ(onOk.ok.size(), onOk.cancel.size()) << "the two buttons are made alike";
  const int band = 5;
  auto edge = [&](const QImage &i) { return EdgeBand(i, band); };
  // A focused button differs from itself without the focus, OK and Cancel alike.
  EXPECT_GT(Differing(edge(onOk.ok), edge(onCancel.ok)), 20);
  EXPECT_GT(Differing(edge(onCancel.cancel), edge(onOk.cancel)), 20);
  // The default button with the focus elsewhere does not look focused.
  EXPECT_GT(Differing(edge(onField.ok), edge(onOk.ok)), 20);
  // With the focus on Cancel, OK's edge is that of a plain button, Cancel's when OK has the
  // focus, and nothing like the focused Cancel's.
  EXPECT_EQ(Differing(edge(onCancel.ok), edge(onOk.cancel)), 0);
  EXPECT_GT(Differing(edge(onCancel.ok), edge(onCancel.cancel)), 20);
}

// When a modal dialog ends, the keyboard is back on the owner's control that had it, also
// when something else was made the active window in between (as an assistive tool may be).
TEST_F(Focus, TheFocusGoesBackWhereItWasWhenADialogEnds) {
  HWND owner = Make(&probe, ProbeProc);
  WinShowWindow(owner, TRUE);
  pmtest::RunUntilIdle();
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, Item(owner, 1004)));
  pmtest::RunUntilIdle();
  HWND dlg = Make(&keys, KeysProc, owner);
  QWidget other;
  RunModal(dlg, [&] {
    other.show();
    other.activateWindow();
    pmtest::RunUntilIdle();
    WinDismissDlg(dlg, DID_CANCEL);
  });
  pmtest::RunUntilIdle();
  EXPECT_EQ(pmtest::FocusWindow(), Item(owner, 1004));
}
