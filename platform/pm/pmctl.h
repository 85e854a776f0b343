// State of the notebook, spin button, combo box and MLE controls, shared between their
// class procedures and the test interface.
#pragma once
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QWidget>
#include <string>
#include <vector>

#include "pmint.h"

class QLabel;
class QToolButton;

namespace pm {

// ---- notebook --------------------------------------------------------------------------

class NotebookWidget;

struct NotebookPage {
  ULONG id = 0;
  USHORT style = 0;          // BKA_MAJOR, BKA_STATUSTEXTON, BKA_AUTOPAGESIZE ...
  std::string tabText;       // as set, with its "~"
  std::string statusText;
  HWND hwndPage = NULLHANDLE;
};

struct NotebookState : ControlState {
  std::vector<NotebookPage> pages; // in notebook order
  ULONG nextPageId = 1;
  int current = -1;                // index into pages, -1 while the notebook is empty
  bool tabSizeSet = false;
  int tabCx = 0, tabCy = 0;        // BKA_MAJORTAB dimensions, pixels
  bool pageColorSet = false, majorColorSet = false;
  LONG pageColorIndex = 0, majorColorIndex = 0;
  QPointer<NotebookWidget> widget;
  HWND hwnd = NULLHANDLE;

  int IndexOf(ULONG pageId) const;
  // The major page a page belongs to (itself when it has a tab); -1 before the first tab.
  int TabOwner(int index) const;
  // The tab bar position of the tab of major page `index`, or -1.
  int TabPosition(int index) const;
};

// Major tabs all of one size once BKM_SETDIMENSIONS has set it; the label is drawn centred in
// the whole tab so a tab measured for its text never cuts it.
class NotebookTabBar : public QTabBar {
public:
  explicit NotebookTabBar(QWidget *parent) : QTabBar(parent) {}
  QSize fixedSize;
protected:
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
  void paintEvent(QPaintEvent *) override;
};

class NotebookWidget : public QWidget {
public:
  NotebookWidget(NotebookState *state, ULONG style, QWidget *parent);
  NotebookState *state;
  ULONG bookStyle;
  NotebookTabBar *tabs;
  QLabel *status;
  QToolButton *prevButton, *nextButton;
  QColor pageColor;

  QRect BodyRect() const;   // the frame under the tabs, pixels
  QRect PageRect() const;   // where page windows go
  void Relayout();
  void ShowCurrent();       // page window, status text, tab and arrows of the current page
  void TurnTo(int index);
  void TurnFromKeyboard(int step); // one page on (1) or back (-1), focus on the new page
  void FocusFirstControl();
  void SizePage(const NotebookPage &page);
  void ChainFocus();        // Tab: the tabs, then the controls of the pages, in page order
protected:
  void resizeEvent(QResizeEvent *) override;
  void paintEvent(QPaintEvent *) override;
};

NotebookState *NotebookOf(HWND hwnd);

// ---- spin button -----------------------------------------------------------------------

class SpinField : public QAbstractSpinBox {
public:
  SpinField(QWidget *parent, bool numeric, LONG lower, LONG upper);
  bool numeric;
  LONG lower, upper;
  LONG value;         // the last valid value
  QLineEdit *Edit() const { return lineEdit(); }
  // Parses the field: true with *out for a number inside the limits.
  bool Parse(LONG *out) const;
  void SetValue(LONG v);
  QValidator::State validate(QString &input, int &pos) const override;
  void fixup(QString &input) const override;
  void stepBy(int steps) override;
protected:
  StepEnabled stepEnabled() const override;
};

struct SpinState : ControlState {
  QPointer<SpinField> field;
};

SpinState *SpinOf(HWND hwnd);

// ---- combo box -------------------------------------------------------------------------

struct ComboState : ControlState {
  QPointer<QComboBox> combo;
  std::vector<std::string> items; // the item texts as given, byte for byte
};

ComboState *ComboOf(HWND hwnd);

// ---- MLE -------------------------------------------------------------------------------

struct MleState : ControlState {
  QPointer<QPlainTextEdit> edit;
  ULONG format = MLFIE_CFTEXT;
  const char *transfer = nullptr; // MLM_SETIMPORTEXPORT buffer
  ULONG transferSize = 0;
  ULONG textLimit = (ULONG)-1;
};

MleState *MleOf(HWND hwnd);

// ---- hour graph ------------------------------------------------------------------------

// Where the graph draws its points, in its widget's coordinates; empty for another window.
QRect HourGraphPlotArea(HWND hwnd);

} // namespace pm
