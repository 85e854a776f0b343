// What a screen reader hears from the platform's controls, through Qt's accessibility: a
// control's name from the text in front of it, the top-level frames as the program's windows,
// the status line as a status bar that announces each new text, and a drop-down list's choice.
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <vector>

#include "pmcnr.h"
#include "pmint.h"

namespace pm {
namespace {

// A text that a control shows and the user does not edit there, as a reader reads it: whole,
// with the caret and the selection of the field that shows it. Subclasses say what it is.
class ShownText : public QAccessibleTextInterface {
public:
  virtual QString Shown() const = 0;
  virtual QRect Area() const = 0;

  void selection(int, int *start, int *end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override {
    QString all = Shown();
    if (end < 0 || end > all.size()) end = (int)all.size();
    if (start < 0) start = 0;
    return start < end ? all.mid(start, end - start) : QString();
  }
  int characterCount() const override { return (int)Shown().size(); }
  QRect characterRect(int) const override { return Area(); }
  int offsetAtPoint(const QPoint &) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int *start, int *end) const override {
    *start = 0;
    *end = characterCount();
    return QString();
  }
};

QRect GlobalRect(const QWidget *w) {
  return w && w->isVisible() ? QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) : QRect();
}

// An object of the accessible tree that is not a widget of its own: a part of a control.
// Subclasses give its role, name, state and place.
class PartAccessible : public QAccessibleInterface {
public:
  explicit PartAccessible(QWidget *owner) : owner(owner) {}
  bool isValid() const override { return owner; }
  QObject *object() const override { return nullptr; }
  QWindow *window() const override { return owner ? owner->window()->windowHandle() : nullptr; }
  QAccessibleInterface *parent() const override {
    return owner ? QAccessible::queryAccessibleInterface(owner) : nullptr;
  }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString &) override {}

protected:
  QPointer<QWidget> owner;
};

// The status line's news: a notification inside the status bar, shown each time the line
// says something new. A reader speaks a notification that shows, wherever the focus is,
// where it passes over a change of name away from the focus.
class StatusNoticeAccessible : public PartAccessible {
public:
  using PartAccessible::PartAccessible;
  QString text(QAccessible::Text t) const override {
    auto *edit = qobject_cast<QLineEdit *>(owner.data());
    return t == QAccessible::Name && edit ? edit->text() : QString();
  }
  QRect rect() const override { return GlobalRect(owner); }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!owner || !owner->isVisible()) s.invisible = true;
    return s;
  }
};

// The status line: a read-only field the user never tabs to. Its role is the status bar's and
// its name is what it shows, so that a reader names it by its text; its one child is the
// notification that announces a new text.
class StatusLineAccessible : public QAccessibleWidget, public ShownText {
public:
  explicit StatusLineAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::StatusBar) {}
  ~StatusLineAccessible() override {
    if (notice) QAccessible::deleteAccessibleInterface(notice);
  }
  QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }
  using ShownText::text; // a range of the text, beside the widget's texts below
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name || t == QAccessible::Value) return edit()->text();
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return 1; }
  QAccessibleInterface *child(int index) const override { return index == 0 ? Notice() : nullptr; }
  int indexOfChild(const QAccessibleInterface *child) const override {
    return child && child == Notice() ? 0 : -1;
  }
  QAccessibleInterface *Notice() const {
    if (!notice) notice = QAccessible::registerAccessibleInterface(new StatusNoticeAccessible(widget()));
    return QAccessible::accessibleInterface(notice);
  }
  void *interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  // The text interface reads the field itself, its caret and selection included.
  QString Shown() const override { return edit()->text(); }
  QRect Area() const override { return GlobalRect(widget()); }
  int cursorPosition() const override { return edit()->cursorPosition(); }
  int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
  void selection(int index, int *start, int *end) const override {
    *start = *end = 0;
    if (index != 0 || !edit()->hasSelectedText()) return;
    *start = edit()->selectionStart();
    *end = *start + (int)edit()->selectedText().size();
  }

