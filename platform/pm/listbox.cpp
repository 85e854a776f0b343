// WC_LISTBOX: a list of text items with one selection at most, on a list view that an
// assistive tool reads item by item. Its items are the texts as given, in the process code
// page; the view shows them in Unicode.
#include <QListWidget>
#include <algorithm>
#include <string.h>

#include "pmint.h"

namespace pm {
namespace {

// Keeps each item twice, as bytes in a vector and as a row of a QListWidget, and answers the list
// messages from the pair. Row n of the view belongs to element n of the vector, so inserting,
// deleting and changing a text must touch both at the same index. CreateListBox hangs this state
// on the window record, and ListBoxProc finds it again through the handle for each message. Text
// queries read the vector, while selection queries read the view.
struct ListState : ControlState {
  QPointer<QListWidget> list;
  std::vector<std::string> items; // the item texts as given, byte for byte
};

ListState *ListOf(HWND hwnd) {
  Window *w = FromHandle(hwnd);
  if (!w || w->cls != WC_CLASSID(WC_LISTBOX)) return nullptr;
  return dynamic_cast<ListState *>(w->state.get());
}

// LIT_END appends, and a position from 0 up to and including the item count inserts there; any
// other position fails before either copy is touched.
MRESULT InsertItem(ListState *st, SHORT where, const char *text) {
  int count = (int)st->items.size();
  if (!text) return MRFROMSHORT(LIT_ERROR);
  // Positions and counts travel back as a SHORT, whose largest value is 0x7fff (32767), so the
  // list stops growing there.
  if (count >= 0x7fff) return MRFROMSHORT(LIT_MEMERROR);
  int index;
  if (where == LIT_END)
    index = count;
  else if (where >= 0 && where <= count)
    index = where;
  else
    return MRFROMSHORT(LIT_ERROR);
  st->items.insert(st->items.begin() + index, text);
  st->list->insertItem(index, ToQt(text));
  return MRFROMSHORT(index);
}

MRESULT QueryItemText(ListState *st, SHORT index, SHORT cchMax, char *buffer) {
  if (!buffer || cchMax <= 0) return MRFROMSHORT(0);
  if (index < 0 || index >= (int)st->items.size()) {
    buffer[0] = '\0';
    return MRFROMSHORT(0);
  }
  const std::string &t = st->items[index];
  // One byte is kept for the NUL: with cchMax 4, "Monday" is cut to "Mon" and the answer is 3. The
  // cut counts bytes, not characters.
  size_t n = std::min(t.size(), (size_t)cchMax - 1);
  memcpy(buffer, t.data(), n);
  buffer[n] = '\0';
  return MRFROMSHORT(n);
}

} // namespace

QWidget *CreateListBox(Window *w, QWidget *parent, const void *, ULONG) {
  auto *list = new QListWidget(parent);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(true);
  list->setHorizontalScrollBarPolicy((w->style & LS_HORZSCROLL) ? Qt::ScrollBarAsNeeded
                                                                 : Qt::ScrollBarAlwaysOff);
  list->setTextElideMode((w->style & LS_HORZSCROLL) ? Qt::ElideNone : Qt::ElideRight);
  auto state = std::make_unique<ListState>();
  // The parent widget owns the view. The QPointer turns null when Qt deletes it, and ListBoxProc
  // then hands every message to the default procedure.
  state->list = list;
  w->state = std::move(state);
  return list;
}

MRESULT EXPENTRY ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ListState *st = ListOf(hwnd);
  if (!st || !st->list) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  QListWidget *list = st->list;
  int count = (int)st->items.size();
  switch (msg) {
  case LM_INSERTITEM:
    return InsertItem(st, (SHORT)SHORT1FROMMP(mp1), (const char *)PVOIDFROMMP(mp2));
  case LM_DELETEALL:
    st->items.clear();
    list->clear();
    return MRFROMLONG(TRUE);
  case LM_DELETEITEM: {
    SHORT index = (SHORT)SHORT1FROMMP(mp1);
    if (index < 0 || index >= count) return MRFROMSHORT(count);
    st->items.erase(st->items.begin() + index);
    // takeItem() gives up the view's ownership of the row, so it has to be deleted here.
    delete list->takeItem(index);
    return MRFROMSHORT(count - 1);
  }
  case LM_QUERYITEMCOUNT:
    return MRFROMSHORT(count);
  case LM_SELECTITEM: {
    SHORT index = (SHORT)SHORT1FROMMP(mp1);
    BOOL select = (BOOL)LONGFROMMP(mp2);
    // This index names no row, so it is handled ahead of the range check.
    if (index == LIT_NONE && !select) {
      list->clearSelection();
      return MRFROMLONG(TRUE);
    }
    if (index < 0 || index >= count) return MRFROMLONG(FALSE);
    if (select) {
      // The selected item is the one under the focus too, so the arrow keys and an
      // assistive tool start from it.
      list->setCurrentRow(index);
      list->scrollToItem(list->item(index));
    } else {
      list->item(index)->setSelected(false);
    }
    return MRFROMLONG(TRUE);
  }
  case LM_QUERYSELECTION: {
    // The search begins after this index: with row 4 selected, a start of LIT_FIRST or 2 answers
    // 4, and a start of 4 answers LIT_NONE.
    SHORT start = (SHORT)SHORT1FROMMP(mp1);
    QList<QListWidgetItem *> selected = list->selectedItems();
    int cur = selected.isEmpty() ? -1 : list->row(selected.first());
    // One selection at most: nothing follows it.
    if (cur < 0 || (start != LIT_FIRST && cur <= start)) return MRFROMSHORT(LIT_NONE);
    return MRFROMSHORT(cur);
  }
  case LM_QUERYITEMTEXTLENGTH: {
    SHORT index = (SHORT)SHORT1FROMMP(mp1);
    if (index < 0 || index >= count) return MRFROMSHORT(LIT_ERROR);
    // The length is in bytes without the NUL, so a buffer for the whole text needs one more.
    return MRFROMSHORT(st->items[index].size());
  }
  case LM_QUERYITEMTEXT:
    return QueryItemText(st, (SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1),
                         (char *)PVOIDFROMMP(mp2));
  case LM_SETITEMTEXT: {
    SHORT index = (SHORT)SHORT1FROMMP(mp1);
    const char *text = (const char *)PVOIDFROMMP(mp2);
    if (!text || index < 0 || index >= count) return MRFROMLONG(FALSE);
    st->items[index] = text;
    list->item(index)->setText(ToQt(text));
    return MRFROMLONG(TRUE);
  }
  default:
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

} // namespace pm
