// The hour graph, drawn offscreen to an image: where its bars and the points of its line fall
// for known hours, in the desktop's colours, light and dark; the records it refuses. And the
// list box beside it: its items as given, its selection, and its name from its label.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QImage>
#include <QListWidget>
#include <QPalette>
#include <QWidget>
#include <math.h>

#include <string>
#include <vector>

#include "pmres.h"
#include "pmtest.h"

namespace {

const ULONG frameFlags = FCF_TITLEBAR | FCF_SYSMENU;
const DLGITEMTEMPLATE items[] = {
    {6000, WC_FRAME, "Graph", WS_CLIPSIBLINGS | FS_DLGBORDER, 10, 20, 300, 140, nullptr, 0,
     &frameFlags, sizeof(frameFlags)},
    {6001, WC_HOURGRAPH, nullptr, WS_VISIBLE, 5, 5, 150, 130, nullptr, 0, nullptr, 0},
    {6002, WC_STATIC, "~Hours", WS_VISIBLE | SS_TEXT | DT_LEFT, 160, 125, 60, 8, nullptr, 0,
     nullptr, 0},
    {6003, WC_LISTBOX, nullptr, WS_VISIBLE | WS_TABSTOP, 160, 5, 135, 118, nullptr, 0, nullptr, 0},
};
DLGTEMPLATE dialog = {6000, 0, 850, items, 4};

MRESULT EXPENTRY Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

QColor Mix(const QColor &a, const QColor &b) {
  return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

class HourGraph : public ::testing::Test {
protected:
  void SetUp() override {
    pmtest::Init();
    dlg = WinCreateDlg(HWND_DESKTOP, HWND_DESKTOP, Proc, &dialog, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    graph = WinWindowFromID(dlg, 6001);
    list = WinWindowFromID(dlg, 6003);
    WinShowWindow(dlg, TRUE);
    pmtest::RunUntilIdle();
  }
  void TearDown() override { WinDestroyWindow(dlg); }

  // A day of 24 hours: 0 degrees at midnight rising to 10 at noon and falling again; rain
  // certain from 06:00 and 40 % likely from 18:00, no chance given at any other hour.
  void SetDay() {
    for (int h = 0; h < 24; ++h)
      points[h] = {h * 60, (float)(10.0 - fabs(h - 12) * 10.0 / 12.0),
                   h == 6 ? 100.0f : h == 18 ? 40.0f : NAN};
    HOURGRAPHDATA data = {sizeof(data), 24, points, "\xF8" "C"};
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(graph, HGM_SETDATA, MPFROMP(&data), 0)));
  }

  QImage Picture() {
    pmtest::RunUntilIdle();
    return pmtest::Widget(graph)->grab().toImage();
  }

  // The middle of hour h's span across the plot, where its bar and its point stand.
  int XOfHour(double h) const { return (int)floor(left + (h * 60 + 30) * width / 1440.0); }
  // The row at `fraction` of the plot's height up from its bottom edge.
  int YAt(double fraction) const { return (int)floor(top + height - fraction * height); }

  HWND dlg = NULLHANDLE, graph = NULLHANDLE, list = NULLHANDLE;
  HOURPOINT points[24];
  int left = 0, top = 0, width = 0, height = 0;
};

TEST_F(HourGraph, BarsAndLineFallWhereTheHoursSayInTheDesktopsColours) {
  SetDay();
  ASSERT_TRUE(pmtest::HourGraphPlotArea(graph, &left, &top, &width, &height));
  ASSERT_GT(width, 100);
  ASSERT_GT(height, 80);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(graph, HGM_QUERYPOINTCOUNT, 0, 0)), 24);

  struct Theme {
    const char *name;
    QColor base, text, highlight;
  } themes[] = {
      {"light", QColor(255, 255, 255), QColor(0, 0, 0), QColor(48, 140, 198)},
      {"dark", QColor(30, 30, 30), QColor(230, 230, 230), QColor(61, 174, 233)},
  };
  for (const Theme &t : themes) {
    SCOPED_TRACE(t.name);
    QPalette pal = pmtest::Widget(graph)->palette();
    pal.setColor(QPalette::Base, t.base);
    pal.setColor(QPalette::Text, t.text);
    pal.setColor(QPalette::Highlight, t.highlight);
    pmtest::Widget(graph)->setPalette(pal);
    QImage image = Picture();
    ASSERT_FALSE(image.isNull());
    QColor bar = Mix(t.highlight, t.base);
    auto at = [&](int x, int y) { return image.pixelColor(x, y); };
    // The certain rain reaches the top of the plot; 40 % reaches below half of it and not
    // above; an hour without a chance has no bar.
    EXPECT_EQ(at(XOfHour(6), YAt(0.97)), bar);
    EXPECT_EQ(at(XOfHour(6), YAt(0.03)), bar);
    EXPECT_EQ(at(XOfHour(18), YAt(0.30)), bar);
    EXPECT_EQ(at(XOfHour(18), YAt(0.80)), t.base);
    EXPECT_EQ(at(XOfHour(3), YAt(0.10)), t.base);
    // The line's highest point, noon's 10 degrees, is at the top of the scale, and
    // midnight's 0 at its bottom; 09:00's 7.5 degrees three quarters up.
    EXPECT_EQ(at(XOfHour(12), YAt(1.0)), t.text);
    EXPECT_EQ(at(XOfHour(0), YAt(0.0) - 1), t.text);
    EXPECT_EQ(at(XOfHour(9), YAt(0.75)), t.text);
    EXPECT_EQ(at(XOfHour(9), YAt(0.40)), t.base);
    pmtest::ScreenshotWidget(pmtest::Widget(graph), std::string("hourgraph-") + t.name);
  }
}

