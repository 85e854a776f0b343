// WC_CONTAINER: records in icon, name and detail views over one model. The records are the
// caller's memory laid out as RECORDCORE plus its own bytes; the views read their texts
// through the record's pointers whenever they paint, so nothing is copied.
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <stdlib.h>
#include <string.h>

#include "drawicon.h"
#include "pmcnr.h"
#include "testseam.h"

namespace pm {

// ---- state ---------------------------------------------------------------------------------

ContainerState::~ContainerState() {
  for (auto &a : allocated) free(a.first);
  for (FIELDINFO *f : allocatedFields) free(f);
}

bool ContainerState::Owns(const RECORDCORE *rec) const {
  return rec && allocated.count(const_cast<RECORDCORE *>(rec)) != 0;
}

bool ContainerState::IsInserted(const RECORDCORE *rec) const {
  return std::find(records.begin(), records.end(), rec) != records.end();
}

bool ContainerState::OwnsField(const FIELDINFO *fi) const {
  return fi && std::find(allocatedFields.begin(), allocatedFields.end(), fi) != allocatedFields.end();
}

const char *ContainerState::FieldText(const RECORDCORE *rec, const FIELDINFO *fi) const {
  auto it = allocated.find(const_cast<RECORDCORE *>(rec));
  if (it == allocated.end() || !fi || !(fi->flData & CFA_STRING)) return nullptr;
  if ((size_t)fi->offStruct + sizeof(PSZ) > it->second) return nullptr;
  PSZ text;
  memcpy(&text, (const char *)rec + fi->offStruct, sizeof(text));
  return text;
}

ContainerState *ContainerOf(HWND hwnd) {
  Window *w = FromHandle(hwnd);
  if (!w || w->cls != WC_CLASSID(WC_CONTAINER)) return nullptr;
  return dynamic_cast<ContainerState *>(w->state.get());
}

// ---- model ---------------------------------------------------------------------------------

namespace {

Qt::Alignment FieldAlignment(ULONG fl) {
  Qt::Alignment h = Qt::AlignLeft;
  if (fl & CFA_RIGHT) h = Qt::AlignRight;
  else if (fl & CFA_CENTER) h = Qt::AlignHCenter;
  Qt::Alignment v = Qt::AlignVCenter;
  if (fl & CFA_TOP) v = Qt::AlignTop;
  else if (fl & CFA_BOTTOM) v = Qt::AlignBottom;
  return h | v;
}

const FIELDINFO *FieldOfColumn(const ContainerState *st, int column) {
  int f = column - kFirstFieldColumn;
  if (!st || f < 0 || f >= (int)st->fields.size()) return nullptr;
  return st->fields[f];
}

} // namespace

int RecordModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() || !st ? 0 : (int)st->records.size();
}

int RecordModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() || !st ? 0 : kFirstFieldColumn + (int)st->fields.size();
}

QPixmap RecordModel::Icon(HPOINTER hptr, int size) const {
  // The pointer layer keeps the rendered sizes; a destroyed pointer shows no icon.
  if (!hptr || !IsValidPointer(hptr)) return QPixmap();
  return PixmapFromPointer(hptr, size);
}

QVariant RecordModel::data(const QModelIndex &index, int role) const {
  if (!st || !index.isValid() || index.row() >= (int)st->records.size()) return QVariant();
  const RECORDCORE *rec = st->records[index.row()];
  int col = index.column();
  if (col == kIconColumn || col == kNameColumn) {
    switch (role) {
    case Qt::DisplayRole:
      return ToQt(col == kIconColumn ? rec->pszIcon : rec->pszName);
    case Qt::DecorationRole: {
      QPixmap pm = Icon(rec->hptrIcon, col == kIconColumn ? kIconViewIcon : kNameViewIcon);
      return pm.isNull() ? QVariant() : QVariant(pm);
    }
    case Qt::TextAlignmentRole:
      return col == kIconColumn ? QVariant(Qt::AlignHCenter | Qt::AlignTop)
                                : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::AccessibleTextRole:
      return AccessibleName(rec, ToQt(col == kIconColumn ? rec->pszIcon : rec->pszName));
    default:
      return QVariant();
    }
  }
  const FIELDINFO *fi = FieldOfColumn(st, col);
  // An invisible field shows nothing, to the eye or to a screen reader walking the table.
  if (!fi || (fi->flData & CFA_INVISIBLE)) return QVariant();
  switch (role) {
  case Qt::DisplayRole:
    return ToQt(st->FieldText(rec, fi));
  case Qt::TextAlignmentRole:
    return QVariant(FieldAlignment(fi->flData));
  default:
    return QVariant();
  }
}

