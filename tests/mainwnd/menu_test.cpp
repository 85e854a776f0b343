// The menu calls on menu 500 itself: loading, item attributes with and without the submenu
// search, queries, the default item, and the handles that must fail.
#include <QMenu>
#include <QPointer>

#include "mainfixture.h"

namespace {

class MenuCalls : public ::testing::Test {
protected:
  void SetUp() override {
    pmtest::Init();
    menu = WinLoadMenu(HWND_DESKTOP, NULLHANDLE, IDM_POPUP);
    ASSERT_NE(menu, 0u);
  }
  void TearDown() override {
    if (pmtest::IsHandleValid(menu)) WinDestroyWindow(menu);
    pmtest::RunUntilIdle();
  }
  USHORT Attr(USHORT id, USHORT mask = 0xFFFF) {
    return SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(mask)));
  }
  BOOL SetAttr(USHORT id, BOOL deep, USHORT mask, USHORT data) {
    return (BOOL)LONGFROMMR(
        WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, deep), MPFROM2SHORT(mask, data)));
  }
  HWND menu = 0;
};

TEST_F(MenuCalls, LoadingFailsForAMissingMenuOrABadOwner) {
  WinGetLastError(0);
  EXPECT_EQ(WinLoadMenu(HWND_DESKTOP, NULLHANDLE, 501), 0u);
  EXPECT_EQ(WinGetLastError(0), (ULONG)PMERR_RESOURCE_NOT_FOUND);
  EXPECT_EQ(WinLoadMenu((HWND)0x80001234u, NULLHANDLE, IDM_POPUP), 0u);
  EXPECT_EQ(WinGetLastError(0), (ULONG)PMERR_INVALID_HWND);
  EXPECT_EQ(pmtest::MenuFont(menu), "9.WarpSans");
  // Every item starts without attributes, and there is no default anywhere.
  for (const auto &item : pmtest::MenuItems(menu)) {
    EXPECT_EQ(item.attr, 0) << item.text;
    EXPECT_FALSE(pmtest::MenuHasDefault(item.menu));
  }
  EXPECT_EQ(pmtest::MenuItems(menu).size(), 10u);
}

TEST_F(MenuCalls, SetItemAttrSearchesSubmenusOnlyWhenAsked) {
  EXPECT_FALSE(SetAttr(IDM_SOURCE0, FALSE, MIA_CHECKED, MIA_CHECKED));
  EXPECT_EQ(Attr(IDM_SOURCE0), 0);
  EXPECT_TRUE(SetAttr(IDM_SOURCE0, TRUE, MIA_CHECKED, MIA_CHECKED));
  EXPECT_EQ(Attr(IDM_SOURCE0), MIA_CHECKED);
  // Only the bits in the mask change.
  EXPECT_TRUE(SetAttr(IDM_SOURCE0, TRUE, MIA_DISABLED, MIA_DISABLED | MIA_CHECKED));
  EXPECT_EQ(Attr(IDM_SOURCE0), MIA_CHECKED | MIA_DISABLED);
  EXPECT_EQ(Attr(IDM_SOURCE0, MIA_CHECKED), MIA_CHECKED);
  EXPECT_TRUE(SetAttr(IDM_SOURCE0, TRUE, MIA_CHECKED, 0));
  EXPECT_EQ(Attr(IDM_SOURCE0), MIA_DISABLED);
  EXPECT_TRUE(SetAttr(IDM_SETTINGS, FALSE, MIA_CHECKED, MIA_CHECKED)); // a top-level item
  EXPECT_FALSE(SetAttr(999, TRUE, MIA_CHECKED, MIA_CHECKED));
}

TEST_F(MenuCalls, QueryItemGivesTheSubmenuWindow) {
  struct Case {
    USHORT id;
    BOOL deep, found;
    SHORT position;
    USHORT style;
    bool submenu;
  } cases[] = {
      {IDM_SETTINGS, FALSE, TRUE, 0, MIS_TEXT, false},
      {0xFFFF, FALSE, TRUE, 1, MIS_TEXT | MIS_SUBMENU, true},
      {IDM_REFRESH, FALSE, TRUE, 2, MIS_TEXT | MIS_SUBMENU, true},
      {IDM_SOURCE2, TRUE, TRUE, 2, MIS_TEXT, false},
      {IDM_SOURCE2, FALSE, FALSE, 0, 0, false},
      {IDM_VIEW_NAME, TRUE, TRUE, 1, MIS_TEXT, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    MENUITEM item;
    memset(&item, 0, sizeof(item));
    EXPECT_EQ((BOOL)LONGFROMMR(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(c.id, c.deep), &item)),
              c.found);
    if (!c.found) continue;
    EXPECT_EQ(item.id, c.id);
    EXPECT_EQ(item.iPosition, c.position);
    EXPECT_EQ(item.afStyle, c.style);
    EXPECT_EQ(item.hwndSubMenu != 0, c.submenu);
    if (c.submenu) { EXPECT_EQ(pmtest::ClassOf(item.hwndSubMenu), WC_CLASSID(WC_MENU)); }
  }
}

