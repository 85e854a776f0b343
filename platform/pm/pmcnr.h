// State of the container and menu windows, shared between their class procedures and the test
// interface.
#pragma once
#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QFrame>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <map>
#include <string>
#include <vector>

#include "pmint.h"

class QLabel;
class QListView;
class QStackedWidget;

namespace pm {

// ---- container -------------------------------------------------------------------------

class CnrWidget;
class RecordModel;

struct ContainerState : ControlState {
  ~ContainerState() override;
  HWND hwnd = NULLHANDLE;
  // Every record this container handed out, with the bytes behind it, so a pointer that
  // comes back in a message can be checked before it is used.
  std::map<RECORDCORE *, size_t> allocated;
  std::vector<RECORDCORE *> records;       // inserted, in view order
  std::vector<FIELDINFO *> allocatedFields; // handed out by CM_ALLOCDETAILFIELDINFO
  std::vector<FIELDINFO *> fields;          // inserted, left to right
  std::string title;
  ULONG windowAttr = CV_ICON;
  QPointer<CnrWidget> widget;

  bool Owns(const RECORDCORE *rec) const;
  bool IsInserted(const RECORDCORE *rec) const;
  bool OwnsField(const FIELDINFO *fi) const;
  // The string a field shows for a record: the PSZ at offStruct, read only when it lies
  // inside the record. Null when there is none.
  const char *FieldText(const RECORDCORE *rec, const FIELDINFO *fi) const;
};

// Model columns: the icon view's text, the name view's text, then the detail fields.
enum { kIconColumn = 0, kNameColumn = 1, kFirstFieldColumn = 2 };


class RecordModel : public QAbstractTableModel {
public:
  explicit RecordModel(ContainerState *st, QObject *parent) : QAbstractTableModel(parent), st(st) {}
  ContainerState *st;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  QPixmap Icon(HPOINTER hptr, int size) const;
  QString AccessibleName(const RECORDCORE *rec, const QString &text) const;
  void Detach();
  using QAbstractTableModel::beginInsertRows;
  using QAbstractTableModel::endInsertRows;
  using QAbstractTableModel::beginRemoveRows;
  using QAbstractTableModel::endRemoveRows;
  using QAbstractTableModel::beginResetModel;
  using QAbstractTableModel::endResetModel;
  using QAbstractTableModel::beginInsertColumns;
  using QAbstractTableModel::endInsertColumns;
};

// One column of the records, for the icon and the name view. A list view over a model of
// several columns reports the wrong record to an assistive tool (the first row's cells for
// any row), so the lists see only the column they show.
class OneColumnModel : public QSortFilterProxyModel {
public:
  OneColumnModel(int column, QAbstractItemModel *source, QObject *parent)
      : QSortFilterProxyModel(parent), column(column) {
    setDynamicSortFilter(false);
    setSourceModel(source);
  }
  int column;
protected:
  bool filterAcceptsColumn(int c, const QModelIndex &) const override { return c == column; }
};

// The detail view; Relayout measures its columns.
class DetailTreeView : public QTreeView {
public:
  using QTreeView::QTreeView;
  using QTreeView::sizeHintForColumn;
};

class CnrWidget : public QFrame {
public:
  CnrWidget(ContainerState *st, Window *w, QWidget *parent);
  ContainerState *st;
  RecordModel *model;
  QLabel *title;
  QFrame *separator;
  QStackedWidget *stack;
  // Each made when it is first shown; null until then.
  QListView *iconView = nullptr;
  QListView *nameView = nullptr;
  DetailTreeView *detailView = nullptr;

  // The Qt view the current window attributes show (made now if it was not yet).
  QAbstractItemView *CurrentView();
  // The index of record `row`, in column `column` of the record model, as view `view` has it.
  QModelIndex ViewIndex(QAbstractItemView *view, int row, int column) const;
  // The record `view` has under its focus, -1 for none.
  int FocusedRow(QAbstractItemView *view) const;
  void ApplyAttributes();
  void FieldsChanged();
  void Relayout();
  // A refill inserts records one by one; they are measured once, when the loop is next idle.
  void QueueRelayout();
  bool relayoutQueued = false;
  // True while the owner hears of a popup request made with the keyboard.
  bool keyboardContext = false;

protected:
  bool eventFilter(QObject *obj, QEvent *e) override;
  void showEvent(QShowEvent *e) override;

private:
  QAbstractItemView *View(ULONG attr);
  void AddView(QAbstractItemView *v, QAbstractItemModel *viewModel);
  void HideColumns();
  QAbstractItemView::SelectionMode selectionMode;
};

ContainerState *ContainerOf(HWND hwnd);

// ---- menus -----------------------------------------------------------------------------

struct MenuItemData {
  USHORT id = 0;
  USHORT style = 0;
  USHORT attr = 0;
  std::string text;
  HWND submenu = NULLHANDLE;
  QPointer<QAction> action; // while the menu is shown
};

struct MenuState : ControlState {
  std::vector<MenuItemData> items;
  bool hasDefault = false;
  USHORT defaultId = 0;
  QPointer<QMenu> qmenu; // while shown
  // A status icon's menu: a pick leaves it as it is, for the next showing.
  bool kept = false;
};

MenuState *MenuOf(HWND hwnd);
// The menu window of a picked item: posts its command to the owner of the whole menu, as a
// user's pick does, and dismisses and destroys the menu. For a conditional cascade item the
// submenu's default item is picked. False when nothing can be picked there.
bool PickMenuItem(HWND hwndMenu, USHORT id);
// Dismisses and destroys a menu that is shown or handed to the popup hook.
void DismissMenu(HWND hwndMenu);
// The menu last given to WinPopupMenu (also when the hook took it).
HWND LastPopupMenu();
// Menu windows that exist now.
int LiveMenuCount();
// Menu `hwndMenu` as a Qt menu without a parent, for a status icon, which shows it itself;
// its picks post WM_COMMAND to the menu's owner. Submenus are ordinary Qt submenus, whatever
// their style. Null for a window that is no menu.
QMenu *BuildKeptMenu(HWND hwndMenu);

} // namespace pm