// What a screen reader says for a record in the icon and name views: its text, and after it
// what its detail fields hold that the text does not say already. The icon says something
// the text does not (a day's condition); the fields say it in words.
QString RecordModel::AccessibleName(const RECORDCORE *rec, const QString &text) const {
  QString name = text;
  for (const FIELDINFO *fi : st->fields) {
    if (fi->flData & CFA_INVISIBLE) continue;
    QString field = ToQt(st->FieldText(rec, fi)).trimmed();
    if (field.isEmpty() || name.contains(field)) continue;
    name += QStringLiteral(", ") + field;
  }
  return name;
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return QVariant();
  const FIELDINFO *fi = FieldOfColumn(st, section);
  if (!fi || (fi->flData & CFA_INVISIBLE)) return QVariant();
  switch (role) {
  case Qt::DisplayRole:
    // Titles are read through their pointer as well; only text titles are used here.
    return (fi->flTitle & CFA_BITMAPORICON) ? QString() : ToQt((const char *)fi->pTitleData);
  case Qt::TextAlignmentRole:
    return QVariant(FieldAlignment(fi->flTitle));
  default:
    return QVariant();
  }
}

Qt::ItemFlags RecordModel::flags(const QModelIndex &index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void RecordModel::Detach() {
  beginResetModel();
  st = nullptr;
  endResetModel();
}

// ---- widget ------------------------------------------------------------------------------

namespace {

// Detail cells with CFA_SEPARATOR get a line on their right edge, as the columns of the
// system's detail view are ruled.
class DetailDelegate : public QStyledItemDelegate {
public:
  DetailDelegate(CnrWidget *cw) : QStyledItemDelegate(cw), cw(cw) {}
  CnrWidget *cw;
  void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
    QStyledItemDelegate::paint(p, opt, index);
    const FIELDINFO *fi = FieldOfColumn(cw->model->st, index.column());
    if (fi && (fi->flData & CFA_SEPARATOR)) {
      p->save();
      p->setPen(opt.palette.color(QPalette::Mid));
      p->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
      p->restore();
    }
  }
};

// Column headings are measured in the font they are drawn in. Qt measures them in bold, for
// a sorted column that this container never has, and would load a whole second font for it.
class DetailHeader : public QHeaderView {
public:
  DetailHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
  QSize sectionSizeFromContents(int logical) const override {
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.section = logical;
    opt.fontMetrics = fontMetrics();
    opt.text = model() ? model()->headerData(logical, orientation(), Qt::DisplayRole).toString()
                       : QString();
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this);
  }
};

const int kCellMargin = 12; // room the item delegate keeps around a text, both sides together

} // namespace