private:
  mutable QAccessible::Id notice = 0;
};

// One choice of a drop-down list, as a list item inside it. The list's current choice is the
// one shown in its field, and has the focus while the list has it: when the user changes the
// choice with the arrow keys, the focus goes to the new one, so that a reader speaks it.
class ComboItemAccessible : public PartAccessible {
public:
  ComboItemAccessible(QComboBox *combo, int index) : PartAccessible(combo), index(index) {}
  QComboBox *combo() const { return static_cast<QComboBox *>(owner.data()); }
  bool isValid() const override { return owner && index < combo()->count(); }
  bool Current() const { return isValid() && combo()->currentIndex() == index; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && isValid() ? combo()->itemText(index) : QString();
  }
  QRect rect() const override { return Current() ? GlobalRect(owner) : QRect(); }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.selectable = true;
    s.focusable = true;
    if (Current()) {
      s.selected = true;
      s.focused = combo()->hasFocus();
    } else if (!owner || !combo()->view()->isVisible()) {
      s.invisible = true;
    }
    return s;
  }
  const int index;
};

// A drop-down list: named by its label; its value, and its text, the choice it shows, with
// each choice a list item inside it. (The toolkit's own names a combo box by its selection on
// this desktop, so a reader would say "°Celsium" for the units.)
class ComboAccessible : public QAccessibleWidget, public ShownText {
public:
  explicit ComboAccessible(QComboBox *c) : QAccessibleWidget(c, QAccessible::ComboBox) {}
  ~ComboAccessible() override {
    for (QAccessible::Id id : items)
      if (id) QAccessible::deleteAccessibleInterface(id);
  }
  QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }
  bool Listed() const { return !combo()->isEditable(); }
  using ShownText::text;
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && !combo()->accessibleName().isEmpty()) return combo()->accessibleName();
    if (t == QAccessible::Name || t == QAccessible::Value) return combo()->currentText();
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return Listed() ? combo()->count() : QAccessibleWidget::childCount(); }
  QAccessibleInterface *child(int index) const override {
    if (!Listed()) return QAccessibleWidget::child(index);
    if (index < 0 || index >= combo()->count()) return nullptr;
    // The items are made as they are asked for and kept, so that each choice stays one object;
    // a list that has changed its length has them made anew.
    if ((int)items.size() != combo()->count()) {
      for (QAccessible::Id id : items)
        if (id) QAccessible::deleteAccessibleInterface(id);
      items.assign(combo()->count(), 0);
    }
    if (!items[index])
      items[index] = QAccessible::registerAccessibleInterface(new ComboItemAccessible(combo(), index));
    return QAccessible::accessibleInterface(items[index]);
  }
  int indexOfChild(const QAccessibleInterface *child) const override {
    if (!Listed()) return QAccessibleWidget::indexOfChild(child);
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] && QAccessible::accessibleInterface(items[i]) == child) return (int)i;
    return -1;
  }
  QStringList actionNames() const override {
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString &name) override {
    if (name == showMenuAction() || name == pressAction())
      combo()->showPopup();
    else
      QAccessibleWidget::doAction(name);
  }
  void *interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface && Listed()) return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QString Shown() const override { return combo()->currentText(); }
  QRect Area() const override { return GlobalRect(widget()); }

private:
  mutable std::vector<QAccessible::Id> items;
};

// A top-level frame is a window to a reader: the frame it takes as the program's window, named
// by its title and active while it has the keyboard. A frame with an owner, the settings
// notebook, is a dialog. (As a plain widget it would be a filler, and a reader would take the
// first frame-like control inside it for the window, one that is never active.)
class FrameAccessible : public QAccessibleWidget {
public:
  explicit FrameAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Window) {}
  QAccessible::Role role() const override {
    HWND hwnd = widget()->property("pm_hwnd").toUInt();
    Window *w = IsValidHandle(hwnd) ? FromHandle(hwnd) : nullptr;
    return w && IsValidHandle(w->owner) ? QAccessible::Dialog : QAccessible::Window;
  }
};

