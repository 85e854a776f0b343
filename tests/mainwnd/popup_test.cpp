// The real popup menu of the main window, worked with the mouse and the keyboard: the
// conditional cascade of "~Refresh", the plain cascade of "~Views", and dismissal.
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include "mainfixture.h"

namespace {

class Popup : public MainWindow {
protected:
  // Opens the popup over the container as a right click does; the refresh commands are noted
  // and kept from starting a refresh.
  void OpenPopup(uint16_t source) {
    SettingsRecord rec = MakeRecord(3, IDM_VIEW_ICON, source, 1);
    rec.windowY = 250; // room below the pointer, so the menu opens downwards
    Open(rec);
    PointerOverContainer();
    pmtest::SpyOn(hwndMain, WM_COMMAND, IDM_SOURCE0, IDM_SOURCE2);
    pmtest::ContainerRightClick(cnr, -1);
    pmtest::RunUntilIdle();
    menu = pmtest::LastPopupMenu();
    ASSERT_NE(menu, 0u);
    top = pmtest::MenuWidget(menu);
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(top->isVisible());
    refreshMenu = SubmenuOf(menu, IDM_REFRESH);
    sub = pmtest::MenuWidget(refreshMenu);
    ASSERT_NE(sub, nullptr);
    refresh = pmtest::MenuAction(menu, IDM_REFRESH);
    ASSERT_NE(refresh, nullptr);
    pmtest::TakeSpied(hwndMain);
  }
  void TearDown() override {
    if (hwndMain) pmtest::SpyOff(hwndMain);
    MainWindow::TearDown();
  }
  std::vector<USHORT> Commands() {
    pmtest::RunUntilIdle();
    std::vector<USHORT> out;
    for (const auto &m : pmtest::TakeSpied(hwndMain))
      if (m.msg == WM_COMMAND) out.push_back(SHORT1FROMMP(m.mp1));
    return out;
  }
  QPoint TextOf(QAction *a, QMenu *m) {
    QRect r = m->actionGeometry(a);
    return QPoint(r.left() + 12, r.center().y());
  }
  QPoint CascadeButtonOf(QAction *a, QMenu *m) {
    QRect r = m->actionGeometry(a);
    return QPoint(r.right() - 4, r.center().y());
  }
  static bool Closed(const QPointer<QMenu> &m) { return m.isNull() || !m->isVisible(); }
  void ExpectDestroyed() {
    pmtest::RunUntilIdle();
    EXPECT_FALSE(pmtest::IsHandleValid(menu));
    EXPECT_EQ(pmtest::LiveMenuCount(), 0);
  }

