// What an assistive tool is given of a dialog, through Qt's accessibility: a top-level frame
// is the window (a dialog when it has an owner) and nothing inside it looks like one; every
// object is the child of its parent at the index the parent gives; the status line has a
// text and a notification of that text; a drop-down list has its value as its text and a
// list item per choice, and a choice changed from the keyboard has the focus. (The events
// that carry these to a reader go out only with a reader on the bus: the Orca test hears
// them, tests/e2e/orca_test.sh.)
#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QWidget>

#include <string.h>

#include <string>
#include <vector>

#include "pmres.h"
#include "pmtest.h"

namespace {

const ULONG frameFlags = FCF_TITLEBAR | FCF_SYSMENU;
const DLGITEMTEMPLATE items[] = {
    {5000, WC_FRAME, "Access", WS_CLIPSIBLINGS | FS_DLGBORDER, 10, 20, 200, 140, nullptr, 0,
     &frameFlags, sizeof(frameFlags)},
    {5001, WC_STATIC, "~Units:", WS_VISIBLE | SS_TEXT | DT_LEFT, 5, 120, 40, 8, nullptr, 0,
     nullptr, 0},
    {5002, WC_COMBOBOX, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 50, 90, 80, 38, nullptr,
     0, nullptr, 0},
    {5003, WC_CONTAINER, "", WS_VISIBLE | WS_TABSTOP, 5, 25, 190, 60, nullptr, 0, nullptr, 0},
    {5004, WC_ENTRYFIELD, "", WS_VISIBLE | ES_READONLY, 5, 5, 190, 10, nullptr, 0, nullptr, 0},
};
DLGTEMPLATE dialog = {5000, 0, 850, items, 5};

MRESULT EXPENTRY Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Qt's warnings while the test looks at the objects: a parent that does not know its child.
std::vector<std::string> warnings;
void Catch(QtMsgType type, const QMessageLogContext &, const QString &text) {
  if (type == QtWarningMsg) warnings.push_back(text.toStdString());
}

class Access : public ::testing::Test {
protected:
  void SetUp() override {
    pmtest::Init();
    warnings.clear();
    dlg = WinCreateDlg(HWND_DESKTOP, HWND_DESKTOP, Proc, &dialog, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    combo = WinWindowFromID(dlg, 5002);
    for (const char *t : {"Celsius", "Fahrenheit"})
      WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(t));
    WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
    // The detail view first, then the icon view: each view is made when it is first shown.
    cnr = WinWindowFromID(dlg, 5003);
    for (ULONG view : {CV_DETAIL | CA_DETAILSVIEWTITLES, CV_ICON}) {
      CNRINFO info = {};
      info.cb = sizeof(info);
      info.flWindowAttr = view;
      WinSendMsg(cnr, CM_SETCNRINFO, MPFROMP(&info), MPFROMLONG(CMA_FLWINDOWATTR));
    }
    WinShowWindow(dlg, TRUE);
    pmtest::Widget(dlg)->activateWindow();
    pmtest::RunUntilIdle();
  }
  void TearDown() override {
    if (pmtest::IsHandleValid(dlg)) WinDestroyWindow(dlg);
    pmtest::RunUntilIdle();
  }
  QAccessibleInterface *Of(HWND hwnd) { return QAccessible::queryAccessibleInterface(pmtest::Widget(hwnd)); }
  HWND dlg = NULLHANDLE, combo = NULLHANDLE, cnr = NULLHANDLE;
};

// Walks the tree below `iface`: each child names `iface` as its parent and sits at the index
// that `iface` gives for it; a role that a reader takes for a window appears nowhere below.
void CheckBelow(QAccessibleInterface *iface, int depth = 0) {
  ASSERT_LT(depth, 30);
  for (int i = 0; i < iface->childCount(); ++i) {
    QAccessibleInterface *child = iface->child(i);
    if (!child) continue;
    SCOPED_TRACE(child->text(QAccessible::Name).toStdString() + " in " +
                 iface->text(QAccessible::Name).toStdString());
    EXPECT_EQ(child->parent(), iface);
    EXPECT_EQ(iface->indexOfChild(child), i);
    for (QAccessible::Role r : {QAccessible::Window, QAccessible::Dialog, QAccessible::Border})
      EXPECT_NE(child->role(), r);
    CheckBelow(child, depth + 1);
  }
}

TEST_F(Access, TheFrameIsTheWindowAndEveryObjectIsWhereItsParentSays) {
  QAccessibleInterface *frame = Of(dlg);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->role(), QAccessible::Window);
  EXPECT_EQ(frame->text(QAccessible::Name), "Access");
  qInstallMessageHandler(Catch);
  CheckBelow(frame);
  // Upwards too, from every widget of the dialog, the view's own parts among them: an object
  // with a parent is one of its parent's children.
  for (QWidget *w : pmtest::Widget(dlg)->findChildren<QWidget *>()) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    QAccessibleInterface *parent = iface ? iface->parent() : nullptr;
    if (parent) {
      EXPECT_GE(parent->indexOfChild(iface), 0) << w->metaObject()->className();
    }
  }
  qInstallMessageHandler(nullptr);
  EXPECT_TRUE(warnings.empty()) << warnings.front();

  // The container is a panel; the view inside it has the focus, not the panel as well.
  WinSetFocus(HWND_DESKTOP, cnr);
  pmtest::RunUntilIdle();
  QAccessibleInterface *panel = Of(cnr);
  EXPECT_EQ(panel->role(), QAccessible::Grouping);
  EXPECT_FALSE(panel->state().focused);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(QApplication::focusWidget())->state().focused);
}