// The container around its views: a panel that holds the title and the view on top. The
// view has the name and the focus; the panel passes them on rather than being a second
// focused object of the same name.
class ContainerAccessible : public QAccessibleWidget {
public:
  explicit ContainerAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Grouping) {}
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? QString() : QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.focusable = false;
    s.focused = false;
    return s;
  }
};

// A widget inside an item view that is not one of its items: the viewport, the scroll bars'
// holders, the header. The view's accessible object lists only its items and headings, and
// knows no place for these among them, so they are outside the tree, with no parent, rather
// than children that their parent denies.
class ViewPartAccessible : public QAccessibleWidget {
public:
  using QAccessibleWidget::QAccessibleWidget;
  QAccessibleInterface *parent() const override { return nullptr; }
};

bool IsRule(QWidget *widget) {
  auto *frame = qobject_cast<QFrame *>(widget);
  return frame && frame->metaObject() == &QFrame::staticMetaObject &&
         (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
}

QAccessibleInterface *Factory(const QString &, QObject *object) {
  auto *widget = qobject_cast<QWidget *>(object);
  if (!widget) return nullptr;
  if (widget->property("pm_statusline").toBool()) return new StatusLineAccessible(widget);
  if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->property("pm_named").toBool())
    return new ComboAccessible(combo);
  if (widget->isWindow() && widget->property("pm_frame").toBool()) return new FrameAccessible(widget);
  if (dynamic_cast<CnrWidget *>(widget)) return new ContainerAccessible(widget);
  // The container's views lie on a stack that shows one of them: a layout, not a layered pane
  // that a reader would name on the way to the view.
  if (auto *cnr = dynamic_cast<CnrWidget *>(widget->parentWidget()); cnr && widget == cnr->stack)
    return new QAccessibleWidget(widget, QAccessible::Client);
  if (IsRule(widget)) return new QAccessibleWidget(widget, QAccessible::Separator);
  if (widget->property("pm_chart").toBool()) return new QAccessibleWidget(widget, QAccessible::Chart);
  if (qobject_cast<QAbstractItemView *>(widget->parentWidget())) return new ViewPartAccessible(widget);
  return nullptr;
}

// Controls that show no text of their own to be named by.
bool NeedsLabel(const Window *w) {
  return w->cls == WC_CLASSID(WC_ENTRYFIELD) || w->cls == WC_CLASSID(WC_SPINBUTTON) ||
         w->cls == WC_CLASSID(WC_COMBOBOX) || w->cls == WC_CLASSID(WC_MLE) ||
         w->cls == WC_CLASSID(WC_CONTAINER) || w->cls == WC_CLASSID(WC_LISTBOX) ||
         w->cls == WC_CLASSID(WC_HOURGRAPH);
}

bool IsTextLabel(const Window *w) {
  return w->cls == WC_CLASSID(WC_STATIC) && (w->style & 0x7F) != SS_GROUPBOX && !w->text.empty();
}

// A label's text as a name: the mnemonic's tilde dropped.
QString NameFrom(const std::string &text) {
  QString name = ToQt(text.c_str(), (int)text.size());
  name.remove(QLatin1Char('~'));
  return name.trimmed();
}

// A control made of parts (a combo box in its frame) is heard through the part that takes the
// focus, so that part carries the name too.
void SetName(QWidget *widget, const QString &name) {
  widget->setAccessibleName(name);
  QWidget *proxy = widget->focusProxy();
  if (!proxy) return;
  proxy->setAccessibleName(name);
  if (auto *combo = qobject_cast<QComboBox *>(proxy)) {
    // Described from now on by ComboAccessible, also if it was described before.
    InstallAccessibility();
    combo->setProperty("pm_named", true);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(combo);
    if (iface && !dynamic_cast<ComboAccessible *>(iface)) {
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
      QAccessible::queryAccessibleInterface(combo);
    }
  }
}

} // namespace

void InstallAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(Factory);
}

void MarkStatusLine(QWidget *widget) {
  InstallAccessibility();
  widget->setProperty("pm_statusline", true);
  // With an assistive tool already connected, the field was described as an ordinary one the
  // moment it was made; that description gives way to the status bar's.
  QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
  if (iface && !dynamic_cast<StatusLineAccessible *>(iface)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    iface = QAccessible::queryAccessibleInterface(widget);
  }
}

void AnnounceStatus(QWidget *widget) {
  if (!widget || !widget->property("pm_statusline").toBool() || !QAccessible::isActive()) return;
  QAccessibleEvent e(widget, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&e);
  auto *line = dynamic_cast<StatusLineAccessible *>(QAccessible::queryAccessibleInterface(widget));
  if (!line || line->edit()->text().isEmpty()) return;
  QAccessibleEvent shown(line->Notice(), QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

void AnnounceChoice(QComboBox *combo) {
  if (!combo || !combo->hasFocus() || !QAccessible::isActive()) return;
  auto *list = dynamic_cast<ComboAccessible *>(QAccessible::queryAccessibleInterface(combo));
  QAccessibleInterface *item = list && list->Listed() ? list->child(combo->currentIndex()) : nullptr;
  if (!item) return;
  QAccessibleEvent e(item, QAccessible::Focus);
  QAccessible::updateAccessibility(&e);
}

// A control without a text of its own takes the text of the static text right in front of
// it in template order as its accessible name, and that text's mnemonic moves the focus to
// it. Without one, the text beside it on its left names it: a label or a button on the same
// line (a source's radio button names its URL). The name follows the label's text.
void NameControlsByTheirLabels(HWND dialog) {
  Window *fw = FromHandle(dialog);
  if (!fw) return;
  const std::vector<HWND> children = fw->children;
  for (size_t i = 0; i < children.size(); ++i) {
    Window *w = FromHandle(children[i]);
    if (!w || !w->widget || !NeedsLabel(w) || !w->widget->accessibleName().isEmpty()) continue;
    Window *label = nullptr;
    if (i > 0) {
      Window *prev = FromHandle(children[i - 1]);
      if (prev && IsTextLabel(prev)) label = prev;
    }
    if (label && label->text.find('~') != std::string::npos) {
      if (auto *text = qobject_cast<QLabel *>(label->widget.data())) {
        text->setBuddy(w->widget);
        WinSendMsg(label->hwnd, PMM_TEXTCHANGED, 0, 0); // now drawn with its mnemonic
      }
    }
    if (!label) {
      QRect me = w->widget->geometry();
      int bestRight = -1;
      for (HWND c : children) {
        Window *o = FromHandle(c);
        if (!o || o == w || !o->widget || o->text.empty()) continue;
        bool texty = IsTextLabel(o) || o->cls == WC_CLASSID(WC_BUTTON);
        if (!texty) continue;
        QRect r = o->widget->geometry();
        if (r.right() > me.left() || r.bottom() < me.top() || r.top() > me.bottom()) continue;
        if (r.right() > bestRight) bestRight = r.right(), label = o;
      }
    }
    if (label) {
      SetName(w->widget, NameFrom(label->text));
      label->names = w->hwnd;
    }
  }
}

void LabelTextChanged(Window *label) {
  // Most windows name nothing; looking up no handle would set the caller's last error.
  if (!label || !IsValidHandle(label->names)) return;
  Window *w = FromHandle(label->names);
  if (w && w->widget) SetName(w->widget, NameFrom(label->text));
}

void NameUnlabelledControls(HWND page, const std::string &text) {
  Window *pw = FromHandle(page);
  if (!pw || text.empty()) return;
  for (HWND c : pw->children) {
    Window *w = FromHandle(c);
    if (w && w->widget && NeedsLabel(w) && w->widget->accessibleName().isEmpty())
      SetName(w->widget, NameFrom(text));
  }
}

} // namespace pm