  HWND menu = 0, refreshMenu = 0;
  QPointer<QMenu> top, sub;
  QAction *refresh = nullptr;
};

TEST_F(Popup, OpensAtThePointerWithSettingsSelectedAndTheMarksShown) {
  OpenPopup(1);
  POINTL p;
  WinQueryPointerPos(HWND_DESKTOP, &p);
  QPoint global(p.x, QGuiApplication::primaryScreen()->geometry().height() - 1 - p.y);
  EXPECT_EQ(top->geometry().topLeft(), global);
  EXPECT_EQ(top->activeAction(), pmtest::MenuAction(menu, IDM_SETTINGS));
  EXPECT_EQ(top->font().family(), "DejaVu Sans");
  EXPECT_EQ(top->font().pointSize(), 9);
  EXPECT_FALSE(sub->isVisible());
  // Check marks on the current view and source; the default shows in the submenu.
  HWND views = SubmenuOf(menu, 0xFFFF);
  for (USHORT id : {IDM_VIEW_ICON, IDM_VIEW_NAME, IDM_VIEW_DETAIL})
    EXPECT_EQ(pmtest::MenuAction(views, id)->isChecked(), id == IDM_VIEW_ICON) << id;
  for (USHORT id : {IDM_SOURCE0, IDM_SOURCE1, IDM_SOURCE2})
    EXPECT_EQ(pmtest::MenuAction(refreshMenu, id)->isChecked(), id == IDM_SOURCE1) << id;
  EXPECT_EQ(sub->defaultAction(), pmtest::MenuAction(refreshMenu, IDM_SOURCE1));
  EXPECT_FALSE(pmtest::MenuAction(menu, IDM_SETTINGS)->isChecked());
  EXPECT_EQ(pmtest::MenuAction(menu, IDM_SETTINGS)->text(), "&Settings");
}

// The sources' items name what each pick fetches: a URL other than the source's default by
// its host, the default URL by the source's own name.
TEST_F(Popup, SourcesThatFetchElsewhereAreNamedByTheirHost) {
  SettingsRecord rec = MakeRecord(3, IDM_VIEW_ICON, 0, 1);
  LoadStr(IDS_URL0, rec.url[0]);
  strcpy(rec.url[1], "http://api.open-meteo.com/v1/forecast?latitude=52.52&longitude=13.41");
  strcpy(rec.url[2], "HTTP://wttr.in/Moscow?format=j1");
  rec.windowY = 250;
  Open(rec);
  PointerOverContainer();
  pmtest::ContainerRightClick(cnr, -1);
  pmtest::RunUntilIdle();
  HWND shown = pmtest::LastPopupMenu();
  ASSERT_NE(shown, 0u);
  HWND sources = SubmenuOf(shown, IDM_REFRESH);
  EXPECT_EQ(pmtest::MenuAction(sources, IDM_SOURCE0)->text(), "&USAToday");
  EXPECT_EQ(pmtest::MenuAction(sources, IDM_SOURCE1)->text(), "&api.open-meteo.com");
  EXPECT_EQ(pmtest::MenuAction(sources, IDM_SOURCE2)->text(), "&wttr.in");
  // The check mark and the default stay on the current source, whatever its name.
  EXPECT_TRUE(pmtest::MenuAction(sources, IDM_SOURCE0)->isChecked());
  pmtest::MenuDismiss(shown);
}

// Two sources on one host read apart in the submenu, and no two items share a mnemonic.
TEST_F(Popup, SourcesOnOneHostReadApart) {
  struct Case {
    const char *urls[3];
    const char *names[3];
  } cases[] = {
      {{"http://api.open-meteo.com/v1/forecast?latitude=52.52&longitude=13.41",
        "http://api.open-meteo.com/v1/forecast?latitude=59.94&longitude=30.31", nullptr},
       {"&52.52, 13.41 (api.open-meteo.com)", "5&9.94, 30.31 (api.open-meteo.com)", "&Rambler"}},
      {{"http://127.0.0.1:8080/usatoday.htm", nullptr, "http://127.0.0.1:8081/usatoday.htm"},
       {"&127.0.0.1:8080", "&CNN", "1&27.0.0.1:8081"}},
      {{"Rome", "http://wttr.in/Rome", "http://wttr.in/Riga"},
       {"&Rome", "R&ome (wttr.in)", "R&iga (wttr.in)"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.names[0]);
    SettingsRecord rec = MakeRecord(3, IDM_VIEW_ICON, 0, 1);
    for (int i = 0; i < 3; ++i) {
      if (c.urls[i])
        strcpy(rec.url[i], c.urls[i]);
      else
        LoadStr(IDS_URL0 + (ULONG)i, rec.url[i]);
    }
    rec.windowY = 250;
    Open(rec);
    PointerOverContainer();
    pmtest::ContainerRightClick(cnr, -1);
    pmtest::RunUntilIdle();
    HWND shown = pmtest::LastPopupMenu();
    ASSERT_NE(shown, 0u);
    HWND sources = SubmenuOf(shown, IDM_REFRESH);
    QString mnemonics;
    for (int i = 0; i < 3; ++i) {
      QString text = pmtest::MenuAction(sources, (USHORT)(IDM_SOURCE0 + i))->text();
      EXPECT_EQ(text.toStdString(), c.names[i]);
      QChar letter = text[text.indexOf('&') + 1].toUpper();
      EXPECT_FALSE(mnemonics.contains(letter)) << text.toStdString();
      mnemonics += letter;
    }
    pmtest::MenuDismiss(shown);
    Close();
  }
}

TEST_F(Popup, ClickingRefreshItselfPicksTheCurrentSource) {
  for (uint16_t source : {0, 1, 2}) {
    SCOPED_TRACE(source);
    OpenPopup(source);
    QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, TextOf(refresh, top));
    EXPECT_EQ(Commands(), std::vector<USHORT>{SourceItem(source)});
    EXPECT_TRUE(Closed(top));
    ExpectDestroyed();
    pmtest::SpyOff(hwndMain);
    Close();
  }
}

TEST_F(Popup, HoveringRefreshOpensNothingButHoveringViewsDoes) {
  OpenPopup(0);
  QTest::mouseMove(top, TextOf(refresh, top));
  pmtest::RunFor(600);
  EXPECT_EQ(top->activeAction(), refresh);
  EXPECT_FALSE(sub->isVisible());
  QAction *viewsItem = top->actions().at(1);
  QTest::mouseMove(top, TextOf(viewsItem, top));
  pmtest::RunFor(600);
  ASSERT_NE(viewsItem->menu(), nullptr);
  EXPECT_TRUE(viewsItem->menu()->isVisible());
  // Back on "~Refresh": still nothing opens.
  QTest::mouseMove(top, TextOf(refresh, top));
  pmtest::RunFor(600);
  EXPECT_FALSE(sub->isVisible());
  EXPECT_TRUE(Commands().empty());
}

TEST_F(Popup, TheCascadeButtonOpensTheSourcesAndOneCanBePicked) {
  OpenPopup(2);
  QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, CascadeButtonOf(refresh, top));
  pmtest::RunUntilIdle();
  ASSERT_TRUE(sub->isVisible());
  EXPECT_TRUE(top->isVisible());
  EXPECT_TRUE(Commands().empty()) << "opening the cascade picks nothing";
  EXPECT_NE(pmtest::ScreenshotWithMenus(hwndMain, "main_popup_refresh"), "");
  QAction *cnn = pmtest::MenuAction(refreshMenu, IDM_SOURCE1);
  QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, TextOf(cnn, sub));
  EXPECT_EQ(Commands(), std::vector<USHORT>{IDM_SOURCE1});
  EXPECT_TRUE(Closed(sub));
  EXPECT_TRUE(Closed(top));
  ExpectDestroyed();
}