CnrWidget::CnrWidget(ContainerState *state, Window *w, QWidget *parent)
    : QFrame(parent), st(state) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  model = new RecordModel(st, this);

  // The records, the title and the view backgrounds in one pair of colours.
  ControlColours colours = ColoursOf(w, QPalette::Base);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, colours.back);
  pal.setColor(QPalette::Window, colours.back);
  pal.setColor(QPalette::Text, colours.text);
  pal.setColor(QPalette::WindowText, colours.text);
  setPalette(pal);
  setAutoFillBackground(true);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
  layout->setSpacing(0);
  title = new QLabel(this);
  title->setTextFormat(Qt::PlainText);
  title->setWordWrap(true);
  title->setContentsMargins(4, 2, 4, 2);
  separator = new QFrame(this);
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Plain);
  QPalette sepPal = separator->palette();
  sepPal.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Mid));
  separator->setPalette(sepPal);
  stack = new QStackedWidget(this);
  layout->addWidget(title);
  layout->addWidget(separator);
  layout->addWidget(stack, 1);

  selectionMode = QAbstractItemView::SingleSelection;
  ULONG style = w->style;
  if (style & CCS_EXTENDSEL) selectionMode = QAbstractItemView::ExtendedSelection;
  if (style & CCS_MULTIPLESEL) selectionMode = QAbstractItemView::MultiSelection;
  if (style & CCS_SINGLESEL) selectionMode = QAbstractItemView::SingleSelection;
  title->hide();
  separator->hide();

  auto later = [this] { QueueRelayout(); };
  connect(model, &QAbstractItemModel::rowsInserted, this, later);
  connect(model, &QAbstractItemModel::rowsRemoved, this, later);
  connect(model, &QAbstractItemModel::modelReset, this, later);
  connect(model, &QAbstractItemModel::dataChanged, this, later);
  setFocusPolicy(Qt::StrongFocus);
  // No view yet: each is made when it is first shown (see View).
}

// The three views are made one at a time, the first time the window attributes pick them or
// the container is shown: a view that is never picked costs nothing, and in particular its
// icons are never rendered.
QAbstractItemView *CnrWidget::View(ULONG attr) {
  if (attr & CV_DETAIL) {
    if (!detailView) {
      detailView = new DetailTreeView(stack);
      detailView->setRootIsDecorated(false);
      detailView->setItemsExpandable(false);
      detailView->setUniformRowHeights(true);
      detailView->setAllColumnsShowFocus(true);
      detailView->setItemDelegate(new DetailDelegate(this));
      detailView->setHeader(new DetailHeader(detailView));
      detailView->header()->setSectionsMovable(false);
      detailView->header()->setStretchLastSection(false);
      detailView->header()->setSectionResizeMode(QHeaderView::Fixed);
      AddView(detailView, model);
      HideColumns();
    }
    return detailView;
  }
  if (attr & (CV_NAME | CV_TEXT)) {
    if (!nameView) {
      nameView = new QListView(stack);
      nameView->setViewMode(QListView::ListMode);
      nameView->setFlow(QListView::TopToBottom);
      nameView->setWrapping(false);
      nameView->setIconSize(QSize(kNameViewIcon, kNameViewIcon));
      nameView->setSpacing(1);
      AddView(nameView, new OneColumnModel(kNameColumn, model, nameView));
    }
    return nameView;
  }
  if (!iconView) {
    iconView = new QListView(stack);
    iconView->setViewMode(QListView::IconMode);
    iconView->setFlow(QListView::LeftToRight);
    iconView->setWrapping(true);
    iconView->setResizeMode(QListView::Adjust);
    iconView->setMovement(QListView::Static);
    iconView->setWordWrap(true);
    iconView->setIconSize(QSize(kIconViewIcon, kIconViewIcon));
    iconView->setSpacing(2);
    AddView(iconView, new OneColumnModel(kIconColumn, model, iconView));
  }
  return iconView;
}

// What the three views share: the records (the lists through a one-column view of them),
// the container's colours, and the events the container answers for them. The record under
// the focus goes with the user from one view to the next (see ApplyAttributes).
void CnrWidget::AddView(QAbstractItemView *v, QAbstractItemModel *viewModel) {
  v->setModel(viewModel);
  QPalette pal = palette();
  v->setFrameShape(QFrame::NoFrame);
  v->setSelectionMode(selectionMode);
  // The records' texts are the caller's; nothing here edits them.
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->setTextElideMode(Qt::ElideNone);
  v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  v->setContextMenuPolicy(Qt::PreventContextMenu);
  v->viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
  v->setPalette(pal);
  v->viewport()->setPalette(pal);
  v->installEventFilter(this);
  v->viewport()->installEventFilter(this);
  v->setFocusPolicy(Qt::StrongFocus);
  stack->addWidget(v);
}

