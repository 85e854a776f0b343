// The controls of the configuration notebook on their own: notebook, spin button, combo box,
// MLE, and the text measuring the notebook's tab size comes from.
#include <gtest/gtest.h>
#include <string.h>

#include <QFontMetrics>
#include <string>
#include <vector>

#include "pm/pmint.h"
#include "pmres.h"
#include "pmtest.h"
#include "pmtest_notebook.h"

namespace {

// Attached to the frame of each dialog template below. The measuring tests build their expected
// QFontMetrics from the same "9.WarpSans" string, so a new font here has to be changed there too.
const PRESPARAMTEMPLATE warpSans[] = {{PP_FONTNAMESIZE, 0, "9.WarpSans"}};
const ULONG titled = FCF_TITLEBAR | FCF_SYSMENU;
const ULONG noFrame = 0;

// A dialog holding a notebook laid out as the configuration dialog's.
const DLGITEMTEMPLATE bookItems[] = {
    {2000, WC_FRAME, "Book", WS_CLIPSIBLINGS | FS_DLGBORDER, 8, 42, 220, 148, warpSans, 1,
     &titled, sizeof(titled)},
    {2001, WC_NOTEBOOK, "",
     WS_VISIBLE | WS_TABSTOP | BKS_BACKPAGESTR | BKS_MAJORTABTOP | BKS_SPIRALBIND |
         BKS_TABBEDDIALOG | BKS_STATUSTEXTCENTER,
     3, 18, 214, 127, nullptr, 0, nullptr, 0},
};
// The last number is the count of entries in the item array, frame included, and the first is the
// ID of the frame item. Both have to follow when the array changes; the same holds for pageDialog
// and controlDialog.
DLGTEMPLATE bookDialog = {2000, 0, 850, bookItems, 2};

// A page: one control near its bottom, one near its top.
const ENTRYFDATA entryData = {8, 32, 0, 0};
// The entry field's bottom edge is at 4 and the check box's top edge at 80 + 8 = 88 of the page's
// 95 units, measured from the bottom as PM does. A page that grows in the notebook must leave both
// at their distance from the bottom, which PagesFillThePageAreaAndKeepTheirControlsFromTheBottom
// checks through IDs 2101 and 2102.
const DLGITEMTEMPLATE pageItems[] = {
    {2100, WC_FRAME, "", WS_CLIPSIBLINGS | WS_SAVEBITS | FS_NOBYTEALIGN, 0, 0, 200, 95, warpSans,
     1, &noFrame, sizeof(noFrame)},
    {2101, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 14, 4, 100, 8, nullptr, 0,
     &entryData, sizeof(entryData)},
    {2102, WC_BUTTON, "~Probe", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 14, 80, 60, 8, nullptr,
     0, nullptr, 0},
};
DLGTEMPLATE pageDialog = {2100, 0, 850, pageItems, 3};

// Loose controls: a drop-down list whose list area covers a check box, a port spin button,
// a read-only log MLE and a spin button whose lower limit is above zero.
const SPBCDATA portLimits = {24, 5, 0, 65535, 0, nullptr};
// A text limit of two characters and a range of 10 to 20. A lower limit above 9 means that one
// typed digit is never a valid value yet, which is the state this control is here to produce.
const SPBCDATA teenLimits = {24, 2, 10, 20, 0, nullptr};
// MLFIE_CFTEXT is just the starting format. Each MLE test sends MLM_FORMAT before it imports and
// so does not depend on it.
const MLECTLDATA mleData = {32, MLFIE_CFTEXT, (ULONG)-1, 0, 0, 0, 0, 0, nullptr};
// The positions matter. The combo box spans 10 to 70 across and 40 to 90 up, the check box 12 to
// 62 and 44 to 52, so the check box lies wholly inside the combo box's rectangle but well below
// its field at the top. OnlyTheFieldOfADropDownListTakesClicks depends on this overlap.
const DLGITEMTEMPLATE controlItems[] = {
    {2200, WC_FRAME, "Controls", WS_CLIPSIBLINGS | FS_DLGBORDER, 0, 0, 200, 120, warpSans, 1,
     &titled, sizeof(titled)},
    {2201, WC_COMBOBOX, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 10, 40, 60, 50, nullptr,
     0, nullptr, 0},
    {2202, WC_BUTTON, "~Under", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 12, 44, 50, 8, nullptr,
     0, nullptr, 0},
    {2203, WC_SPINBUTTON, "Text",
     WS_VISIBLE | WS_TABSTOP | SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTRIGHT, 100, 80, 40, 10,
     nullptr, 0, &portLimits, sizeof(portLimits)},
    {2204, WC_MLE, "",
     WS_VISIBLE | WS_TABSTOP | MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL | MLS_READONLY |
         MLS_IGNORETAB,
     100, 5, 90, 40, nullptr, 0, &mleData, sizeof(mleData)},
    {2205, WC_SPINBUTTON, "", WS_VISIBLE | WS_TABSTOP | SPBS_MASTER | SPBS_NUMERICONLY, 150, 80,
     30, 10, nullptr, 0, &teenLimits, sizeof(teenLimits)},
};
// Six entries: the frame and five controls.
DLGTEMPLATE controlDialog = {2200, 0, 850, controlItems, 6};

// Window procedure of all dialogs in these tests. PM's default dialog procedure dismisses a dialog
// on WM_COMMAND, so the message is swallowed here; otherwise a button or key could close the
// dialog in the middle of a test.
MRESULT EXPENTRY QuietProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND) return 0;
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// For messages that answer with a BOOL, an ID or a count in the full 32 bits. List box messages
// that answer with a signed 16-bit index go through Controls::Insert and Controls::Selection
// instead, where a -1 survives.
ULONG Send(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return LONGFROMMR(WinSendMsg(hwnd, msg, mp1, mp2));
}

// ---- notebook ---------------------------------------------------------------------------