TEST_F(Popup, TheKeyboardWorksTheCascade) {
  struct Case {
    const char *what;
    std::vector<Qt::Key> keys;
    std::vector<USHORT> commands;
  } cases[] = {
      {"Enter on Refresh", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, {IDM_SOURCE1}},
      {"Right, then Enter on the default",
       {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Return},
       {IDM_SOURCE1}},
      {"Right, Down, Enter", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return},
       {IDM_SOURCE2}},
      {"Right, Left, Escape", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Left, Qt::Key_Escape},
       {}},
      {"the mnemonic R", {Qt::Key_R}, {IDM_SOURCE1}},
      {"Escape", {Qt::Key_Escape}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    OpenPopup(1);
    for (Qt::Key k : c.keys) {
      QWidget *target = QApplication::activePopupWidget();
      ASSERT_NE(target, nullptr);
      QTest::keyClick(target, k);
      pmtest::RunUntilIdle();
      if (k == Qt::Key_Right) {
        ASSERT_TRUE(sub && sub->isVisible());
        EXPECT_EQ(sub->activeAction(), pmtest::MenuAction(refreshMenu, IDM_SOURCE1))
            << "the cascade opens on its default";
      }
      if (k == Qt::Key_Left) {
        EXPECT_TRUE(Closed(sub));
        EXPECT_TRUE(top && top->isVisible());
      }
    }
    EXPECT_EQ(Commands(), c.commands);
    ExpectDestroyed();
    pmtest::SpyOff(hwndMain);
    Close();
  }
}

TEST_F(Popup, AViewPickedFromTheMenuIsApplied) {
  OpenPopup(0);
  QAction *viewsItem = top->actions().at(1);
  QTest::mouseMove(top, TextOf(viewsItem, top));
  pmtest::RunFor(600);
  QMenu *views = viewsItem->menu();
  ASSERT_TRUE(views && views->isVisible());
  HWND viewsMenu = SubmenuOf(menu, 0xFFFF);
  QAction *detail = pmtest::MenuAction(viewsMenu, IDM_VIEW_DETAIL);
  QTest::mouseClick(views, Qt::LeftButton, Qt::NoModifier, TextOf(detail, views));
  EXPECT_EQ(Commands(), std::vector<USHORT>{IDM_VIEW_DETAIL});
  EXPECT_EQ(pmtest::ContainerWindowAttributes(cnr), 0x8008u);
  ExpectDestroyed();
}

} // namespace
