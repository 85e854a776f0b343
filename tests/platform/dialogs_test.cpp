// Every dialog template of the program builds into windows that match it control by control,
// and none of its controls brings a menu of the toolkit's own.
#include <gtest/gtest.h>
#include <QApplication>
#include <QContextMenuEvent>
#include <QTimer>
#include <QWidget>
#include <math.h>
#include <string.h>

#include "pmres.h"
#include "pmtest.h"
#include "res/resids.h"

namespace {

MRESULT EXPENTRY PlainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class Dialogs : public ::testing::TestWithParam<ULONG> {
protected:
  void SetUp() override { pmtest::Init(); }
};

TEST_P(Dialogs, BuildsEveryControlInTemplateOrder) {
  const ULONG id = GetParam();
  PVOID res = nullptr;
  ASSERT_EQ(DosGetResource(NULLHANDLE, RT_DIALOG, id, &res), 0u);
  const DLGTEMPLATE *t = (const DLGTEMPLATE *)res;
  ASSERT_GT(t->cItems, 1);

  HWND hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, PlainProc, NULLHANDLE, id, nullptr);
  ASSERT_NE(hwnd, 0u);
  EXPECT_EQ(pmtest::IdOf(hwnd), (USHORT)id);
  EXPECT_EQ(pmtest::Text(hwnd), t->items[0].text);
  std::vector<HWND> children = pmtest::Children(hwnd);
  ASSERT_EQ(children.size(), (size_t)t->cItems - 1);

  SWP frame;
  ASSERT_TRUE(WinQueryWindowPos(hwnd, &frame));
  double dux = frame.cx / (double)t->items[0].cx, duy = frame.cy / (double)t->items[0].cy;
  for (size_t i = 0; i < children.size(); ++i) {
    const DLGITEMTEMPLATE &it = t->items[i + 1];
    HWND c = children[i];
    SCOPED_TRACE("control " + std::to_string(i) + " id " + std::to_string(it.id));
    EXPECT_EQ(pmtest::IdOf(c), it.id);
    EXPECT_EQ(pmtest::ClassOf(c), WC_CLASSID(it.cls));
    EXPECT_EQ(pmtest::StyleOf(c), it.style);
    if (WC_CLASSID(it.cls) == WC_CLASSID(WC_STATIC) || WC_CLASSID(it.cls) == WC_CLASSID(WC_BUTTON)) {
      EXPECT_EQ(pmtest::Text(c), it.text ? it.text : "");
    }
    // Placed where the template says, in dialog units of the dialog's font.
    // (An entry field's margin lies around that area; wrapped text may grow downwards.)
    RECTL g = pmtest::Geometry(c);
    bool margin = WC_CLASSID(it.cls) == WC_CLASSID(WC_ENTRYFIELD) && (it.style & ES_MARGIN);
    double mx = margin ? 2 : 0, my = margin ? 3 : 0;
    bool wraps = WC_CLASSID(it.cls) == WC_CLASSID(WC_STATIC) && (it.style & DT_WORDBREAK);
    EXPECT_NEAR(g.xLeft, it.x * dux - mx, 1.5);
    EXPECT_NEAR(g.xRight - g.xLeft, it.cx * dux + 2 * mx, 1.5);
    EXPECT_NEAR(g.yTop, (it.y + it.cy) * duy + my, 1.5);
    if (WC_CLASSID(it.cls) != WC_CLASSID(WC_COMBOBOX) && !wraps) { // a combo's height holds its list
      EXPECT_NEAR(g.yTop - g.yBottom, it.cy * duy + 2 * my, 1.5);
    }
    // Presentation parameters are kept, and inherited from the frame otherwise.
    std::string font = pmtest::FontOf(c);
    for (USHORT k = 0; k < it.cPresParams; ++k)
      if (it.presParams[k].id == PP_FONTNAMESIZE) { EXPECT_EQ(font, it.presParams[k].font); }
    EXPECT_FALSE(font.empty());
  }
  WinShowWindow(hwnd, TRUE);
  pmtest::RunUntilIdle();
  EXPECT_FALSE(pmtest::Screenshot(hwnd, "template-" + std::to_string(id)).empty());
  WinDestroyWindow(hwnd);
}

// A right click (or the menu key) on a control shows no menu the toolkit would bring with it,
// such as a text field's Copy and Select All or a scroll bar's Scroll Here.
TEST_P(Dialogs, NoControlShowsAMenuOfItsOwn) {
  HWND hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, PlainProc, NULLHANDLE, GetParam(), nullptr);
  ASSERT_NE(hwnd, 0u);
  WinShowWindow(hwnd, TRUE);
  pmtest::RunUntilIdle();
  for (HWND c : pmtest::Children(hwnd)) {
    QWidget *control = pmtest::Widget(c);
    ASSERT_NE(control, nullptr);
    QList<QWidget *> parts = control->findChildren<QWidget *>();
    parts.prepend(control);
    for (QWidget *part : parts) {
      SCOPED_TRACE("control " + std::to_string(pmtest::IdOf(c)) + ", " +
                   part->metaObject()->className());
      for (auto reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
        // A menu that comes up is noted and closed again, also one run in a loop of its own.
        QString shown;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
          if (QWidget *menu = QApplication::activePopupWidget()) {
            shown = menu->metaObject()->className();
            menu->close();
          }
        });
        closer.start(10);
        QContextMenuEvent e(reason, QPoint(1, 1), part->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(part, &e);
        pmtest::RunFor(30);
        EXPECT_EQ(shown.toStdString(), "");
      }
    }
  }
  WinDestroyWindow(hwnd);
}

INSTANTIATE_TEST_SUITE_P(AllTemplates, Dialogs,
                         ::testing::Values(IDD_MAIN, IDD_CONFIG, IDD_HOSTSPAGE, IDD_OPTIONSPAGE,
                                           IDD_LOGPAGE, IDD_ABOUTPAGE, IDD_DAYDETAILS));

TEST(DialogFailures, MissingTemplateFailsAndLeavesNoWindow) {
  pmtest::Init();
  EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, PlainProc, NULLHANDLE, 4711, nullptr), 0u);
  pmtest::FailNext("WinLoadDlg:256", 0);
  EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, PlainProc, NULLHANDLE, IDD_CONFIG, nullptr), 0u);
  HWND ok = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, PlainProc, NULLHANDLE, IDD_CONFIG, nullptr);
  EXPECT_NE(ok, 0u);
  WinDestroyWindow(ok);
}

} // namespace