struct PageDef {
  // BKA_MAJOR starts a new tab; a page without it joins the tab of the page inserted before it.
  USHORT style;
  // Null for a page without a tab of its own; InsertFour then sends no BKM_SETTABTEXT.
  const char *tab;
  // Null leaves the status line text unset, and the notebook is then expected to show an empty
  // one.
  const char *status;
};
// The configuration dialog's arrangement: two pages behind the first tab.
const PageDef fourPages[] = {
    {BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE, "~Settings", "Page 1 of 2"},
    {BKA_STATUSTEXTON | BKA_AUTOPAGESIZE, nullptr, "Page 2 of 2"},
    {BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE, "~Log", nullptr},
    {BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE, "~About", nullptr},
};

// Gives each test a fresh dialog with an empty notebook. Tests that need pages call InsertFour
// first; after it ids[i] and pages[i] both belong to fourPages[i], and the tests index them that
// way.
class Notebook : public ::testing::Test {
protected:
  void SetUp() override {
    pmtest::Init();
    dlg = WinCreateDlg(HWND_DESKTOP, HWND_DESKTOP, QuietProc, &bookDialog, nullptr);
    ASSERT_NE(dlg, 0u);
    book = WinWindowFromID(dlg, 2001);
    ASSERT_NE(book, 0u);
    WinShowWindow(dlg, TRUE);
  }
  // The handle is checked because a test may have destroyed the dialog itself, as the page area
  // test does, and because gtest also runs TearDown after a failed SetUp.
  void TearDown() override {
    if (pmtest::IsHandleValid(dlg)) WinDestroyWindow(dlg);
    pmtest::RunUntilIdle();
  }
  // Returns void because gtest's ASSERT macros need that in a helper.
  void InsertFour() {
    for (const PageDef &d : fourPages) {
      // BKA_LAST appends, so the order of fourPages becomes the order of the pages. The untabbed
      // second page ends up under "~Settings" for that reason alone.
      ULONG id = Send(book, BKM_INSERTPAGE, 0, MPFROM2SHORT(d.style, BKA_LAST));
      ASSERT_NE(id, 0u);
      ids.push_back(id);
      if (d.status) {
        EXPECT_TRUE(Send(book, BKM_SETSTATUSLINETEXT, MPFROMLONG(id), MPFROMP(d.status)));
      }
      if (d.tab) {
        EXPECT_TRUE(Send(book, BKM_SETTABTEXT, MPFROMLONG(id), MPFROMP(d.tab)));
      }
      // The page is created as a child of the desktop with no owner. BKM_SETPAGEWINDOWHWND below
      // makes the notebook its parent, and from then on the notebook's destruction takes the page
      // with it.
      HWND page = WinCreateDlg(HWND_DESKTOP, NULLHANDLE, QuietProc, &pageDialog, nullptr);
      ASSERT_NE(page, 0u);
      pages.push_back(page);
      EXPECT_TRUE(Send(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(page)));
    }
    pmtest::RunUntilIdle();
  }
  HWND dlg = 0, book = 0;
  std::vector<ULONG> ids;
  std::vector<HWND> pages;
};

TEST_F(Notebook, FourPagesUnderThreeTabsWithTheirStatusTexts) {
  InsertFour();
  EXPECT_EQ(pmtest::NotebookTabs(book), (std::vector<std::string>{"~Settings", "~Log", "~About"}));
  auto info = pmtest::NotebookPages(book);
  ASSERT_EQ(info.size(), 4u);
  // Page index to tab index: pages 0 and 1 share tab 0, so "~Log" is tab 1 but page 2.
  const int tabOf[] = {0, 0, 1, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(info[i].id, ids[i]);
    EXPECT_EQ(info[i].window, pages[i]);
    EXPECT_EQ(info[i].tab, tabOf[i]) << "page " << i;
    EXPECT_EQ(pmtest::ParentOf(pages[i]), book) << "page " << i;
  }
  EXPECT_FALSE(info[1].major);

  // Walk the notebook as a user: arrows inside the first tab, then the tabs.
  struct Step {
    const char *what;
    // Any other negative number, such as the -2 of the opening step, does nothing and just checks
    // the state as it stands.
    int tabClick;     // -1: press the forward arrow instead
    int expectPage;
    const char *status;
    bool arrows;
  };
  const Step steps[] = {
      {"opens on the first page", -2, 0, "Page 1 of 2", true},
      {"forward arrow", -1, 1, "Page 2 of 2", true},
      {"Log tab", 1, 2, "", false},
      {"About tab", 2, 3, "", false},
      {"Settings tab opens its first page", 0, 0, "Page 1 of 2", true},
  };
  // The steps build on each other: each starts from the page the one before left. The last returns
  // to page 0, where the arrow checks after the loop begin.
  for (const Step &s : steps) {
    if (s.tabClick == -1) {
      EXPECT_TRUE(pmtest::NotebookClickArrow(book, true)) << s.what;
    } else if (s.tabClick >= 0) {
      EXPECT_TRUE(pmtest::NotebookClickTab(book, s.tabClick)) << s.what;
    }
    pmtest::RunUntilIdle();
    EXPECT_EQ(pmtest::NotebookCurrentPage(book), ids[s.expectPage]) << s.what;
    EXPECT_EQ(pmtest::NotebookStatusText(book), s.status) << s.what;
    // Shown is not the same as enabled. On page 1 the forward arrow is still shown, because its
    // tab has two pages, although it can no longer be used; tabs with a single page show no arrow.
    EXPECT_EQ(pmtest::NotebookArrowShown(book, true), s.arrows) << s.what;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(pmtest::Visible(pages[i]), i == s.expectPage) << s.what << ", page " << i;
  }
  // On the first page only the way forward is open, on the second only the way back.
  EXPECT_FALSE(pmtest::NotebookArrowEnabled(book, false));
  EXPECT_TRUE(pmtest::NotebookArrowEnabled(book, true));
  // From page 0 this goes to page 1, which swaps the two arrows' states.
  pmtest::NotebookClickArrow(book, true);
  EXPECT_TRUE(pmtest::NotebookArrowEnabled(book, false));
  EXPECT_FALSE(pmtest::NotebookArrowEnabled(book, true));
  // Pressed while disabled, so its result is not checked. The page after ids[1] is the one under
  // "~Log", and the arrow must not cross over to it.
  pmtest::NotebookClickArrow(book, true);
  EXPECT_EQ(pmtest::NotebookCurrentPage(book), ids[1]) << "the arrow stops at the tab's last page";
}