TEST_F(Access, AnOwnedFrameIsADialog) {
  HWND owned = WinCreateDlg(HWND_DESKTOP, dlg, Proc, &dialog, nullptr);
  ASSERT_NE(owned, NULLHANDLE);
  EXPECT_EQ(Of(owned)->role(), QAccessible::Dialog);
  WinDestroyWindow(owned);
}

TEST_F(Access, TheStatusLineHasItsTextAndANotificationOfIt) {
  HWND status = WinWindowFromID(dlg, 5004);
  QAccessibleInterface *line = Of(status);
  ASSERT_EQ(line->role(), QAccessible::StatusBar);
  for (const char *text : {"Loading...", "Done."}) {
    SCOPED_TRACE(text);
    WinSetWindowText(status, text);
    pmtest::RunUntilIdle();
    EXPECT_EQ(line->text(QAccessible::Name), text);
    ASSERT_NE(line->textInterface(), nullptr);
    EXPECT_EQ(line->textInterface()->text(0, -1), text);
    EXPECT_EQ(line->textInterface()->characterCount(), (int)strlen(text));
    ASSERT_EQ(line->childCount(), 1);
    EXPECT_EQ(line->child(0)->role(), QAccessible::Notification);
    EXPECT_EQ(line->child(0)->text(QAccessible::Name), text);
    EXPECT_EQ(line->indexOfChild(line->child(0)), 0);
  }
}

TEST_F(Access, ADropDownListTellsItsValueAndANewChoiceTakesTheFocus) {
  QAccessibleInterface *list = QAccessible::queryAccessibleInterface(pmtest::Widget(combo)->focusProxy());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::ComboBox);
  EXPECT_EQ(list->text(QAccessible::Name), "Units:");
  ASSERT_NE(list->textInterface(), nullptr);
  EXPECT_EQ(list->textInterface()->text(0, -1), "Celsius");
  ASSERT_EQ(list->childCount(), 2);
  EXPECT_EQ(list->child(1)->text(QAccessible::Name), "Fahrenheit");
  EXPECT_EQ(list->child(1)->role(), QAccessible::ListItem);

  WinSetFocus(HWND_DESKTOP, combo);
  pmtest::RunUntilIdle();
  EXPECT_TRUE(list->child(0)->state().focused);
  pmtest::FocusKey(Qt::Key_Down);
  pmtest::RunUntilIdle();
  EXPECT_EQ(list->textInterface()->text(0, -1), "Fahrenheit");
  EXPECT_TRUE(list->child(1)->state().focused);
  EXPECT_FALSE(list->child(0)->state().focused);
}

} // namespace
