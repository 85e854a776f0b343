#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeView>
#include <map>
#include <mutex>

#include "pm/pmcnr.h"
#include "pmtest_container.h"
#include "testseam.h"

namespace pmtest {
namespace {

std::string Str(const char *p) { return p ? p : ""; }

pm::CnrWidget *WidgetOf(HWND cnr) {
  pm::ContainerState *st = pm::ContainerOf(cnr);
  return st ? st->widget.data() : nullptr;
}

int ViewColumn(pm::CnrWidget *cw, QAbstractItemView *view) {
  if (view == cw->iconView) return pm::kIconColumn;
  if (view == cw->nameView) return pm::kNameColumn;
  return -1;
}

// The size the item delegate asks for to show `index` whole, with wrapping at `width` (or
// none when width is 0).
QSize NeededSize(QAbstractItemView *view, const QModelIndex &index, int width, bool iconAbove) {
  QStyleOptionViewItem opt;
  opt.initFrom(view->viewport());
  opt.font = view->font();
  opt.decorationSize = view->iconSize();
  opt.decorationPosition = iconAbove ? QStyleOptionViewItem::Top : QStyleOptionViewItem::Left;
  opt.displayAlignment = iconAbove ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter;
  opt.textElideMode = Qt::ElideNone;
  if (width > 0) {
    opt.features |= QStyleOptionViewItem::WrapText;
    opt.rect = QRect(0, 0, width, 10000);
  }
  return view->itemDelegateForIndex(index)->sizeHint(opt, index);
}

std::vector<PopupCall> popups;
void RecordPopup(HWND menu, HWND owner, LONG x, LONG y, LONG item, ULONG fs) {
  popups.push_back({menu, owner, x, y, item, fs});
}

struct Spy {
  PFNWP original;
  ULONG swallowMsg;
  USHORT first, last;
  std::vector<SpiedMessage> seen;
};
std::map<HWND, Spy> spies;

MRESULT EXPENTRY SpyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto it = spies.find(hwnd);
  if (it == spies.end()) return 0;
  it->second.seen.push_back({msg, mp1, mp2});
  USHORT low = SHORT1FROMMP(mp1);
  if (it->second.swallowMsg && msg == it->second.swallowMsg && low >= it->second.first &&
      low <= it->second.last)
    return 0;
  return it->second.original(hwnd, msg, mp1, mp2);
}

void Collect(HWND menu, int depth, std::vector<MenuItemInfo> *out) {
  pm::MenuState *ms = pm::MenuOf(menu);
  if (!ms || depth > 8) return;
  for (const pm::MenuItemData &item : ms->items) {
    out->push_back({item.id, item.text, item.style, item.attr, item.submenu, menu, depth});
    if (item.submenu) Collect(item.submenu, depth + 1, out);
  }
}

} // namespace

// ---- container ----

std::vector<ContainerRecord> ContainerRecords(HWND cnr) {
  std::vector<ContainerRecord> out;
  pm::ContainerState *st = pm::ContainerOf(cnr);
  if (!st) return out;
  for (const RECORDCORE *rec : st->records) {
    ContainerRecord r{rec, Str(rec->pszIcon), Str(rec->pszName), rec->hptrIcon, {}};
    for (const FIELDINFO *fi : st->fields) r.fields.push_back(Str(st->FieldText(rec, fi)));
    out.push_back(r);
  }
  return out;
}

ULONG ContainerWindowAttributes(HWND cnr) {
  pm::ContainerState *st = pm::ContainerOf(cnr);
  return st ? st->windowAttr : 0;
}

std::string ContainerTitleText(HWND cnr) {
  pm::ContainerState *st = pm::ContainerOf(cnr);
  return st ? st->title : "";
}

ContainerView ContainerShownView(HWND cnr) {
  pm::CnrWidget *cw = WidgetOf(cnr);
  if (cw && cw->CurrentView() == cw->detailView) return ContainerView::Detail;
  if (cw && cw->CurrentView() == cw->nameView) return ContainerView::Name;
  return ContainerView::Icon;
}

std::vector<ContainerView> ContainerViewsMade(HWND cnr) {
  std::vector<ContainerView> made;
  pm::CnrWidget *cw = WidgetOf(cnr);
  if (cw && cw->iconView) made.push_back(ContainerView::Icon);
  if (cw && cw->nameView) made.push_back(ContainerView::Name);
  if (cw && cw->detailView) made.push_back(ContainerView::Detail);
  return made;
}

bool ContainerTitleShown(HWND cnr) {
  pm::CnrWidget *cw = WidgetOf(cnr);
  return cw && cw->title->isVisibleTo(cw) && !cw->title->text().isEmpty();
}

bool ContainerSeparatorShown(HWND cnr) {
  pm::CnrWidget *cw = WidgetOf(cnr);
  return cw && cw->separator->isVisibleTo(cw);
}

std::string ContainerShownTitle(HWND cnr) {
  pm::CnrWidget *cw = WidgetOf(cnr);
  return ContainerTitleShown(cnr) ? pm::FromQt(cw->title->text()) : "";
}