// The pages in order, all or only those with a tab, and a tab's text read back, "~"
// included and cut to the caller's buffer.
TEST_F(Notebook, PagesAndTabTextsAreAskedFor) {
  InsertFour();
  // The first argument is the page to start from, which BKA_FIRST and BKA_LAST do without. A type
  // of 0 takes every page, BKA_MAJOR just those that start a tab; 0 as the answer means there is
  // no such page.
  auto query = [&](ULONG from, USHORT order, USHORT type) {
    return Send(book, BKM_QUERYPAGEID, MPFROMLONG(from), MPFROM2SHORT(order, type));
  };
  EXPECT_EQ(query(0, BKA_FIRST, 0), ids[0]);
  EXPECT_EQ(query(ids[0], BKA_NEXT, 0), ids[1]);
  EXPECT_EQ(query(ids[0], BKA_NEXT, BKA_MAJOR), ids[2]) << "the second page has no tab";
  EXPECT_EQ(query(ids[3], BKA_NEXT, 0), 0u);
  EXPECT_EQ(query(0, BKA_LAST, 0), ids[3]);
  // Going back from "~Log" passes over the untabbed ids[1] as well.
  EXPECT_EQ(query(ids[2], BKA_PREV, BKA_MAJOR), ids[0]);
  EXPECT_EQ(query(999, BKA_NEXT, 0), 0u) << "an unknown page";
  struct Case {
    ULONG page;
    // Size of the buffer with the terminating zero counted: 3 leaves room for two characters, so
    // "~Log" comes back as "~L" with length 2.
    ULONG size;
    LONG length; // 0: refused
    const char *text;
  } cases[] = {
      {ids[0], 32, 9, "~Settings"}, {ids[3], 32, 6, "~About"}, {ids[2], 3, 2, "~L"},
      {ids[1], 32, 0, ""},          {999, 32, 0, ""},          {ids[0], 0, 0, ""},
  };
  for (const Case &c : cases) {
    // Starts empty, so a refused request has to leave the buffer reading as "", whether it writes
    // nothing or just a terminator.
    char text[32] = "";
    BOOKTEXT tab = {text, c.size};
    EXPECT_EQ((LONG)Send(book, BKM_QUERYTABTEXT, MPFROMLONG(c.page), MPFROMP(&tab)), c.length);
    EXPECT_STREQ(text, c.text);
  }
}

TEST_F(Notebook, PagesFillThePageAreaAndKeepTheirControlsFromTheBottom) {
  // A page that never enters a notebook. It records where the dialog template alone puts the entry
  // field, the position that must survive the resizing.
  HWND probe = WinCreateDlg(HWND_DESKTOP, NULLHANDLE, QuietProc, &pageDialog, nullptr);
  RECTL entryBefore = pmtest::Geometry(WinWindowFromID(probe, 2101));
  WinDestroyWindow(probe);

  InsertFour();
  RECTL area = pmtest::NotebookPageArea(book);
  // Guards the comparisons below: pages of no width would match an empty page area just as well.
  ASSERT_GT(area.xRight - area.xLeft, 0);
  RECTL nb = pmtest::Geometry(book);
  for (HWND page : pages) {
    RECTL g = pmtest::Geometry(page);
    EXPECT_EQ(g.xRight - g.xLeft, area.xRight - area.xLeft);
    EXPECT_EQ(g.yTop - g.yBottom, area.yTop - area.yBottom);
    // The page area lies inside the notebook.
    EXPECT_LE(area.xRight, nb.xRight - nb.xLeft);
    EXPECT_LE(area.yTop, nb.yTop - nb.yBottom);
    RECTL entry = pmtest::Geometry(WinWindowFromID(page, 2101));
    // PM counts from the bottom edge and Qt from the top, so when the page changes its height the
    // control has to be moved in Qt's terms to stay where it is in PM's.
    EXPECT_EQ(entry.yBottom, entryBefore.yBottom);
    EXPECT_EQ(entry.xLeft, entryBefore.xLeft);
    // The control near the top is still inside the page.
    RECTL top = pmtest::Geometry(WinWindowFromID(page, 2102));
    EXPECT_LE(top.yTop, g.yTop - g.yBottom);
  }
  // The pages belong to the notebook now: they go when the dialog goes.
  WinDestroyWindow(dlg);
  for (HWND page : pages) EXPECT_FALSE(pmtest::IsHandleValid(page));
}

TEST_F(Notebook, OneSizeForEveryMajorTab) {
  InsertFour();
  SIZEL natural0 = pmtest::NotebookTabSize(book, 0), natural1 = pmtest::NotebookTabSize(book, 1);
  // Without this difference the equal widths checked below would prove nothing about
  // BKM_SETDIMENSIONS.
  EXPECT_NE(natural0.cx, natural1.cx) << "texts of different lengths start at different widths";
  EXPECT_TRUE(Send(book, BKM_SETDIMENSIONS, MPFROM2SHORT(97, 31), MPFROMSHORT(BKA_MAJORTAB)));
  pmtest::RunUntilIdle();
  SIZEL set = pmtest::NotebookTabDimensions(book);
  EXPECT_EQ(set.cx, 97);
  EXPECT_EQ(set.cy, 31);
  // One message without a page ID sets all three tabs, whatever their texts.
  for (int t = 0; t < 3; ++t) {
    SIZEL s = pmtest::NotebookTabSize(book, t);
    EXPECT_EQ(s.cx, 97) << "tab " << t;
    EXPECT_EQ(s.cy, 31) << "tab " << t;
  }
  // The pages move down under the taller tabs.
  RECTL area = pmtest::NotebookPageArea(book);
  RECTL nb = pmtest::Geometry(book);
  // The page area's top is measured from the notebook's bottom edge, so it can be at most the
  // notebook's height less the 31 pixels of the tabs.
  EXPECT_LE(area.yTop, (nb.yTop - nb.yBottom) - 31);
  EXPECT_EQ(pmtest::Geometry(pages[0]).yTop - pmtest::Geometry(pages[0]).yBottom,
            area.yTop - area.yBottom);
}