QModelIndex CnrWidget::ViewIndex(QAbstractItemView *view, int row, int column) const {
  QModelIndex source = model->index(row, column);
  if (auto *one = view ? qobject_cast<QSortFilterProxyModel *>(view->model()) : nullptr)
    return one->mapFromSource(model->index(row, static_cast<OneColumnModel *>(one)->column));
  return source;
}

int CnrWidget::FocusedRow(QAbstractItemView *view) const {
  QModelIndex cur = view ? view->currentIndex() : QModelIndex();
  return cur.isValid() ? cur.row() : -1;
}

QAbstractItemView *CnrWidget::CurrentView() {
  if (!stack->currentWidget()) ApplyAttributes();
  return qobject_cast<QAbstractItemView *>(stack->currentWidget());
}

void CnrWidget::showEvent(QShowEvent *e) {
  if (!stack->currentWidget()) ApplyAttributes();
  QFrame::showEvent(e);
}

void CnrWidget::ApplyAttributes() {
  ULONG attr = st ? st->windowAttr : 0;
  QWidget *before = stack->currentWidget();
  bool hadFocus = before && before->hasFocus();
  int row = FocusedRow(qobject_cast<QAbstractItemView *>(before));
  QAbstractItemView *view = View(attr);
  if (row >= 0 && view != before)
    view->selectionModel()->setCurrentIndex(ViewIndex(view, row, kFirstFieldColumn),
                                            QItemSelectionModel::NoUpdate);
  stack->setCurrentWidget(view);
  setFocusProxy(view);
  if (hadFocus) view->setFocus(Qt::OtherFocusReason);

  bool showTitle = (attr & CA_CONTAINERTITLE) != 0;
  title->setText(st ? ToQt(st->title.c_str(), (int)st->title.size()) : QString());
  Qt::Alignment align = Qt::AlignHCenter;
  if (attr & CA_TITLELEFT) align = Qt::AlignLeft;
  else if (attr & CA_TITLERIGHT) align = Qt::AlignRight;
  title->setAlignment(align | Qt::AlignVCenter);
  title->setVisible(showTitle);
  separator->setVisible(showTitle && (attr & CA_TITLESEPARATOR));
  // A screen reader names the list by the label the dialog gave the container, else by its
  // title, also in a view that does not show the title; every view carries the name, as any
  // of them may be the one on top.
  QString name = accessibleName();
  if (name.isEmpty()) name = title->text().simplified();
  for (int i = 0; i < stack->count(); ++i) stack->widget(i)->setAccessibleName(name);
  if (detailView) detailView->setHeaderHidden(!(attr & CA_DETAILSVIEWTITLES));
  Relayout();
}

// The detail view shows the fields only, and of those only the visible ones.
void CnrWidget::HideColumns() {
  if (!detailView) return;
  detailView->setColumnHidden(kIconColumn, true);
  detailView->setColumnHidden(kNameColumn, true);
  for (int c = kFirstFieldColumn; c < model->columnCount(); ++c) {
    const FIELDINFO *fi = FieldOfColumn(st, c);
    detailView->setColumnHidden(c, fi && (fi->flData & CFA_INVISIBLE));
  }
}

void CnrWidget::FieldsChanged() {
  HideColumns();
  Relayout();
}

// Sizes that depend on the texts: the detail columns fit their widest cell or title, and the
// icon view's grid fits its labels without cutting a word.
void CnrWidget::QueueRelayout() {
  if (relayoutQueued) return;
  relayoutQueued = true;
  QTimer::singleShot(0, this, [this] {
    relayoutQueued = false;
    Relayout();
  });
}