std::vector<std::string> ContainerHeadings(HWND cnr) {
  std::vector<std::string> out;
  pm::CnrWidget *cw = WidgetOf(cnr);
  if (!cw || cw->CurrentView() != cw->detailView || cw->detailView->isHeaderHidden()) return out;
  QHeaderView *h = cw->detailView->header();
  for (int v = 0; v < h->count(); ++v) {
    int logical = h->logicalIndex(v);
    if (h->isSectionHidden(logical)) continue;
    out.push_back(pm::FromQt(cw->model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString()));
  }
  return out;
}

std::vector<std::string> ContainerShownTexts(HWND cnr) {
  std::vector<std::string> out;
  pm::CnrWidget *cw = WidgetOf(cnr);
  if (!cw) return out;
  QAbstractItemView *view = cw->CurrentView();
  int col = ViewColumn(cw, view);
  struct Item {
    QRect rect;
    std::string text;
  };
  std::vector<Item> items;
  for (int row = 0; row < cw->model->rowCount(); ++row) {
    if (col >= 0) {
      QModelIndex idx = cw->ViewIndex(view, row, col);
      items.push_back({view->visualRect(idx), pm::FromQt(idx.data().toString())});
    } else {
      std::string line;
      QHeaderView *h = cw->detailView->header();
      for (int v = 0; v < h->count(); ++v) {
        int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical)) continue;
        if (!line.empty()) line += " | ";
        line += pm::FromQt(cw->model->index(row, logical).data().toString());
      }
      items.push_back({view->visualRect(cw->model->index(row, pm::kFirstFieldColumn)), line});
    }
  }
  std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
    if (a.rect.top() != b.rect.top()) return a.rect.top() < b.rect.top();
    return a.rect.left() < b.rect.left();
  });
  for (const Item &i : items) out.push_back(i.text);
  return out;
}

int ContainerIconSize(HWND cnr) {
  pm::CnrWidget *cw = WidgetOf(cnr);
  if (!cw || cw->CurrentView() == cw->detailView) return 0;
  return cw->CurrentView()->iconSize().width();
}

QImage ContainerPaintedIcon(HWND cnr, int row) {
  pm::CnrWidget *cw = WidgetOf(cnr);
  if (!cw) return QImage();
  int col = ViewColumn(cw, cw->CurrentView());
  if (col < 0 || row < 0 || row >= cw->model->rowCount()) return QImage();
  return cw->model->index(row, col).data(Qt::DecorationRole).value<QPixmap>().toImage();
}

QImage PointerImage(HPOINTER hptr, int size) { return pm::PixmapFromPointer(hptr, size).toImage(); }