TEST_F(Notebook, ColoursAreKeptPerRegion) {
  InsertFour();
  LONG index = 0;
  // False means that no colour was set for the region; the index counts only after a true answer.
  EXPECT_FALSE(pmtest::NotebookPageColor(book, &index));
  EXPECT_TRUE(Send(book, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(SYSCLR_DIALOGBACKGROUND),
                   MPFROMLONG(BKA_BACKGROUNDPAGECOLORINDEX)));
  EXPECT_TRUE(pmtest::NotebookPageColor(book, &index));
  EXPECT_EQ(index, SYSCLR_DIALOGBACKGROUND);
  // Setting the page colour must not spill over to the tabs, which are still unset here.
  EXPECT_FALSE(pmtest::NotebookMajorTabColor(book, &index));
  EXPECT_TRUE(Send(book, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(CLR_PALEGRAY),
                   MPFROMLONG(BKA_BACKGROUNDMAJORCOLORINDEX)));
  EXPECT_TRUE(pmtest::NotebookMajorTabColor(book, &index));
  EXPECT_EQ(index, CLR_PALEGRAY);
}

TEST_F(Notebook, BadRequestsFailWithoutHarm) {
  InsertFour();
  // A handle that was once a real page, as opposed to the invented number 0x1234 further down.
  // Both must be turned away.
  HWND stale = WinCreateDlg(HWND_DESKTOP, NULLHANDLE, QuietProc, &pageDialog, nullptr);
  WinDestroyWindow(stale);
  struct Case {
    const char *what;
    ULONG msg;
    MPARAM mp1, mp2;
  };
  const Case cases[] = {
      {"tab text of an unknown page", BKM_SETTABTEXT, MPFROMLONG(999), MPFROMP("x")},
      {"status text of page 0", BKM_SETSTATUSLINETEXT, MPFROMLONG(0), MPFROMP("x")},
      {"insert other than at the end", BKM_INSERTPAGE, 0, MPFROM2SHORT(BKA_MAJOR, BKA_FIRST)},
      {"a destroyed page window", BKM_SETPAGEWINDOWHWND, MPFROMLONG(ids[0]), MPFROMHWND(stale)},
      {"a made-up page window", BKM_SETPAGEWINDOWHWND, MPFROMLONG(ids[0]), MPFROMHWND(0x1234)},
      {"the notebook as its own page", BKM_SETPAGEWINDOWHWND, MPFROMLONG(ids[0]), MPFROMHWND(book)},
      {"minor tab size", BKM_SETDIMENSIONS, MPFROM2SHORT(10, 10), MPFROMSHORT(BKA_MINORTAB)},
      {"unknown colour region", BKM_SETNOTEBOOKCOLORS, MPFROMLONG(CLR_BLUE), MPFROMLONG(77)},
  };
  for (const Case &c : cases) {
    // Reading the last error also clears it in PM. Without this call an error left by the previous
    // case could satisfy the check that the request below reported one.
    WinGetLastError(0);
    EXPECT_EQ(Send(book, c.msg, c.mp1, c.mp2), 0u) << c.what;
    EXPECT_NE(WinGetLastError(0), 0u) << c.what;
  }
  // The failed requests must have left no trace: no fifth page, the first page's window not
  // replaced, and still three tabs.
  EXPECT_EQ(pmtest::NotebookPages(book).size(), 4u);
  EXPECT_EQ(pmtest::NotebookPages(book)[0].window, pages[0]);
  EXPECT_EQ(pmtest::NotebookTabs(book).size(), 3u);
  // A page whose window could not be made still turns, and shows nothing.
  EXPECT_TRUE(Send(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(ids[3]), MPFROMHWND(NULLHANDLE)));
  EXPECT_TRUE(pmtest::NotebookClickTab(book, 2));
  EXPECT_EQ(pmtest::NotebookCurrentPage(book), ids[3]);
  // Page 0 was showing until the tab was clicked, so this also checks that it is hidden when
  // nothing takes its place.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(pmtest::Visible(pages[i]));
}

// ---- loose controls ---------------------------------------------------------------------