// An item of the menu itself takes a new text; one in a submenu is the submenu's to set.
TEST_F(MenuCalls, SetItemTextChangesAnItemOfThatMenu) {
  HWND refresh = SubmenuOf(menu, IDM_REFRESH);
  ASSERT_NE(refresh, 0u);
  auto text = [](HWND m, USHORT id) {
    for (const pmtest::MenuItemInfo &item : pmtest::MenuItems(m))
      if (item.id == id) return item.text;
    return std::string("(none)");
  };
  char name[] = "~wttr.in";
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(IDM_SOURCE1), MPFROMP(name))));
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(refresh, MM_SETITEMTEXT, MPFROMSHORT(IDM_SOURCE1), MPFROMP(name))));
  EXPECT_EQ(text(refresh, IDM_SOURCE1), "~wttr.in");
  EXPECT_EQ(text(refresh, IDM_SOURCE0), "~USAToday");
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(refresh, MM_SETITEMTEXT, MPFROMSHORT(999), MPFROMP(name))));
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(refresh, MM_SETITEMTEXT, MPFROMSHORT(IDM_SOURCE0), 0)));
  EXPECT_EQ(text(refresh, IDM_SOURCE0), "~USAToday");
}

TEST_F(MenuCalls, DefaultItemsAndWhatCanBePicked) {
  HWND refresh = SubmenuOf(menu, IDM_REFRESH);
  ASSERT_NE(refresh, 0u);
  // The default is an item of that menu itself.
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(menu, MM_SETDEFAULTITEMID, MPFROMSHORT(IDM_SOURCE1), 0)));
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(refresh, MM_SETDEFAULTITEMID, MPFROMSHORT(IDM_SOURCE1), 0)));
  EXPECT_EQ(pmtest::MenuDefaultItem(refresh), IDM_SOURCE1);
  // Without the conditional cascade style the item itself stands for nothing.
  EXPECT_FALSE(pmtest::MenuPick(menu, IDM_REFRESH));
  ASSERT_TRUE(WinSetWindowBits(refresh, QWL_STYLE, MS_CONDITIONALCASCADE, MS_CONDITIONALCASCADE));
  EXPECT_EQ(pmtest::MenuStyle(refresh) & MS_CONDITIONALCASCADE, MS_CONDITIONALCASCADE);
  // A disabled default, or a disabled item, is not picked.
  SetAttr(IDM_SOURCE1, TRUE, MIA_DISABLED, MIA_DISABLED);
  EXPECT_FALSE(pmtest::MenuPick(menu, IDM_REFRESH));
  EXPECT_FALSE(pmtest::MenuPick(menu, IDM_SOURCE1));
  EXPECT_TRUE(pmtest::IsHandleValid(menu)) << "a pick that fails leaves the menu";
}

TEST_F(MenuCalls, StaleHandlesFail) {
  HWND refresh = SubmenuOf(menu, IDM_REFRESH);
  WinDestroyWindow(menu);
  pmtest::RunUntilIdle();
  EXPECT_FALSE(pmtest::IsHandleValid(refresh)) << "submenus go with their menu";
  WinGetLastError(0);
  EXPECT_FALSE(WinPopupMenu(HWND_DESKTOP, HWND_DESKTOP, menu, 10, 10, IDM_SETTINGS, PU_SELECTITEM));
  EXPECT_EQ(WinGetLastError(0), (ULONG)PMERR_INVALID_HWND);
  EXPECT_FALSE(SetAttr(IDM_SETTINGS, TRUE, MIA_CHECKED, MIA_CHECKED));
  EXPECT_EQ(pmtest::LiveMenuCount(), 0);
}

// The menu belongs to the main window: closing the window with the menu open takes it along.
TEST_F(MainWindow, AnOpenMenuGoesWithItsWindow) {
  Open(MakeRecord(3, IDM_VIEW_ICON, 0, 1));
  PointerOverContainer();
  pmtest::ContainerRightClick(cnr, -1);
  pmtest::RunUntilIdle();
  HWND menu = pmtest::LastPopupMenu();
  ASSERT_NE(menu, 0u);
  QPointer<QMenu> shown = pmtest::MenuWidget(menu);
  ASSERT_TRUE(shown && shown->isVisible());
  Close();
  EXPECT_FALSE(pmtest::IsHandleValid(menu));
  EXPECT_TRUE(shown.isNull() || !shown->isVisible());
  EXPECT_EQ(pmtest::LiveMenuCount(), 0);
}

} // namespace
