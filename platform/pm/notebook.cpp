// WC_NOTEBOOK: major tabs on top, the pages of one tab stacked behind it and turned with the
// page arrows, a status line under the page.
#include <QLabel>
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolButton>
#include <algorithm>

#include "pmctl.h"

namespace pm {

int NotebookState::IndexOf(ULONG pageId) const {
  if (pageId == 0) return -1;
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i].id == pageId) return (int)i;
  return -1;
}

int NotebookState::TabOwner(int index) const {
  for (int i = index; i >= 0; --i)
    if (pages[i].style & BKA_MAJOR) return i;
  return -1;
}

int NotebookState::TabPosition(int index) const {
  if (index < 0 || !(pages[index].style & BKA_MAJOR)) return -1;
  int pos = 0;
  for (int i = 0; i < index; ++i)
    if (pages[i].style & BKA_MAJOR) ++pos;
  return pos;
}

NotebookState *NotebookOf(HWND hwnd) {
  Window *w = FromHandle(hwnd);
  if (!w || w->cls != WC_CLASSID(WC_NOTEBOOK)) return nullptr;
  return dynamic_cast<NotebookState *>(w->state.get());
}

// ---- tab bar ---------------------------------------------------------------------------

QSize NotebookTabBar::tabSizeHint(int index) const {
  if (fixedSize.isValid()) return fixedSize;
  return QTabBar::tabSizeHint(index);
}

void NotebookTabBar::paintEvent(QPaintEvent *) {
  QStylePainter p(this);
  // The current tab is drawn last so its shape overlaps its neighbours, as Qt's own bar does.
  auto drawTab = [&](int i) {
    QStyleOptionTab opt;
    initStyleOption(&opt, i);
    p.drawControl(QStyle::CE_TabBarTabShape, opt);
    QRect r = opt.rect;
    if (i != currentIndex()) r.translate(0, 1);
    p.setPen(opt.palette.color(isTabEnabled(i) ? QPalette::Active : QPalette::Disabled,
                               QPalette::WindowText));
    p.drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic, tabText(i));
    if (i == currentIndex() && hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = opt.rect.adjusted(3, 3, -3, -3);
      p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
  };
  for (int i = 0; i < count(); ++i)
    if (i != currentIndex()) drawTab(i);
  if (currentIndex() >= 0) drawTab(currentIndex());
}

// ---- notebook widget -------------------------------------------------------------------

namespace {
const int kBackPages = 2;   // page edges drawn behind the top page
const int kBackStep = 2;    // pixels between two of them
const int kMargin = 4;      // inside the frame, around the page and the status line
} // namespace

