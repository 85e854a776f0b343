// Menu 500: its items, ids, styles and nesting, with no attribute set in the template.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "os2.h"
#include "pmres.h"
#include "res/resids.h"

namespace {

struct Item {
  USHORT id;
  const char *text;
  USHORT style;
  std::vector<Item> submenu;
};

const std::vector<Item> kPopup = {
    {IDM_SETTINGS, "~Settings", MIS_TEXT, {}},
    {0xFFFF,
     "~Views",
     MIS_TEXT | MIS_SUBMENU,
     {{IDM_VIEW_ICON, "ICON", MIS_TEXT, {}},
      {IDM_VIEW_NAME, "NAME", MIS_TEXT, {}},
      {IDM_VIEW_DETAIL, "DETAIL", MIS_TEXT, {}}}},
    {IDM_REFRESH,
     "~Refresh",
     MIS_TEXT | MIS_SUBMENU,
     {{IDM_SOURCE0, "~USAToday", MIS_TEXT, {}},
      {IDM_SOURCE1, "~CNN", MIS_TEXT, {}},
      {IDM_SOURCE2, "~Rambler", MIS_TEXT, {}}}},
    // Last, so the keys that reach the items before it stay.
    {IDM_DAYDETAILS, "~Day details", MIS_TEXT, {}},
};

void Compare(const MENUITEMTEMPLATE *items, USHORT count, const std::vector<Item> &expected,
             const std::string &where) {
  ASSERT_EQ(count, expected.size()) << where;
  for (size_t i = 0; i < expected.size(); ++i) {
    const MENUITEMTEMPLATE &it = items[i];
    const Item &e = expected[i];
    SCOPED_TRACE(where + " item " + std::to_string(i));
    EXPECT_EQ(it.id, e.id);
    ASSERT_NE(it.text, nullptr);
    EXPECT_STREQ(it.text, e.text);
    EXPECT_EQ(it.afStyle, e.style);
    EXPECT_EQ(it.afAttribute, 0) << "check marks and disabling are set at run time";
    if (e.submenu.empty()) {
      EXPECT_EQ(it.cSubmenu, 0);
      EXPECT_EQ(it.submenu, nullptr);
    } else {
      ASSERT_NE(it.submenu, nullptr);
      Compare(it.submenu, it.cSubmenu, e.submenu, where + "/" + e.text);
    }
  }
}

TEST(PopupMenu, ItemsIdsStylesAndNesting) {
  PVOID res = nullptr;
  ASSERT_EQ(DosGetResource(NULLHANDLE, RT_MENU, IDM_POPUP, &res), (APIRET)NO_ERROR);
  const MENUTEMPLATE *m = (const MENUTEMPLATE *)res;
  EXPECT_EQ(m->id, (ULONG)IDM_POPUP);
  EXPECT_EQ(m->codepage, 850u);
  ASSERT_EQ(m->cPresParams, 1);
  EXPECT_EQ(m->presParams[0].id, (ULONG)PP_FONTNAMESIZE);
  EXPECT_STREQ(m->presParams[0].font, "9.WarpSans");
  Compare(m->items, m->cItems, kPopup, "menu 500");
}

TEST(PopupMenu, OnlyMenu500Exists) {
  PVOID res = nullptr;
  EXPECT_NE(DosGetResource(NULLHANDLE, RT_MENU, 501, &res), (APIRET)NO_ERROR);
  EXPECT_NE(DosGetResource(NULLHANDLE, RT_MENU, IDD_MAIN, &res), (APIRET)NO_ERROR);
  EXPECT_EQ(res, nullptr);
}

} // namespace