void CnrWidget::Relayout() {
  if (!st) return;
  if (detailView) {
    QHeaderView *header = detailView->header();
    int used = 0, last = -1;
    for (int c = kFirstFieldColumn; c < model->columnCount(); ++c) {
      if (detailView->isColumnHidden(c)) continue;
      int w = std::max(detailView->sizeHintForColumn(c), header->sectionSizeHint(c));
      header->resizeSection(c, w);
      used += w;
      last = c;
    }
    int room = detailView->viewport()->width();
    if (last >= 0 && used < room) header->resizeSection(last, header->sectionSize(last) + room - used);
  }

  if (iconView) {
    QFontMetrics fm(iconView->font());
    int widest = 0, widestWord = 0;
    for (RECORDCORE *rec : st->records) {
      QString text = ToQt(rec->pszIcon);
      widest = std::max(widest, fm.horizontalAdvance(text));
      for (const QString &word : text.split(' ', Qt::SkipEmptyParts))
        widestWord = std::max(widestWord, fm.horizontalAdvance(word));
    }
    int avail = std::max(1, iconView->viewport()->width() - 2 * iconView->spacing() - 1);
    int cellW = std::max({kIconViewIcon + 16, widestWord + kCellMargin,
                          std::min(widest + kCellMargin, avail / 3)});
    int lines = 1;
    for (RECORDCORE *rec : st->records) {
      QRect r = fm.boundingRect(QRect(0, 0, cellW - kCellMargin, 10000),
                                Qt::AlignHCenter | Qt::TextWordWrap, ToQt(rec->pszIcon));
      lines = std::max(lines, (r.height() + fm.lineSpacing() - 1) / fm.lineSpacing());
    }
    QSize grid(cellW, kIconViewIcon + 10 + lines * fm.lineSpacing());
    if (iconView->gridSize() != grid) iconView->setGridSize(grid);
    iconView->doItemsLayout();
  }
  if (nameView) nameView->doItemsLayout();
  // The view with the keyboard always has a record under its focus once there are records,
  // so that the focus shows and the arrow keys start from it.
  auto *view = qobject_cast<QAbstractItemView *>(stack->currentWidget());
  if (view && view->hasFocus() && !view->currentIndex().isValid() && !st->records.empty())
    view->selectionModel()->setCurrentIndex(ViewIndex(view, 0, kFirstFieldColumn),
                                            QItemSelectionModel::NoUpdate);
}