NotebookWidget::NotebookWidget(NotebookState *st, ULONG style, QWidget *parent)
    : QWidget(parent), state(st), bookStyle(style) {
  tabs = new NotebookTabBar(this);
  tabs->setDrawBase(false);
  tabs->setExpanding(false);
  tabs->setUsesScrollButtons(false);
  tabs->setElideMode(Qt::ElideNone);
  tabs->setFocusPolicy((style & WS_TABSTOP) ? Qt::TabFocus : Qt::NoFocus);
  status = new QLabel(this);
  Qt::Alignment align = Qt::AlignLeft;
  if (style & BKS_STATUSTEXTCENTER)
    align = Qt::AlignHCenter;
  else if (style & BKS_STATUSTEXTRIGHT)
    align = Qt::AlignRight;
  status->setAlignment(align | Qt::AlignVCenter);
  prevButton = new QToolButton(this);
  prevButton->setArrowType(Qt::LeftArrow);
  prevButton->setAutoRaise(true);
  // The arrows take the focus, so that Space turns the page from the keyboard too.
  prevButton->setFocusPolicy(Qt::StrongFocus);
  prevButton->setAccessibleName(QStringLiteral("Previous page"));
  nextButton = new QToolButton(this);
  nextButton->setArrowType(Qt::RightArrow);
  nextButton->setAutoRaise(true);
  nextButton->setFocusPolicy(Qt::StrongFocus);
  nextButton->setAccessibleName(QStringLiteral("Next page"));
  // Alt+PageDown and Alt+PageUp turn the pages, as the system's notebook does, and so do
  // Ctrl+PageDown and Ctrl+PageUp, as tab widgets do elsewhere on this desktop. They are
  // shortcuts of the notebook, so they work from any control on its pages, also from those
  // that use PageDown themselves (a spin button, a combo box).
  for (auto mod : {Qt::AltModifier, Qt::ControlModifier}) {
    for (int step : {1, -1}) {
      auto *key = new QShortcut(QKeySequence(mod | (step > 0 ? Qt::Key_PageDown : Qt::Key_PageUp)),
                                this);
      key->setContext(Qt::WidgetWithChildrenShortcut);
      QObject::connect(key, &QShortcut::activated, this, [this, step] { TurnFromKeyboard(step); });
    }
  }

  QObject::connect(tabs, &QTabBar::tabBarClicked, this, [this](int pos) {
    // A tab opens the first page behind it.
    int n = -1;
    for (size_t i = 0; i < state->pages.size(); ++i)
      if ((state->pages[i].style & BKA_MAJOR) && ++n == pos) {
        TurnTo((int)i);
        return;
      }
  });
  QObject::connect(tabs, &QTabBar::currentChanged, this, [this](int pos) {
    // Keyboard moves between tabs end up here as well.
    int owner = state->TabOwner(state->current);
    if (state->TabPosition(owner) == pos) return;
    int n = -1;
    for (size_t i = 0; i < state->pages.size(); ++i)
      if ((state->pages[i].style & BKA_MAJOR) && ++n == pos) {
        TurnTo((int)i);
        return;
      }
  });
  QObject::connect(prevButton, &QToolButton::clicked, this, [this] {
    int i = state->current;
    if (i > 0 && !(state->pages[i].style & BKA_MAJOR)) {
      TurnTo(i - 1);
      FocusFirstControl();
    }
  });
  QObject::connect(nextButton, &QToolButton::clicked, this, [this] {
    int i = state->current;
    if (i >= 0 && i + 1 < (int)state->pages.size() && !(state->pages[i + 1].style & BKA_MAJOR)) {
      TurnTo(i + 1);
      FocusFirstControl();
    }
  });
  ShowCurrent();
}

QRect NotebookWidget::BodyRect() const {
  int top = tabs->count() ? tabs->height() - 1 : 0;
  int backRoom = (bookStyle & (BKS_BACKPAGESTR | BKS_BACKPAGESBR)) ? kBackPages * kBackStep : 0;
  QRect r(0, top, width() - backRoom, height() - top);
  if (bookStyle & BKS_BACKPAGESTR) r.adjust(0, backRoom, 0, 0);
  else if (bookStyle & BKS_BACKPAGESBR) r.adjust(0, 0, 0, -backRoom);
  return r;
}

QRect NotebookWidget::PageRect() const {
  QRect body = BodyRect();
  int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  int statusHeight = std::max(status->sizeHint().height(), prevButton->sizeHint().height());
  return QRect(body.left() + frame + kMargin, body.top() + frame + kMargin,
               body.width() - 2 * (frame + kMargin),
               body.height() - 2 * (frame + kMargin) - statusHeight);
}

void NotebookWidget::Relayout() {
  QSize hint = tabs->sizeHint();
  int tabTop = (bookStyle & BKS_BACKPAGESTR) ? kBackPages * kBackStep : 0;
  tabs->setGeometry(kMargin, tabTop, std::min(hint.width(), width() - kMargin), hint.height());
  QRect body = BodyRect();
  int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  QRect page = PageRect();
  int statusHeight = std::max(status->sizeHint().height(), prevButton->sizeHint().height());
  int statusTop = page.bottom() + 1;
  QSize arrow = prevButton->sizeHint();
  arrow.setHeight(statusHeight);
  int right = body.right() - frame - kMargin;
  nextButton->setGeometry(right - arrow.width() + 1, statusTop, arrow.width(), arrow.height());
  prevButton->setGeometry(right - 2 * arrow.width() + 1, statusTop, arrow.width(), arrow.height());
  // The status text is centred on the whole page, not on what the arrows leave of it.
  status->setGeometry(page.left(), statusTop, page.width(), statusHeight);
  status->lower();
  for (const NotebookPage &p : state->pages) SizePage(p);
}