TEST_F(HourGraph, RefusesABadRecordAndKeepsWhatItShowed) {
  SetDay();
  HOURPOINT late = {1500, 3.0f, 10.0f};
  struct Case {
    const char *what;
    HOURGRAPHDATA data;
  } cases[] = {
      {"a short record", {sizeof(HOURGRAPHDATA) - 4, 1, points, nullptr}},
      {"too many points", {sizeof(HOURGRAPHDATA), HOURGRAPH_MAXPOINTS + 1, points, nullptr}},
      {"points missing", {sizeof(HOURGRAPHDATA), 3, nullptr, nullptr}},
      {"a minute past the day", {sizeof(HOURGRAPHDATA), 1, &late, nullptr}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(graph, HGM_SETDATA, MPFROMP(&c.data), 0)));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(graph, HGM_QUERYPOINTCOUNT, 0, 0)), 24);
  }
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(graph, HGM_SETDATA, 0, 0)));
  // No points at all is a graph of nothing, which is sound.
  HOURGRAPHDATA none = {sizeof(none), 0, nullptr, nullptr};
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(graph, HGM_SETDATA, MPFROMP(&none), 0)));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(graph, HGM_QUERYPOINTCOUNT, 0, 0)), 0);
  EXPECT_FALSE(Picture().isNull());
}

TEST_F(HourGraph, ListBoxKeepsItsItemsAndOneSelection) {
  auto insert = [&](SHORT where, const char *text) {
    return (SHORT)SHORT1FROMMR(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(where), MPFROMP(text)));
  };
  EXPECT_EQ(insert(LIT_END, "09:00 1.5\xF8" "C"), 0);
  EXPECT_EQ(insert(LIT_END, "10:00"), 1);
  EXPECT_EQ(insert(0, "08:00"), 0);
  EXPECT_EQ(insert(7, "past the end"), LIT_ERROR);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0)), 3);
  char text[32];
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(1, sizeof text), MPFROMP(text))), 11);
  EXPECT_STREQ(text, "09:00 1.5\xF8" "C");
  // Cut to the buffer, and nothing for an item that is not there.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(1, 6), MPFROMP(text))), 5);
  EXPECT_STREQ(text, "09:00");
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(5, sizeof text), MPFROMP(text))), 0);
  EXPECT_STREQ(text, "");
  auto *widget = qobject_cast<QListWidget *>(pmtest::Widget(list));
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->item(1)->text(), QString::fromUtf8("09:00 1.5\u00b0C"));

  EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)), LIT_NONE);
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(2), MPFROMLONG(TRUE))));
  EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)), 2);
  EXPECT_EQ(widget->currentRow(), 2) << "the selected item is the one under the focus";
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE))));
  EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)), 0);
  EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(0), 0)), LIT_NONE);
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(3), MPFROMLONG(TRUE))));

  EXPECT_EQ(widget->accessibleName(), "Hours") << "named by the label in front of it";
  WinSendMsg(list, LM_DELETEALL, 0, 0);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0)), 0);
  EXPECT_EQ(widget->count(), 0);
}

} // namespace