std::vector<std::string> ContainerCutTexts(HWND cnr) {
  std::vector<std::string> cut;
  pm::CnrWidget *cw = WidgetOf(cnr);
  if (!cw) return cut;
  QAbstractItemView *view = cw->CurrentView();
  int col = ViewColumn(cw, view);
  QFontMetrics fm(view->font());
  for (int row = 0; row < cw->model->rowCount(); ++row) {
    if (col >= 0) {
      QModelIndex idx = cw->ViewIndex(view, row, col);
      QRect rect = view->visualRect(idx);
      bool above = view == cw->iconView;
      QSize need = NeededSize(view, idx, above ? rect.width() : 0, above);
      bool fits = need.width() <= rect.width() && need.height() <= rect.height();
      if (above) {
        // An item bigger than its grid cell runs into its neighbours.
        QSize grid = cw->iconView->gridSize();
        if (grid.isValid() && (rect.width() > grid.width() || rect.height() > grid.height()))
          fits = false;
        // A word that does not fit the width would be broken inside.
        for (const QString &w : idx.data().toString().split(' ', Qt::SkipEmptyParts))
          if (fm.horizontalAdvance(w) + 6 > rect.width()) fits = false;
      }
      if (!fits) cut.push_back(pm::FromQt(idx.data().toString()));
    } else {
      QHeaderView *h = cw->detailView->header();
      for (int c = pm::kFirstFieldColumn; c < cw->model->columnCount(); ++c) {
        if (h->isSectionHidden(c)) continue;
        QModelIndex idx = cw->model->index(row, c);
        QSize need = NeededSize(view, idx, 0, false);
        if (need.width() > h->sectionSize(c)) cut.push_back(pm::FromQt(idx.data().toString()));
        if (row == 0 && !cw->detailView->isHeaderHidden() &&
            h->sectionSizeHint(c) > h->sectionSize(c))
          cut.push_back(pm::FromQt(cw->model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
      }
    }
  }
  return cut;
}

QWidget *ContainerViewWidget(HWND cnr) {
  pm::CnrWidget *cw = WidgetOf(cnr);
  return cw ? cw->CurrentView() : nullptr;
}

bool ContainerRightClick(HWND cnr, int row) {
  pm::CnrWidget *cw = WidgetOf(cnr);
  if (!cw) return false;
  QAbstractItemView *view = cw->CurrentView();
  QPoint at;
  if (row >= 0) {
    int col = ViewColumn(cw, view);
    QModelIndex idx = cw->ViewIndex(view, row, col >= 0 ? col : pm::kFirstFieldColumn);
    if (!idx.isValid()) return false;
    at = view->visualRect(idx).center();
  } else {
    at = QPoint(view->viewport()->width() - 2, view->viewport()->height() - 2);
  }
  QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
  return true;
}

bool ContainerDoubleClick(HWND cnr, int row) {
  pm::CnrWidget *cw = WidgetOf(cnr);
  if (!cw) return false;
  QAbstractItemView *view = cw->CurrentView();
  int col = ViewColumn(cw, view);
  QModelIndex idx = cw->ViewIndex(view, row, col >= 0 ? col : pm::kFirstFieldColumn);
  if (!idx.isValid()) return false;
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(idx).center());
  return true;
}

void ContainerKey(HWND cnr, Qt::Key key, Qt::KeyboardModifiers mods) {
  if (QWidget *v = ContainerViewWidget(cnr)) QTest::keyClick(v, key, mods);
}

// ---- menus ----

std::vector<MenuItemInfo> MenuItems(HWND menu) {
  std::vector<MenuItemInfo> out;
  Collect(menu, 0, &out);
  return out;
}

bool MenuHasDefault(HWND menu) {
  pm::MenuState *ms = pm::MenuOf(menu);
  return ms && ms->hasDefault;
}

USHORT MenuDefaultItem(HWND menu) {
  pm::MenuState *ms = pm::MenuOf(menu);
  return ms && ms->hasDefault ? ms->defaultId : (USHORT)MIT_NONE;
}

ULONG MenuStyle(HWND menu) { return WinQueryWindowULong(menu, QWL_STYLE); }
std::string MenuFont(HWND menu) { return pm::EffectiveFont(menu); }

void CapturePopups(bool capture) { pm::SetPopupHook(capture ? RecordPopup : nullptr); }

std::vector<PopupCall> TakePopups() {
  std::vector<PopupCall> out;
  out.swap(popups);
  return out;
}

bool MenuPick(HWND menu, USHORT id) { return pm::PickMenuItem(menu, id); }
void MenuDismiss(HWND menu) { pm::DismissMenu(menu); }
HWND LastPopupMenu() { return pm::LastPopupMenu(); }

QMenu *MenuWidget(HWND menu) {
  pm::MenuState *ms = pm::MenuOf(menu);
  return ms ? ms->qmenu.data() : nullptr;
}

QAction *MenuAction(HWND menu, USHORT id) {
  pm::MenuState *ms = pm::MenuOf(menu);
  if (!ms) return nullptr;
  for (pm::MenuItemData &item : ms->items)
    if (item.id == id) return item.action;
  return nullptr;
}

int LiveMenuCount() { return pm::LiveMenuCount(); }

void SpyOn(HWND hwnd, ULONG swallowMsg, USHORT swallowFirst, USHORT swallowLast) {
  pm::Window *w = pm::FromHandle(hwnd);
  if (!w || spies.count(hwnd)) return;
  spies[hwnd] = {w->proc, swallowMsg, swallowFirst, swallowLast, {}};
  w->proc = SpyProc;
}

void SpyOff(HWND hwnd) {
  auto it = spies.find(hwnd);
  if (it == spies.end()) return;
  if (pm::Window *w = pm::FromHandle(hwnd)) w->proc = it->second.original;
  spies.erase(it);
}

std::vector<SpiedMessage> TakeSpied(HWND hwnd) {
  std::vector<SpiedMessage> out;
  auto it = spies.find(hwnd);
  if (it != spies.end()) out.swap(it->second.seen);
  return out;
}

std::string ScreenshotWithMenus(HWND hwnd, const std::string &name) {
  pm::Window *w = pm::FromHandle(hwnd);
  if (!w || !w->widget) return "";
  QWidget *window = w->widget;
  QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
  std::vector<QMenu *> menus;
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *m = qobject_cast<QMenu *>(top); m && m->isVisible()) menus.push_back(m);
  // Submenus open after their parents, so painting in that order stacks them as on screen.
  auto depth = [](QWidget *m) {
    int d = 0;
    for (QWidget *p = m->parentWidget(); p; p = p->parentWidget()) d += qobject_cast<QMenu *>(p) != nullptr;
    return d;
  };
  std::stable_sort(menus.begin(), menus.end(),
                   [&](QMenu *a, QMenu *b) { return depth(a) < depth(b); });
  for (QMenu *m : menus) area |= m->geometry();
  QPixmap canvas(area.size());
  canvas.fill(QColor(96, 110, 130));
  QPainter p(&canvas);
  p.drawPixmap(window->mapToGlobal(QPoint(0, 0)) - area.topLeft(), window->grab());
  for (QMenu *m : menus) p.drawPixmap(m->geometry().topLeft() - area.topLeft(), m->grab());
  p.end();
  const char *dir = getenv("TARSEL_SCREENSHOTS");
  QString d = dir ? QString::fromLocal8Bit(dir) : QStringLiteral("screenshots");
  QDir().mkpath(d);
  QString path = d + "/" + QString::fromStdString(name) + ".png";
  return canvas.save(path) ? path.toStdString() : "";
}

} // namespace pmtest