void NotebookWidget::SizePage(const NotebookPage &page) {
  Window *pw = FromHandle(page.hwndPage);
  if (!pw || !pw->widget) return;
  QWidget *pageWidget = pw->widget;
  QRect area = PageRect();
  if (!(page.style & BKA_AUTOPAGESIZE)) {
    // A page that keeps its own size sits in the upper left corner of the page area.
    pageWidget->move(area.topLeft());
    return;
  }
  if (pageWidget->geometry() == area) return;
  // The page's controls are placed from its lower left corner; keep them there while the
  // page changes height.
  std::vector<SWP> kept;
  for (HWND c : pw->children) {
    SWP swp;
    if (WinQueryWindowPos(c, &swp)) kept.push_back(swp);
  }
  // A dialog made on the desktop has a fixed size; inside the notebook the page area rules.
  pageWidget->setMinimumSize(0, 0);
  pageWidget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  pageWidget->setGeometry(area);
  for (const SWP &swp : kept)
    WinSetWindowPos(swp.hwnd, NULLHANDLE, swp.x, swp.y, 0, 0, SWP_MOVE);
}

// A page window joins the notebook after the dialog around it was built, so Qt puts its
// controls at the end of the dialog's tab order, after the buttons. They belong right behind
// the tabs, as the pages sit behind them; only the page on top is visible, and Tab reaches only
// its controls.
void NotebookWidget::ChainFocus() {
  QWidget *previous = tabs;
  for (const NotebookPage &p : state->pages) {
    Window *pw = FromHandle(p.hwndPage);
    if (!pw) continue;
    for (HWND c : pw->children) {
      Window *cw = FromHandle(c);
      if (!cw || !cw->widget || cw->widget->focusPolicy() == Qt::NoFocus) continue;
      QWidget::setTabOrder(previous, cw->widget);
      previous = cw->widget;
    }
  }
  // The page arrows come after the page, as they sit under it.
  QWidget::setTabOrder(previous, prevButton);
  QWidget::setTabOrder(prevButton, nextButton);
}

void NotebookWidget::ShowCurrent() {
  int cur = state->current;
  for (int i = 0; i < (int)state->pages.size(); ++i) {
    Window *pw = FromHandle(state->pages[i].hwndPage);
    if (!pw || !pw->widget) continue;
    if (i == cur) {
      SizePage(state->pages[i]);
      pw->widget->show();
      pw->widget->raise();
    } else {
      pw->widget->hide();
    }
  }
  const NotebookPage *page = cur >= 0 ? &state->pages[cur] : nullptr;
  status->setText(page && (page->style & BKA_STATUSTEXTON) ? ToQt(page->statusText.c_str())
                                                           : QString());
  int pos = state->TabPosition(state->TabOwner(cur));
  if (pos >= 0 && tabs->currentIndex() != pos) {
    QSignalBlocker block(tabs);
    tabs->setCurrentIndex(pos);
  }
  bool hasPrev = page && cur > 0 && !(page->style & BKA_MAJOR);
  bool hasNext = page && cur + 1 < (int)state->pages.size() &&
                 !(state->pages[cur + 1].style & BKA_MAJOR);
  prevButton->setEnabled(hasPrev);
  nextButton->setEnabled(hasNext);
  // Arrows only where a tab has more than one page.
  int owner = state->TabOwner(cur);
  bool stacked = false;
  if (page) {
    int last = owner < 0 ? 0 : owner;
    int end = last + 1;
    while (end < (int)state->pages.size() && !(state->pages[end].style & BKA_MAJOR)) ++end;
    stacked = end - last > 1;
  }
  prevButton->setVisible(stacked);
  nextButton->setVisible(stacked);
}

// One page on or back in page order, across the tabs; the first and the last page stay put.
void NotebookWidget::TurnFromKeyboard(int step) {
  int next = state->current + step;
  if (state->current < 0 || next < 0 || next >= (int)state->pages.size()) return;
  TurnTo(next);
  FocusFirstControl();
}

// After a turn the keyboard goes on to the new page: its first control in tab order, or the
// tab row when the page has none (the About page's texts take no focus).
void NotebookWidget::FocusFirstControl() {
  int cur = state->current;
  Window *pw = cur >= 0 ? FromHandle(state->pages[cur].hwndPage) : nullptr;
  if (pw) {
    for (HWND c : pw->children) {
      Window *cw = FromHandle(c);
      if (!cw || !cw->widget) continue;
      QWidget *w = cw->widget;
      if (w->focusProxy()) w = w->focusProxy();
      if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
        w->setFocus(Qt::TabFocusReason);
        return;
      }
    }
  }
  if (tabs->focusPolicy() != Qt::NoFocus) tabs->setFocus(Qt::TabFocusReason);
}