class Controls : public ::testing::Test {
protected:
  void SetUp() override {
    pmtest::Init();
    dlg = WinCreateDlg(HWND_DESKTOP, HWND_DESKTOP, QuietProc, &controlDialog, nullptr);
    ASSERT_NE(dlg, 0u);
    WinShowWindow(dlg, TRUE);
    combo = WinWindowFromID(dlg, 2201);
    under = WinWindowFromID(dlg, 2202);
    spin = WinWindowFromID(dlg, 2203);
    mle = WinWindowFromID(dlg, 2204);
    teens = WinWindowFromID(dlg, 2205);
    pmtest::RunUntilIdle();
  }
  void TearDown() override {
    if (pmtest::IsHandleValid(dlg)) WinDestroyWindow(dlg);
    pmtest::RunUntilIdle();
  }
  // Answers the index at which the item was put. The list box returns it as an unsigned half word,
  // and the cast gives negative codes their sign back.
  SHORT Insert(const char *text, SHORT where = LIT_END) {
    return (SHORT)SHORT1FROMMR(WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(where), MPFROMP(text)));
  }
  // The cast turns the half word 65535 back into -1, so that the result compares equal to
  // LIT_NONE.
  SHORT Selection() {
    return (SHORT)SHORT1FROMMR(WinSendMsg(combo, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
  }
  HWND dlg = 0, combo = 0, under = 0, spin = 0, mle = 0, teens = 0;
};

TEST_F(Controls, SpinButtonValueFromWhatWasTyped) {
  EXPECT_EQ(pmtest::SpinText(spin), "0") << "a numeric field starts at its lower limit";
  EXPECT_TRUE(Send(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(8080), 0));
  EXPECT_EQ(pmtest::SpinText(spin), "8080");
  struct Case {
    const char *typed;
    const char *shown;
    BOOL valid;
    LONG value;
  };
  const Case cases[] = {
      {"", "", FALSE, 0},
      {"443", "443", TRUE, 443},
      {"65535", "65535", TRUE, 65535},
      {"65536", "6553", TRUE, 6553},  // the digit that would pass the limit is refused
      {"99999", "9999", TRUE, 9999},
      {"123456", "12345", TRUE, 12345}, // the text limit is five
      {"8a0", "80", TRUE, 80},        // letters never get in
      {"-1", "1", TRUE, 1},           // nor a sign, with a lower limit of 0
      {"0", "0", TRUE, 0},
  };
  for (const Case &c : cases) {
    pmtest::SpinType(spin, c.typed);
    EXPECT_EQ(pmtest::SpinText(spin), c.shown) << "typed '" << c.typed << "'";
    // A number none of the cases expects, so an answer of TRUE that writes no value is noticed.
    LONG value = 4242;
    // A buffer size of 0 asks for the value as a LONG rather than as text. SPBQ_UPDATEIFVALID
    // makes a valid text the current value and leaves an invalid one standing.
    BOOL ok = (BOOL)Send(spin, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_UPDATEIFVALID));
    EXPECT_EQ(ok, c.valid) << "typed '" << c.typed << "'";
    if (c.valid) {
      EXPECT_EQ(value, c.value) << "typed '" << c.typed << "'";
    }
  }
}

TEST_F(Controls, SpinButtonLimitsAndArrows) {
  EXPECT_FALSE(Send(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(65536), 0));
  // As a signed number this is -1, below the lower limit; the cast just carries it through the
  // message parameter.
  EXPECT_FALSE(Send(spin, SPBM_SETCURRENTVALUE, MPFROMLONG((ULONG)-1), 0));
  EXPECT_EQ(pmtest::SpinText(spin), "0");
  // The arrows stop at the limits: no wrap from one to the other.
  pmtest::SpinArrow(spin, false);
  EXPECT_EQ(pmtest::SpinText(spin), "0") << "down at the lower limit";
  EXPECT_TRUE(Send(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(65535), 0));
  pmtest::SpinArrow(spin, true);
  EXPECT_EQ(pmtest::SpinText(spin), "65535") << "up at the upper limit";
  pmtest::SpinArrow(spin, false);
  EXPECT_EQ(pmtest::SpinText(spin), "65534");
  pmtest::SpinArrow(spin, false);
  LONG value = 0;
  // Two steps down from 65535. The value 65533 read here is also the last valid one that the
  // emptied field below goes on from, which makes the next step up 65534.
  EXPECT_TRUE(Send(spin, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_UPDATEIFVALID)));
  EXPECT_EQ(value, 65533);
  // An emptied field spins on from the last valid value, also at a limit.
  pmtest::SpinType(spin, "");
  pmtest::SpinArrow(spin, true);
  EXPECT_EQ(pmtest::SpinText(spin), "65534");
  EXPECT_TRUE(Send(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(65535), 0));
  pmtest::SpinType(spin, "");
  pmtest::SpinArrow(spin, true);
  EXPECT_EQ(pmtest::SpinText(spin), "65535");
  // The window text is the field's text.
  EXPECT_EQ(pmtest::Text(spin), "65535");
}

// The cases depend on their order: "12" comes first and becomes the last valid value, the one that
// "1" and "25" fall back to when the focus leaves.
TEST_F(Controls, SpinButtonAboveZeroTakesANumberOnItsWay) {
  // With limits 10 to 20, a 1 may still become 15; a 2 may become 20 but never 25.
  EXPECT_EQ(pmtest::SpinText(teens), "10") << "a numeric field starts at its lower limit";
  EXPECT_TRUE(Send(teens, SPBM_SETCURRENTVALUE, MPFROMLONG(15), 0));
  struct Case {
    const char *typed;
    const char *shown;  // while the field has focus
    BOOL valid;
    const char *left;   // once the focus has moved on
  } cases[] = {
      {"12", "12", TRUE, "12"},
      {"1", "1", FALSE, "12"},   // short of the limit when left: back to the last value
      {"25", "2", FALSE, "12"},  // the 5 is refused; the 2 goes back
      {"20", "20", TRUE, "20"},
      {"", "", FALSE, ""},       // an emptied field stays empty
  };
  for (const Case &c : cases) {
    pmtest::SpinType(teens, c.typed);
    EXPECT_EQ(pmtest::SpinText(teens), c.shown) << "typed '" << c.typed << "'";
    LONG value = 0;
    EXPECT_EQ((BOOL)Send(teens, SPBM_QUERYVALUE, MPFROMP(&value),
                         MPFROM2SHORT(0, SPBQ_UPDATEIFVALID)),
              c.valid)
        << "typed '" << c.typed << "'";
    // Moving the focus to the check box is what makes the field settle its text. The value
    // therefore has to be queried before this, while the unfinished text is still there.
    WinSetFocus(HWND_DESKTOP, under);
    pmtest::RunUntilIdle();
    EXPECT_EQ(pmtest::SpinText(teens), c.left) << "typed '" << c.typed << "'";
  }
}