bool CnrWidget::eventFilter(QObject *obj, QEvent *e) {
  // Not CurrentView(): events reach a view while it is being made, before it is in the stack.
  auto *view = qobject_cast<QAbstractItemView *>(stack->currentWidget());
  if (!view || !st) return QFrame::eventFilter(obj, e);
  const RECORDCORE *rec = nullptr;
  USHORT code = 0;
  bool key = false;
  auto recordAt = [&](int row) -> const RECORDCORE * {
    return row >= 0 && row < (int)st->records.size() ? st->records[row] : nullptr;
  };
  switch (e->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick: {
    auto *me = static_cast<QMouseEvent *>(e);
    if (obj != view->viewport()) break;
    if (me->button() == Qt::LeftButton && e->type() == QEvent::MouseButtonDblClick) {
      // A double click on a record opens it; one on empty space does nothing.
      QModelIndex at = view->indexAt(me->position().toPoint());
      rec = at.isValid() ? recordAt(at.row()) : nullptr;
      if (rec) code = CN_ENTER;
      break;
    }
    if (me->button() != Qt::RightButton) break;
    // The right button asks for the context menu; it does not select.
    if (e->type() == QEvent::MouseButtonPress) {
      QModelIndex at = view->indexAt(me->position().toPoint());
      if (at.isValid()) rec = recordAt(at.row());
      code = CN_CONTEXTMENU;
    }
    e->accept();
    if (!code) return true;
    break;
  }
  case QEvent::KeyPress: {
    auto *ke = static_cast<QKeyEvent *>(e);
    bool menuKey = ke->key() == Qt::Key_Menu ||
                   (ke->key() == Qt::Key_F10 && (ke->modifiers() & Qt::ShiftModifier));
    bool enter = (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
                 !(ke->modifiers() & ~Qt::KeypadModifier);
    if (!menuKey && !enter) break;
    rec = recordAt(FocusedRow(view));
    // Enter opens the record under the focus; with none, the key goes on to the dialog.
    if (enter && !rec) break;
    code = enter ? CN_ENTER : CN_CONTEXTMENU;
    key = true;
    e->accept();
    break;
  }
  case QEvent::ContextMenu:
    return true;
  case QEvent::Resize:
    if ((iconView && obj == iconView->viewport()) || (detailView && obj == detailView->viewport()))
      QueueRelayout();
    break;
  default:
    break;
  }
  if (!code) return QFrame::eventFilter(obj, e);
  HWND hwnd = st->hwnd;
  Window *w = FromHandle(hwnd);
  if (!w) return true;
  if (code == CN_ENTER) {
    NOTIFYRECORDENTER notify = {hwnd, (ULONG)(key ? TRUE : FALSE), const_cast<PRECORDCORE>(rec)};
    NotifyOwner(w, CN_ENTER, MPFROMP(&notify));
    return true;
  }
  QPointer<CnrWidget> self(this);
  keyboardContext = key;
  NotifyOwner(w, CN_CONTEXTMENU, MPFROMP(rec));
  if (self) keyboardContext = false;
  return true;
}

// ---- class procedure -------------------------------------------------------------------------

QWidget *CreateContainer(Window *w, QWidget *parent, const void *, ULONG) {
  auto st = std::make_unique<ContainerState>();
  st->hwnd = w->hwnd;
  ContainerState *raw = st.get();
  w->state = std::move(st);
  auto *cw = new CnrWidget(raw, w, parent);
  raw->widget = cw;
  return cw;
}

namespace {

const size_t kMaxRecordBytes = 1u << 20; // own bytes behind one record

PRECORDCORE AllocRecords(ContainerState *st, ULONG extra, ULONG count) {
  ULONG code = PMERR_INSUFFICIENT_MEMORY;
  if (InjectedFailure("CM_ALLOCRECORD", (ULONG)st->records.size(), &code)) {
    SetLastError(code);
    return nullptr;
  }
  if (count == 0 || count > 0xFFFF || extra > kMaxRecordBytes) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return nullptr;
  }
  size_t size = sizeof(RECORDCORE) + extra;
  std::vector<RECORDCORE *> made;
  for (ULONG i = 0; i < count; ++i) {
    auto *rec = (RECORDCORE *)calloc(1, size);
    if (!rec) {
      for (RECORDCORE *r : made) free(r);
      SetLastError(PMERR_INSUFFICIENT_MEMORY);
      return nullptr;
    }
    rec->cb = sizeof(RECORDCORE);
    if (!made.empty()) made.back()->preccNextRecord = rec;
    made.push_back(rec);
  }
  for (RECORDCORE *r : made) st->allocated[r] = size;
  return made.front();
}

PFIELDINFO AllocFields(ContainerState *st, ULONG count) {
  if (count == 0 || count > 0xFFFF) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<FIELDINFO *> made;
  for (ULONG i = 0; i < count; ++i) {
    auto *fi = (FIELDINFO *)calloc(1, sizeof(FIELDINFO));
    if (!fi) {
      for (FIELDINFO *f : made) free(f);
      SetLastError(PMERR_INSUFFICIENT_MEMORY);
      return nullptr;
    }
    fi->cb = sizeof(FIELDINFO);
    if (!made.empty()) made.back()->pNextFieldInfo = fi;
    made.push_back(fi);
  }
  st->allocatedFields.insert(st->allocatedFields.end(), made.begin(), made.end());
  return made.front();
}

// The chain to insert: `count` items from `first` along the next pointers, each one ours and
// not yet inserted. Anything else fails the whole insertion.
template <typename T, typename Owns, typename Inserted, typename Next>
bool Chain(T *first, ULONG count, Owns owns, Inserted inserted, Next next, std::vector<T *> *out) {
  T *p = first;
  for (ULONG i = 0; i < count; ++i) {
    if (!p || !owns(p) || inserted(p) || std::find(out->begin(), out->end(), p) != out->end())
      return false;
    out->push_back(p);
    p = next(p);
  }
  return !out->empty();
}

MRESULT InsertFields(ContainerState *st, PFIELDINFO first, const FIELDINFOINSERT *ins) {
  if (!ins || ins->cb < sizeof(FIELDINFOINSERT)) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<FIELDINFO *> chain;
  auto inserted = [st](FIELDINFO *f) {
    return std::find(st->fields.begin(), st->fields.end(), f) != st->fields.end();
  };
  if (!Chain(first, ins->cFieldInfoInsert, [st](FIELDINFO *f) { return st->OwnsField(f); },
             inserted, [](FIELDINFO *f) { return f->pNextFieldInfo; }, &chain)) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  size_t at;
  if (ins->pFieldInfoOrder == (PFIELDINFO)CMA_FIRST)
    at = 0;
  else if (ins->pFieldInfoOrder == (PFIELDINFO)CMA_END || ins->pFieldInfoOrder == (PFIELDINFO)CMA_LAST)
    at = st->fields.size();
  else {
    auto it = std::find(st->fields.begin(), st->fields.end(), ins->pFieldInfoOrder);
    if (it == st->fields.end()) {
      SetLastError(PMERR_INVALID_PARAMETER);
      return 0;
    }
    at = (size_t)(it - st->fields.begin()) + 1;
  }
  RecordModel *model = st->widget ? st->widget->model : nullptr;
  int col = kFirstFieldColumn + (int)at;
  if (model) model->beginInsertColumns(QModelIndex(), col, col + (int)chain.size() - 1);
  st->fields.insert(st->fields.begin() + (long)at, chain.begin(), chain.end());
  if (model) model->endInsertColumns();
  if (st->widget && ins->fInvalidateFieldInfo) st->widget->FieldsChanged();
  return MRFROMLONG(st->fields.size());
}

MRESULT InsertRecords(ContainerState *st, PRECORDCORE first, const RECORDINSERT *ins) {
  if (!ins || ins->cb < sizeof(RECORDINSERT) || ins->pRecordParent) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<RECORDCORE *> chain;
  if (!Chain(first, ins->cRecordsInsert, [st](RECORDCORE *r) { return st->Owns(r); },
             [st](RECORDCORE *r) { return st->IsInserted(r); },
             [](RECORDCORE *r) { return r->preccNextRecord; }, &chain)) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  size_t at;
  if (ins->pRecordOrder == (PRECORDCORE)CMA_FIRST)
    at = 0;
  else if (ins->pRecordOrder == (PRECORDCORE)CMA_END)
    at = st->records.size();
  else {
    auto it = std::find(st->records.begin(), st->records.end(), ins->pRecordOrder);
    if (it == st->records.end()) {
      SetLastError(PMERR_INVALID_PARAMETER);
      return 0;
    }
    at = (size_t)(it - st->records.begin()) + 1;
  }
  RecordModel *model = st->widget ? st->widget->model : nullptr;
  if (model) model->beginInsertRows(QModelIndex(), (int)at, (int)(at + chain.size() - 1));
  st->records.insert(st->records.begin() + (long)at, chain.begin(), chain.end());
  if (model) model->endInsertRows();
  return MRFROMLONG(st->records.size());
}

// mp1 is an array of record pointers; a null array with a count of 0 means every record.
MRESULT RemoveRecords(ContainerState *st, PRECORDCORE *array, USHORT count, USHORT flags) {
  std::vector<RECORDCORE *> gone;
  if (!array) {
    if (count != 0) {
      SetLastError(PMERR_INVALID_PARAMETER);
      return MRFROMLONG(-1);
    }
    gone = st->records;
  } else {
    for (USHORT i = 0; i < count; ++i) {
      RECORDCORE *r = array[i];
      if (!st->IsInserted(r) || std::find(gone.begin(), gone.end(), r) != gone.end()) {
        SetLastError(PMERR_INVALID_PARAMETER);
        return MRFROMLONG(-1);
      }
      gone.push_back(r);
    }
  }
  RecordModel *model = st->widget ? st->widget->model : nullptr;
  if (gone.size() == st->records.size()) {
    if (model) model->beginResetModel();
    st->records.clear();
    if (model) model->endResetModel();
  } else {
    for (RECORDCORE *r : gone) {
      int row = (int)(std::find(st->records.begin(), st->records.end(), r) - st->records.begin());
      if (model) model->beginRemoveRows(QModelIndex(), row, row);
      st->records.erase(st->records.begin() + row);
      if (model) model->endRemoveRows();
    }
  }
  if (flags & CMA_FREE)
    for (RECORDCORE *r : gone) {
      st->allocated.erase(r);
      free(r);
    }
  if ((flags & CMA_INVALIDATE) && st->widget) st->widget->update();
  return MRFROMLONG(st->records.size());
}

} // namespace