void NotebookWidget::TurnTo(int index) {
  if (index < 0 || index >= (int)state->pages.size() || index == state->current) return;
  state->current = index;
  ShowCurrent();
}

void NotebookWidget::resizeEvent(QResizeEvent *) { Relayout(); }

void NotebookWidget::paintEvent(QPaintEvent *) {
  QPainter p(this);
  QRect body = BodyRect();
  // Back pages: the edges of the pages under the top one, stepping out to the top right.
  if (bookStyle & (BKS_BACKPAGESTR | BKS_BACKPAGESBR)) {
    p.setPen(palette().color(QPalette::Mid));
    for (int k = kBackPages; k >= 1; --k) {
      int d = k * kBackStep;
      QRect edge = (bookStyle & BKS_BACKPAGESTR) ? body.translated(d, -d)
                                                 : body.translated(d, d);
      p.fillRect(edge, palette().color(QPalette::Window));
      p.drawRect(edge.adjusted(0, 0, -1, -1));
    }
  }
  if (pageColor.isValid()) p.fillRect(body, pageColor);
  else p.fillRect(body, palette().color(QPalette::Window));
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  frame.rect = body;
  frame.shape = QTabBar::RoundedNorth;
  frame.tabBarSize = tabs->size();
  frame.tabBarRect = QRect(tabs->pos(), tabs->size());
  frame.selectedTabRect = tabs->currentIndex() >= 0
                              ? tabs->tabRect(tabs->currentIndex()).translated(tabs->pos())
                              : QRect();
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, this);
}

// ---- class -------------------------------------------------------------------------------

QWidget *CreateNotebook(Window *w, QWidget *parent, const void *, ULONG) {
  auto state = std::make_unique<NotebookState>();
  auto *widget = new NotebookWidget(state.get(), w->style, parent);
  state->widget = widget;
  w->state = std::move(state);
  return widget;
}