TEST_F(Controls, DropDownListStartsWithoutSelection) {
  EXPECT_EQ(Selection(), LIT_NONE);
  EXPECT_EQ(Insert(""), 0);
  EXPECT_EQ(Insert("cp850"), 1);
  EXPECT_EQ(Insert("cp866"), 2);
  EXPECT_EQ(Selection(), LIT_NONE) << "inserting must not select";
  // The index has to be checked as well as the text: the first item is itself empty, so the shown
  // text would be "" even if that item had been selected by mistake.
  EXPECT_EQ(pmtest::ComboSelection(combo), -1);
  EXPECT_EQ(pmtest::ComboShownText(combo), "");
  EXPECT_EQ(pmtest::ComboItems(combo), (std::vector<std::string>{"", "cp850", "cp866"}));

  EXPECT_TRUE(Send(combo, LM_SELECTITEM, MPFROMSHORT(2), MPFROMLONG(TRUE)));
  EXPECT_EQ(Selection(), 2);
  EXPECT_EQ(pmtest::ComboShownText(combo), "cp866");
  // An item put in before the selected one moves the selection along with its item.
  EXPECT_EQ(Insert("cp437", 1), 1);
  EXPECT_EQ(Selection(), 3);
  EXPECT_EQ(pmtest::ComboShownText(combo), "cp866");
  // Index 9 is past the four items; the request fails and the old selection stays.
  EXPECT_FALSE(Send(combo, LM_SELECTITEM, MPFROMSHORT(9), MPFROMLONG(TRUE)));
  EXPECT_EQ(Selection(), 3);
  // FALSE takes the selection away instead of setting it.
  EXPECT_TRUE(Send(combo, LM_SELECTITEM, MPFROMSHORT(3), MPFROMLONG(FALSE)));
  EXPECT_EQ(Selection(), LIT_NONE);

  // The user's pick is what the list answers.
  EXPECT_TRUE(pmtest::ComboChoose(combo, 1));
  EXPECT_EQ(Selection(), 1);
  EXPECT_EQ(pmtest::Text(combo), "cp437");
}

TEST_F(Controls, ItemTextsComeBackByteForByteAndCut) {
  // The literal is split because a hex escape takes in all hex digits that follow it. The C of
  // "Celsium" and the "Fa" of "Fahrenheit" are hex digits and would otherwise become part of the
  // byte.
  Insert("\xF8" "Celsium");
  Insert("\xF8" "Fahrenheit");
  struct Case {
    // The size counts the terminating zero, so 5 yields four characters: the \xF8 byte and "Fah".
    SHORT index, cch;
    const char *text;
    USHORT length;
  };
  const Case cases[] = {
      {0, 32, "\xF8" "Celsium", 8},
      {1, 32, "\xF8" "Fahrenheit", 11},
      {1, 5, "\xF8" "Fah", 4},
      {2, 32, "", 0},
      {-1, 32, "", 0},
  };
  for (const Case &c : cases) {
    char buf[32];
    // Filled with a visible character so that an item that does not exist, index 2 or -1, must
    // still write an empty string, and a cut text must bring its own terminator.
    memset(buf, 'x', sizeof(buf));
    USHORT n = SHORT1FROMMR(WinSendMsg(combo, LM_QUERYITEMTEXT, MPFROM2SHORT(c.index, c.cch), MPFROMP(buf)));
    EXPECT_EQ(n, c.length) << "item " << c.index << " into " << c.cch;
    EXPECT_STREQ(buf, c.text) << "item " << c.index << " into " << c.cch;
  }
  EXPECT_EQ(pmtest::ComboItems(combo)[0], "\xF8" "Celsium");
}

TEST_F(Controls, OnlyTheFieldOfADropDownListTakesClicks) {
  Insert("a");
  RECTL field = pmtest::ComboFieldGeometry(combo);
  RECTL whole = pmtest::Geometry(combo);
  RECTL box = pmtest::Geometry(under);
  EXPECT_EQ(field.yTop, whole.yTop) << "the field is the top of the rectangle";
  EXPECT_LT(field.yTop - field.yBottom, whole.yTop - whole.yBottom);
  // Checks the layout the rest relies on: if the check box did not lie below the field, the hit
  // test would prove nothing.
  EXPECT_LT(box.yTop, field.yBottom) << "fixture: the check box lies under the list part";
  // A click on the check box reaches it, although the combo box's rectangle covers it.
  EXPECT_FALSE(pmtest::Checked(under));
  QWidget *frame = pmtest::Widget(dlg);
  QWidget *boxWidget = pmtest::Widget(under);
  QPoint at = boxWidget->mapTo(frame, QPoint(6, boxWidget->height() / 2));
  // childAt answers with the widget Qt finds at that point. If the combo box's widget took up its
  // whole PM rectangle and lay on top, it would be found here instead of the check box.
  QWidget *hit = frame->childAt(at);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(pmtest::FromWidget(hit), under);
  pmtest::Click(under);
  EXPECT_TRUE(pmtest::Checked(under));
}

TEST_F(Controls, MleImportsAtTheInsertionPoint) {
  EXPECT_TRUE(Send(mle, MLM_FORMAT, MPFROMSHORT(MLFIE_NOTRANS), 0));
  // Three lines inserted newest first at position 0 read oldest first.
  const char *lines[] = {"third line\n", "second line\n", "first line\n"};
  // An import takes two messages: MLM_SETIMPORTEXPORT names the buffer and its size, then
  // MLM_IMPORT copies from it. The insertion point is passed by address and moved on, so it is set
  // to 0 anew for each line.
  for (const char *line : lines) {
    ULONG n = (ULONG)strlen(line);
    EXPECT_TRUE(Send(mle, MLM_SETIMPORTEXPORT, MPFROMP(line), MPFROMLONG(n)));
    IPT ipt = 0;
    EXPECT_EQ(Send(mle, MLM_IMPORT, MPFROMP(&ipt), MPFROMP(&n)), n);
    EXPECT_EQ(ipt, (IPT)n) << "the insertion point moves past the text";
  }
  EXPECT_EQ(pmtest::MleText(mle), "first line\nsecond line\nthird line\n");

  // The buffer size bounds the import; an insertion point past the end appends.
  const char more[] = "tail and more";
  ULONG n = 100;
  // The buffer is declared as 4 bytes while the import below asks for 100. The smaller number wins
  // and just "tail" arrives.
  Send(mle, MLM_SETIMPORTEXPORT, MPFROMP(more), MPFROMLONG(4));
  // Far beyond the 34 characters the three lines make up.
  IPT end = 100000;
  EXPECT_EQ(Send(mle, MLM_IMPORT, MPFROMP(&end), MPFROMP(&n)), 4u);
  EXPECT_EQ(pmtest::MleText(mle), "first line\nsecond line\nthird line\ntail");
  // In the middle.
  const char mid[] = "X";
  n = 1;
  Send(mle, MLM_SETIMPORTEXPORT, MPFROMP(mid), MPFROMLONG(1));
  // Insertion points count from 0, so 5 lies just behind "first".
  IPT five = 5;
  Send(mle, MLM_IMPORT, MPFROMP(&five), MPFROMP(&n));
  EXPECT_EQ(pmtest::MleText(mle).substr(0, 12), "firstX line\n");
  EXPECT_EQ(pmtest::Text(mle).substr(0, 12), "firstX line\n");
}

