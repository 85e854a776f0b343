#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

#include "pm/pmctl.h"
#include "pmtest_notebook.h"

namespace pmtest {
namespace {

std::string FromTabText(const QString &shown) {
  // The tab bar shows "&" for the mnemonic and "&&" for a real ampersand.
  QString out;
  for (int i = 0; i < shown.size(); ++i) {
    if (shown[i] == '&' && i + 1 < shown.size() && shown[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (shown[i] == '&') {
      out += '~';
    } else {
      out += shown[i];
    }
  }
  return pm::FromQt(out);
}

QToolButton *Arrow(HWND notebook, bool forward) {
  pm::NotebookState *st = pm::NotebookOf(notebook);
  if (!st || !st->widget) return nullptr;
  return forward ? st->widget->nextButton : st->widget->prevButton;
}

} // namespace

std::vector<NotebookPageInfo> NotebookPages(HWND notebook) {
  std::vector<NotebookPageInfo> out;
  pm::NotebookState *st = pm::NotebookOf(notebook);
  if (!st) return out;
  for (int i = 0; i < (int)st->pages.size(); ++i) {
    const pm::NotebookPage &p = st->pages[i];
    out.push_back({p.id, p.hwndPage, (p.style & BKA_MAJOR) != 0,
                   st->TabPosition(st->TabOwner(i)), (p.style & BKA_STATUSTEXTON) != 0,
                   p.statusText});
  }
  return out;
}

std::vector<std::string> NotebookTabs(HWND notebook) {
  std::vector<std::string> out;
  pm::NotebookState *st = pm::NotebookOf(notebook);
  if (!st || !st->widget) return out;
  for (int t = 0; t < st->widget->tabs->count(); ++t)
    out.push_back(FromTabText(st->widget->tabs->tabText(t)));
  return out;
}

SIZEL NotebookTabSize(HWND notebook, int tab) {
  pm::NotebookState *st = pm::NotebookOf(notebook);
  if (!st || !st->widget || tab < 0 || tab >= st->widget->tabs->count()) return {0, 0};
  QRect r = st->widget->tabs->tabRect(tab);
  return {r.width(), r.height()};
}

SIZEL NotebookTabDimensions(HWND notebook) {
  pm::NotebookState *st = pm::NotebookOf(notebook);
  if (!st || !st->tabSizeSet) return {0, 0};
  return {st->tabCx, st->tabCy};
}

std::string NotebookStatusText(HWND notebook) {
  pm::NotebookState *st = pm::NotebookOf(notebook);
  if (!st || !st->widget || !st->widget->status->isVisible()) return "";
  return pm::FromQt(st->widget->status->text());
}

ULONG NotebookCurrentPage(HWND notebook) {
  pm::NotebookState *st = pm::NotebookOf(notebook);
  if (!st || st->current < 0) return 0;
  return st->pages[st->current].id;
}

RECTL NotebookPageArea(HWND notebook) {
  pm::NotebookState *st = pm::NotebookOf(notebook);
  if (!st || !st->widget) return {0, 0, 0, 0};
  QRect r = st->widget->PageRect();
  int h = st->widget->height();
  return {r.left(), h - (r.top() + r.height()), r.left() + r.width(), h - r.top()};
}

bool NotebookPageColor(HWND notebook, LONG *index) {
  pm::NotebookState *st = pm::NotebookOf(notebook);
  if (!st || !st->pageColorSet) return false;
  *index = st->pageColorIndex;
  return true;
}

bool NotebookMajorTabColor(HWND notebook, LONG *index) {
  pm::NotebookState *st = pm::NotebookOf(notebook);
  if (!st || !st->majorColorSet) return false;
  *index = st->majorColorIndex;
  return true;
}

bool NotebookClickTab(HWND notebook, int tab) {
  pm::NotebookState *st = pm::NotebookOf(notebook);
  if (!st || !st->widget || tab < 0 || tab >= st->widget->tabs->count()) return false;
  QTabBar *bar = st->widget->tabs;
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tab).center());
  return true;
}

bool NotebookArrowShown(HWND notebook, bool forward) {
  QToolButton *b = Arrow(notebook, forward);
  return b && b->isVisible();
}

bool NotebookArrowEnabled(HWND notebook, bool forward) {
  QToolButton *b = Arrow(notebook, forward);
  return b && b->isVisible() && b->isEnabled();
}

bool NotebookClickArrow(HWND notebook, bool forward) {
  QToolButton *b = Arrow(notebook, forward);
  if (!b || !b->isVisible()) return false;
  QTest::mouseClick(b, Qt::LeftButton);
  return true;
}

// ---- combo box ----

std::vector<std::string> ComboItems(HWND combo) {
  std::vector<std::string> out;
  pm::ComboState *st = pm::ComboOf(combo);
  if (!st || !st->combo) return out;
  // What the widget lists, not what the control remembers, so the two cannot drift apart
  // unnoticed.
  for (int i = 0; i < st->combo->count(); ++i) out.push_back(pm::FromQt(st->combo->itemText(i)));
  return out;
}

int ComboSelection(HWND combo) {
  pm::ComboState *st = pm::ComboOf(combo);
  return st && st->combo ? st->combo->currentIndex() : -1;
}

std::string ComboShownText(HWND combo) {
  pm::ComboState *st = pm::ComboOf(combo);
  return st && st->combo ? pm::FromQt(st->combo->currentText()) : "";
}

bool ComboChoose(HWND combo, int index) {
  pm::ComboState *st = pm::ComboOf(combo);
  if (!st || !st->combo || index < 0 || index >= st->combo->count()) return false;
  QComboBox *c = st->combo;
  c->setFocus();
  // Home, then Down to the entry: the keys a user would press on a closed list.
  QTest::keyClick(c, Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(c, Qt::Key_Down);
  return c->currentIndex() == index;
}

RECTL ComboFieldGeometry(HWND combo) {
  pm::ComboState *st = pm::ComboOf(combo);
  pm::Window *w = pm::FromHandle(combo);
  if (!st || !st->combo || !w || !w->widget || !w->widget->parentWidget()) return {0, 0, 0, 0};
  QRect r(w->widget->mapToParent(st->combo->geometry().topLeft()), st->combo->size());
  // Only the masked part takes clicks.
  QRegion mask = w->widget->mask();
  if (!mask.isEmpty()) r &= mask.boundingRect().translated(w->widget->pos());
  int h = w->widget->parentWidget()->height();
  return {r.left(), h - (r.top() + r.height()), r.left() + r.width(), h - r.top()};
}

// ---- MLE ----

std::string MleText(HWND mle) {
  pm::MleState *st = pm::MleOf(mle);
  return st && st->edit ? pm::FromQt(st->edit->toPlainText()) : "";
}

bool MleReadOnly(HWND mle) {
  pm::MleState *st = pm::MleOf(mle);
  return st && st->edit && st->edit->isReadOnly();
}

bool MleWraps(HWND mle) {
  pm::MleState *st = pm::MleOf(mle);
  return st && st->edit && st->edit->lineWrapMode() != QPlainTextEdit::NoWrap;
}

int MleLineCount(HWND mle) {
  pm::MleState *st = pm::MleOf(mle);
  if (!st || !st->edit) return 0;
  int lines = 0;
  for (QTextBlock b = st->edit->document()->begin(); b.isValid(); b = b.next())
    lines += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
  return lines;
}

int MleHorizontalScrollRange(HWND mle) {
  pm::MleState *st = pm::MleOf(mle);
  return st && st->edit ? st->edit->horizontalScrollBar()->maximum() : 0;
}

void MleType(HWND mle, const std::string &text) {
  pm::MleState *st = pm::MleOf(mle);
  if (!st || !st->edit) return;
  st->edit->setFocus();
  QTest::keyClicks(st->edit->viewport(), pm::ToQt(text.c_str(), (int)text.size()));
}

// ---- spin button ----

std::string SpinText(HWND spin) {
  pm::SpinState *st = pm::SpinOf(spin);
  return st && st->field ? pm::FromQt(st->field->Edit()->text()) : "";
}

void SpinType(HWND spin, const std::string &text) {
  pm::SpinState *st = pm::SpinOf(spin);
  if (!st || !st->field) return;
  QLineEdit *e = st->field->Edit();
  st->field->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, pm::ToQt(text.c_str(), (int)text.size()));
}

void SpinArrow(HWND spin, bool up) {
  pm::SpinState *st = pm::SpinOf(spin);
  if (!st || !st->field) return;
  st->field->setFocus();
  QTest::keyClick(st->field, up ? Qt::Key_Up : Qt::Key_Down);
}

} // namespace pmtest