MRESULT EXPENTRY NotebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window *w = FromHandle(hwnd);
  NotebookState *st = w ? dynamic_cast<NotebookState *>(w->state.get()) : nullptr;
  if (!st || !st->widget) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  st->hwnd = hwnd;
  NotebookWidget *nb = st->widget;

  auto badPage = [] {
    SetLastError(PMERR_INVALID_PARAMETER);
    return (MRESULT)0;
  };

  switch (msg) {
  case BKM_INSERTPAGE: {
    USHORT style = SHORT1FROMMP(mp2);
    USHORT order = SHORT2FROMMP(mp2);
    // Pages are only ever appended.
    if (order != BKA_LAST) return badPage();
    NotebookPage page;
    page.id = st->nextPageId++;
    page.style = style;
    st->pages.push_back(page);
    if (style & BKA_MAJOR) {
      nb->tabs->addTab(QString());
      nb->Relayout();
    }
    if (st->current < 0) st->current = 0;
    nb->ShowCurrent();
    nb->update();
    return MRFROMLONG(page.id);
  }
  case BKM_SETTABTEXT: {
    int i = st->IndexOf(LONGFROMMP(mp1));
    if (i < 0) return badPage();
    const char *text = (const char *)PVOIDFROMMP(mp2);
    st->pages[i].tabText = text ? text : "";
    int pos = st->TabPosition(i);
    NameUnlabelledControls(st->pages[i].hwndPage, st->pages[i].tabText);
    if (pos >= 0) {
      nb->tabs->setTabText(pos, MnemonicToQt(st->pages[i].tabText));
      nb->Relayout();
      nb->update();
    }
    return MRFROMLONG(TRUE);
  }
  case BKM_QUERYPAGEID: {
    // The first or last page, or the one after or before a given page; with BKA_MAJOR as the
    // page type only pages with a tab of their own count. 0 when there is no such page.
    USHORT order = SHORT1FROMMP(mp2), type = SHORT2FROMMP(mp2);
    auto fits = [&](int i) { return !(type & BKA_MAJOR) || (st->pages[i].style & BKA_MAJOR); };
    int count = (int)st->pages.size(), from, step;
    if (order == BKA_FIRST) {
      from = 0, step = 1;
    } else if (order == BKA_LAST) {
      from = count - 1, step = -1;
    } else if (order == BKA_NEXT || order == BKA_PREV) {
      int i = st->IndexOf(LONGFROMMP(mp1));
      if (i < 0) return badPage();
      step = order == BKA_NEXT ? 1 : -1;
      from = i + step;
    } else {
      return badPage();
    }
    for (int i = from; i >= 0 && i < count; i += step)
      if (fits(i)) return MRFROMLONG(st->pages[i].id);
    return 0;
  }
  case BKM_QUERYTABTEXT: {
    // The page's tab text as set, "~" included, cut to the buffer; the answer is its length.
    int i = st->IndexOf(LONGFROMMP(mp1));
    PBOOKTEXT out = (PBOOKTEXT)PVOIDFROMMP(mp2);
    if (i < 0 || !out || !out->pString || out->textLen == 0) return badPage();
    const std::string &text = st->pages[i].tabText;
    size_t n = text.size() < out->textLen - 1 ? text.size() : out->textLen - 1;
    memcpy(out->pString, text.data(), n);
    out->pString[n] = '\0';
    return MRFROMLONG((LONG)n);
  }
  case BKM_SETSTATUSLINETEXT: {
    int i = st->IndexOf(LONGFROMMP(mp1));
    if (i < 0) return badPage();
    const char *text = (const char *)PVOIDFROMMP(mp2);
    st->pages[i].statusText = text ? text : "";
    nb->ShowCurrent();
    return MRFROMLONG(TRUE);
  }
  case BKM_SETPAGEWINDOWHWND: {
    int i = st->IndexOf(LONGFROMMP(mp1));
    if (i < 0) return badPage();
    HWND hwndPage = HWNDFROMMP(mp2);
    if (hwndPage == NULLHANDLE) {
      // A page without a window shows the empty page area.
      st->pages[i].hwndPage = NULLHANDLE;
      nb->ShowCurrent();
      return MRFROMLONG(TRUE);
    }
    Window *pw = FromHandle(hwndPage);
    if (!pw || !pw->widget || hwndPage == hwnd) return badPage();
    // The page window becomes a child of the notebook, so it lives and dies with it.
    if (pw->parent != hwnd) {
      if (Window *old = FromHandle(pw->parent)) {
        auto &v = old->children;
        v.erase(std::remove(v.begin(), v.end(), hwndPage), v.end());
      }
      pw->parent = hwnd;
      w = FromHandle(hwnd);
      if (!w) return 0;
      w->children.push_back(hwndPage);
    }
    QWidget *pageWidget = pw->widget;
    pageWidget->hide();
    pageWidget->setParent(nb);
    st->pages[i].hwndPage = hwndPage;
    NameUnlabelledControls(hwndPage, st->pages[i].tabText);
    nb->SizePage(st->pages[i]);
    nb->ChainFocus();
    nb->ShowCurrent();
    return MRFROMLONG(TRUE);
  }
  case BKM_SETDIMENSIONS: {
    if (SHORT1FROMMP(mp2) != BKA_MAJORTAB) return badPage();
    SHORT cx = (SHORT)SHORT1FROMMP(mp1), cy = (SHORT)SHORT2FROMMP(mp1);
    if (cx <= 0 || cy <= 0) return badPage();
    st->tabSizeSet = true;
    st->tabCx = cx;
    st->tabCy = cy;
    nb->tabs->fixedSize = QSize(cx, cy);
    // QTabBar recomputes its layout when a tab changes; the fixed size is picked up then.
    for (int t = 0; t < nb->tabs->count(); ++t) nb->tabs->setTabText(t, nb->tabs->tabText(t));
    nb->tabs->updateGeometry();
    nb->Relayout();
    nb->update();
    return MRFROMLONG(TRUE);
  }
  case BKM_SETNOTEBOOKCOLORS: {
    LONG index = (LONG)LONGFROMMP(mp1);
    QColor c = ColorFromIndex(index);
    if (!c.isValid()) return badPage();
    switch (LONGFROMMP(mp2)) {
    case BKA_BACKGROUNDPAGECOLORINDEX:
      st->pageColorSet = true;
      st->pageColorIndex = index;
      nb->pageColor = c;
      nb->update();
      return MRFROMLONG(TRUE);
    case BKA_BACKGROUNDMAJORCOLORINDEX: {
      st->majorColorSet = true;
      st->majorColorIndex = index;
      QPalette pal = nb->tabs->palette();
      pal.setColor(QPalette::Window, c);
      pal.setColor(QPalette::Button, c);
      nb->tabs->setPalette(pal);
      return MRFROMLONG(TRUE);
    }
    default:
      return badPage();
    }
  }
  default:
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

} // namespace pm