TEST_F(Controls, MleFormatsDecideAboutCarriageReturns) {
  struct Case {
    ULONG format;
    const char *in;
    int lines;
  };
  // With the clipboard format a CR LF pair is one line end.
  const Case cases[] = {
      {MLFIE_CFTEXT, "a\r\nb\r\n", 3},
      {MLFIE_NOTRANS, "a\nb\n", 3},
  };
  for (const Case &c : cases) {
    // All cases share one control, so the text of the case before has to go first. Read-only stops
    // typing, not the program's own changes.
    WinSetWindowText(mle, "");
    Send(mle, MLM_FORMAT, MPFROMLONG(c.format), 0);
    ULONG n = (ULONG)strlen(c.in);
    Send(mle, MLM_SETIMPORTEXPORT, MPFROMP(c.in), MPFROMLONG(n));
    IPT ipt = 0;
    Send(mle, MLM_IMPORT, MPFROMP(&ipt), MPFROMP(&n));
    EXPECT_EQ(pmtest::MleText(mle), "a\nb\n") << "format " << c.format;
    // Three lines for two line ends: the empty line after the last one counts. A CR kept from the
    // pair would show up in the text compared above.
    EXPECT_EQ(pmtest::MleLineCount(mle), c.lines) << "format " << c.format;
  }
  EXPECT_FALSE(Send(mle, MLM_FORMAT, MPFROMLONG(9), 0));
}

TEST_F(Controls, MleIsReadOnlyAndDoesNotWrap) {
  std::string wide(300, 'w');
  wide += "\n";
  ULONG n = (ULONG)wide.size();
  Send(mle, MLM_FORMAT, MPFROMSHORT(MLFIE_NOTRANS), 0);
  Send(mle, MLM_SETIMPORTEXPORT, MPFROMP(wide.c_str()), MPFROMLONG(n));
  IPT ipt = 0;
  Send(mle, MLM_IMPORT, MPFROMP(&ipt), MPFROMP(&n));
  // Lets pending layout work finish before the scroll range is read.
  pmtest::RunUntilIdle();
  EXPECT_TRUE(pmtest::MleReadOnly(mle));
  EXPECT_FALSE(pmtest::MleWraps(mle));
  EXPECT_EQ(pmtest::MleLineCount(mle), 2) << "one long line and the empty one after it";
  EXPECT_GT(pmtest::MleHorizontalScrollRange(mle), 0) << "the long line scrolls sideways";
  // The import above went through although the MLE is read-only; typing must not, so the text
  // stays exactly what was imported.
  pmtest::MleType(mle, "typed");
  EXPECT_EQ(pmtest::MleText(mle), wide);
}

// ---- labels cut to their width ------------------------------------------------------------

// The text a label draws, without its mnemonic marks, and where its mnemonic letter is.
std::pair<QString, int> Drawn(const QString &label) {
  QString plain;
  int mnemonic = -1;
  for (int i = 0; i < label.size(); ++i) {
    if (label[i] == '&' && i + 1 < label.size()) {
      ++i;
      // The letter has not been appended yet, so the length so far is its index.
      if (label[i] != '&' && mnemonic < 0) mnemonic = (int)plain.size();
    }
    plain += label[i];
  }
  return {plain, mnemonic};
}

TEST(ElideLabel, CutsAfterWholeCharactersAndKeepsTheMnemonicThatIsStillShown) {
  QFontMetrics fm(pm::FontFromNameSize("9.WarpSans"));
  const QString ellipsis(QChar(0x2026));
  struct Case {
    const char *label;     // in Qt's form
    // Where a cut is expected, the ellipsis also needs room, so fewer characters than this text
    // has may remain. The test works out the right number itself and does not compare with a fixed
    // result.
    const char *widthOf;   // the width given: that of this text, plus one pixel
    bool cut;
    bool keepsMnemonic;
  } cases[] = {
      {"&api.open-meteo.com", "api.open-meteo.com", false, true},
      {"&api.open-meteo.com", "api.open-m", true, true},
      {"api.open-&meteo.com", "api.open", true, false},
      {"&R&&D weather", "R&D w", true, true},
      {"&S\u00e3o Paulo, Brasil", "S\u00e3o Pa", true, true},
  };
  for (const Case &c : cases) {
    QString label = QString::fromUtf8(c.label), widthOf = QString::fromUtf8(c.widthOf);
    int width = fm.horizontalAdvance(widthOf) + 1;
    SCOPED_TRACE(label.toStdString() + " in " + std::to_string(width) + " px");
    QString out = pm::ElideLabel(label, fm, width);
    if (!c.cut) {
      // A label that fits comes back unchanged, marks included.
      EXPECT_EQ(out, label);
      continue;
    }
    // Both label and result are reduced to what is drawn, since the marks take up no width and
    // would shift the positions compared below.
    auto [fullText, fullMnemonic] = Drawn(label);
    auto [shown, mnemonic] = Drawn(out);
    ASSERT_TRUE(shown.endsWith(ellipsis)) << out.toStdString();
    // The ellipsis is a single character, so removing one leaves what was kept of the label.
    QString kept = shown.chopped(1);
    EXPECT_TRUE(fullText.startsWith(kept)) << "whole characters of the text, in order";
    EXPECT_LE(fm.horizontalAdvance(shown), width) << "it fits";
    // Together with the check before it this pins the cut from both sides: the result fits, and
    // one character more with the ellipsis would not.
    EXPECT_GT(fm.horizontalAdvance(fullText.left(kept.size() + 1) + ellipsis), width)
        << "no further character would have fitted";
    // A mnemonic that is still shown keeps its index, because the text is cut at its end. In
    // "api.open-&meteo.com" the marked letter has index 9, beyond what fits in the width of
    // "api.open", so no mark may remain.
    EXPECT_EQ(mnemonic, c.keepsMnemonic ? fullMnemonic : -1) << out.toStdString();
  }
  EXPECT_EQ(pm::ElideLabel("&Berlin", fm, 1000), "&Berlin");
}

