// WC_COMBOBOX as a drop-down list. The template's rectangle includes the space of the open
// list; only its top strip, the field itself, is drawn and takes clicks, so the controls that
// lie under the rest of the rectangle stay usable.
#include <QResizeEvent>
#include <algorithm>
#include <string.h>

#include "pmctl.h"

namespace pm {
namespace {

class ComboFrame : public QWidget {
public:
  ComboFrame(QWidget *parent, bool editable) : QWidget(parent) {
    combo = new QComboBox(this);
    combo->setEditable(editable);
    setFocusProxy(combo);
    setFocusPolicy(Qt::StrongFocus);
  }
  QComboBox *combo;

protected:
  void resizeEvent(QResizeEvent *) override {
    int h = std::min(combo->sizeHint().height(), height());
    combo->setGeometry(0, 0, width(), h);
    setMask(QRegion(0, 0, width(), h));
  }
};

} // namespace

ComboState *ComboOf(HWND hwnd) {
  Window *w = FromHandle(hwnd);
  if (!w || w->cls != WC_CLASSID(WC_COMBOBOX)) return nullptr;
  return dynamic_cast<ComboState *>(w->state.get());
}

QWidget *CreateComboBox(Window *w, QWidget *parent, const void *, ULONG) {
  auto *frame = new ComboFrame(parent, !(w->style & CBS_DROPDOWNLIST));
  auto state = std::make_unique<ComboState>();
  state->combo = frame->combo;
  frame->combo->setCurrentIndex(-1);
  QComboBox *combo = frame->combo;
  QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo] { AnnounceChoice(combo); });
  w->state = std::move(state);
  return frame;
}

MRESULT EXPENTRY ComboBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ComboState *st = ComboOf(hwnd);
  if (!st || !st->combo) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  QComboBox *combo = st->combo;
  int count = (int)st->items.size();
  switch (msg) {
  case LM_INSERTITEM: {
    SHORT where = (SHORT)SHORT1FROMMP(mp1);
    const char *text = (const char *)PVOIDFROMMP(mp2);
    if (!text) return MRFROMSHORT(LIT_ERROR);
    if (count >= 0x7fff) return MRFROMSHORT(LIT_MEMERROR);
    int index;
    if (where == LIT_END)
      index = count;
    else if (where >= 0 && where <= count)
      index = where;
    else
      return MRFROMSHORT(LIT_ERROR);
    int selected = combo->currentIndex();
    st->items.insert(st->items.begin() + index, text);
    {
      QSignalBlocker block(combo);
      combo->insertItem(index, ToQt(text));
      // Qt selects the first item put into an empty box; the list has no selection until
      // one is made.
      if (selected < 0)
        combo->setCurrentIndex(-1);
      else if (index <= selected)
        combo->setCurrentIndex(selected + 1);
    }
    return MRFROMSHORT(index);
  }
  case LM_SELECTITEM: {
    SHORT index = (SHORT)SHORT1FROMMP(mp1);
    BOOL select = (BOOL)LONGFROMMP(mp2);
    if (index == LIT_NONE && !select) {
      combo->setCurrentIndex(-1);
      return MRFROMLONG(TRUE);
    }
    if (index < 0 || index >= count) return MRFROMLONG(FALSE);
    if (select)
      combo->setCurrentIndex(index);
    else if (combo->currentIndex() == index)
      combo->setCurrentIndex(-1);
    return MRFROMLONG(TRUE);
  }
  case LM_QUERYSELECTION: {
    SHORT start = (SHORT)SHORT1FROMMP(mp1);
    int cur = combo->currentIndex();
    // A drop-down list has one selection at most: nothing follows it.
    if (cur < 0 || (start != LIT_FIRST && cur <= start)) return MRFROMSHORT(LIT_NONE);
    return MRFROMSHORT(cur);
  }
  case LM_QUERYITEMTEXT: {
    SHORT index = (SHORT)SHORT1FROMMP(mp1);
    SHORT cchMax = (SHORT)SHORT2FROMMP(mp1);
    char *buffer = (char *)PVOIDFROMMP(mp2);
    if (!buffer || cchMax <= 0) return MRFROMSHORT(0);
    if (index < 0 || index >= count) {
      buffer[0] = '\0';
      return MRFROMSHORT(0);
    }
    const std::string &t = st->items[index];
    size_t n = std::min(t.size(), (size_t)cchMax - 1);
    memcpy(buffer, t.data(), n);
    buffer[n] = '\0';
    return MRFROMSHORT(n);
  }
  case PMM_SYNCTEXT: {
    Window *w = FromHandle(hwnd);
    int cur = combo->currentIndex();
    if (w) w->text = (cur >= 0 && cur < count) ? st->items[cur] : std::string();
    return 0;
  }
  case PMM_TEXTCHANGED: {
    // A drop-down list shows only its items: a text that names one selects it.
    Window *w = FromHandle(hwnd);
    if (!w) return 0;
    for (int i = 0; i < count; ++i)
      if (st->items[i] == w->text) {
        combo->setCurrentIndex(i);
        break;
      }
    return 0;
  }
  default:
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

} // namespace pm