// The record's rectangle as the current view shows it, in the container's coordinates
// (origin lower left); FALSE for a record that is not in the container.
MRESULT QueryRecordRect(ContainerState *st, RECTL *out, const QUERYRECORDRECT *q) {
  CnrWidget *cw = st->widget;
  if (!out || !q || !cw || !st->IsInserted(q->pRecord)) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return MRFROMLONG(FALSE);
  }
  int row = (int)(std::find(st->records.begin(), st->records.end(), q->pRecord) - st->records.begin());
  QAbstractItemView *view = cw->CurrentView();
  QRect r = view->visualRect(cw->ViewIndex(view, row, kFirstFieldColumn));
  if (r.isNull()) return MRFROMLONG(FALSE);
  r.moveTopLeft(view->viewport()->mapTo(cw, r.topLeft()));
  out->xLeft = r.left();
  out->xRight = r.right() + 1;
  out->yBottom = FlipY(cw->height(), r.top(), r.height());
  out->yTop = out->yBottom + r.height();
  return MRFROMLONG(TRUE);
}

MRESULT EXPENTRY ContainerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window *w = FromHandle(hwnd);
  if (!w) return 0;
  ContainerState *st = dynamic_cast<ContainerState *>(w->state.get());
  if (!st) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
  case CM_ALLOCDETAILFIELDINFO:
    return MRFROMP(AllocFields(st, SHORT1FROMMP(mp1)));
  case CM_INSERTDETAILFIELDINFO:
    return InsertFields(st, (PFIELDINFO)mp1, (const FIELDINFOINSERT *)mp2);
  case CM_INVALIDATEDETAILFIELDINFO:
    // The caller changed its inserted field infos (a column's flags, a title): the detail
    // view reads them again, shows the columns now visible and hides the rest.
    if (st->widget) {
      RecordModel *model = st->widget->model;
      if (!st->fields.empty())
        emit model->headerDataChanged(Qt::Horizontal, kFirstFieldColumn,
                                      kFirstFieldColumn + (int)st->fields.size() - 1);
      st->widget->FieldsChanged();
    }
    return MRFROMLONG(TRUE);
  case CM_SETCNRINFO: {
    auto *info = (const CNRINFO *)mp1;
    ULONG fl = LONGFROMMP(mp2);
    if (!info) {
      SetLastError(PMERR_INVALID_PARAMETER);
      return MRFROMLONG(FALSE);
    }
    if (fl & CMA_CNRTITLE) st->title = info->pszCnrTitle ? info->pszCnrTitle : "";
    if (fl & CMA_FLWINDOWATTR) st->windowAttr = info->flWindowAttr;
    if (st->widget) st->widget->ApplyAttributes();
    return MRFROMLONG(TRUE);
  }
  case CM_ALLOCRECORD:
    return MRFROMP(AllocRecords(st, LONGFROMMP(mp1), SHORT1FROMMP(mp2)));
  case CM_INSERTRECORD:
    return InsertRecords(st, (PRECORDCORE)mp1, (const RECORDINSERT *)mp2);
  case CM_REMOVERECORD:
    return RemoveRecords(st, (PRECORDCORE *)mp1, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
  case CM_QUERYRECORDRECT:
    return QueryRecordRect(st, (RECTL *)mp1, (const QUERYRECORDRECT *)mp2);
  case WM_DESTROY:
    // The views must not read records that are about to be freed with this window.
    if (st->widget) st->widget->model->Detach();
    if (st->widget) st->widget->st = nullptr;
    return 0;
  default:
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

} // namespace pm

using namespace pm;

extern "C" BOOL APIENTRY WinQueryCnrContextFromKeyboard(HWND hwndCnr) {
  ContainerState *st = ContainerOf(hwndCnr);
  return st && st->widget && st->widget->keyboardContext ? TRUE : FALSE;
}