// ---- text measuring ---------------------------------------------------------------------

TEST(Gpi, FontMetricsAndExtentsAreThoseOfTheWindowFont) {
  pmtest::Init();
  HWND dlg = WinCreateDlg(HWND_DESKTOP, HWND_DESKTOP, QuietProc, &bookDialog, nullptr);
  ASSERT_NE(dlg, 0u);
  QFontMetrics qfm(pm::FontFromNameSize("9.WarpSans"));

  HPS hps = WinGetPS(dlg);
  ASSERT_NE(hps, 0u);
  FONTMETRICS fm;
  // Filled with a pattern so that a field the query leaves untouched does not pass for a zero
  // result.
  memset(&fm, 0x55, sizeof(fm));
  static_assert(sizeof(FONTMETRICS) == 228);
  ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof(FONTMETRICS), &fm));
  EXPECT_EQ(fm.lMaxBaselineExt, qfm.height());
  EXPECT_EQ(fm.lAveCharWidth, qfm.averageCharWidth());
  EXPECT_EQ(fm.lMaxAscender, qfm.ascent());
  EXPECT_EQ(fm.lMaxDescender, qfm.descent());
  EXPECT_NE(fm.szFamilyname[0], 0);

  struct Case {
    const char *text;
    LONG cch;
    ULONG flags;
    int width;
  };
  const Case cases[] = {
      {"~Settings", -1, DT_QUERYEXTENT | DT_BOTTOM, qfm.horizontalAdvance("~Settings")},
      {"~Settings", -1, DT_QUERYEXTENT | DT_BOTTOM | DT_MNEMONIC, qfm.horizontalAdvance("Settings")},
      {"~Settings", 4, DT_QUERYEXTENT | DT_BOTTOM, qfm.horizontalAdvance("~Set")},
      {"", -1, DT_QUERYEXTENT | DT_BOTTOM, 0},
  };
  for (const Case &c : cases) {
    // The rectangle goes in as the space available and comes back as the extent of the text, so
    // each case needs a fresh one.
    RECTL r = {0, 0, 1024, 1024};
    LONG drawn = WinDrawText(hps, c.cch, c.text, &r, CLR_BLACK, CLR_BLACK, c.flags);
    // The answer counts characters of the string, with the "~" included even where DT_MNEMONIC
    // leaves it out of the width: 9 for "~Settings" in both cases.
    EXPECT_EQ(drawn, c.cch < 0 ? (LONG)strlen(c.text) : c.cch) << c.text;
    EXPECT_EQ(r.xLeft, 0) << c.text;
    EXPECT_EQ(r.xRight, c.width) << c.text;
    EXPECT_EQ(r.yBottom, 0) << c.text << ": DT_BOTTOM keeps the bottom";
    // The height is that of a line of the font, also for the empty text, whose width is 0.
    EXPECT_EQ(r.yTop, qfm.height()) << c.text;
  }
  // Makes sure that the first two cases really expect different widths.
  EXPECT_GT(qfm.horizontalAdvance("~Settings"), qfm.horizontalAdvance("Settings"));
  // Centred in the rectangle.
  RECTL r = {0, 0, 1000, 1000};
  WinDrawText(hps, -1, "Log", &r, CLR_BLACK, CLR_BLACK, DT_QUERYEXTENT | DT_CENTER | DT_VCENTER);
  // The margin is halved in whole numbers, so an odd remainder is rounded down; the same goes for
  // the vertical one.
  EXPECT_EQ(r.xLeft, (1000 - qfm.horizontalAdvance("Log")) / 2);
  EXPECT_EQ(r.yBottom, (1000 - qfm.height()) / 2);

  // Nothing is drawn outside a query, and a released space is gone.
  RECTL d = {0, 0, 10, 10};
  EXPECT_EQ(WinDrawText(hps, -1, "x", &d, CLR_BLACK, CLR_BLACK, DT_BOTTOM), 0);
  EXPECT_TRUE(WinReleasePS(hps));
  EXPECT_FALSE(WinReleasePS(hps));
  // The handle was valid a moment ago, so this checks that releasing it ends its use for queries;
  // the WinDrawText call after it checks the same for measuring.
  EXPECT_FALSE(GpiQueryFontMetrics(hps, sizeof(fm), &fm));
  EXPECT_EQ(WinDrawText(hps, -1, "x", &d, CLR_BLACK, CLR_BLACK, DT_QUERYEXTENT), 0);
  EXPECT_EQ(WinGetPS(0x1234), 0u);
  // A window handle is not a presentation space.
  EXPECT_FALSE(GpiQueryFontMetrics(dlg, sizeof(fm), &fm));

  WinDestroyWindow(dlg);
  pmtest::RunUntilIdle();
}

} // namespace
