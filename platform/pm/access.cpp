// What a screen reader hears from the platform's controls, through Qt's accessibility: a
// control's name from the text in front of it, and the status line as a status bar that
// announces each new text.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "pmint.h"

namespace pm {
void InstallAccessibility();
namespace {

// The status line: a read-only field the user never tabs to. Its role is the status bar's and
// its name is what it shows, so that a reader names it by its text and speaks a new one.
class StatusLineAccessible : public QAccessibleWidget {
public:
  explicit StatusLineAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::StatusBar) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name || t == QAccessible::Value) {
      if (auto *edit = qobject_cast<QLineEdit *>(widget())) return edit->text();
    }
    return QAccessibleWidget::text(t);
  }
};

// A drop-down list: named by its label, its value the selection. (The toolkit's own names a
// combo box by its selection on this desktop, so a reader would say "°Celsium" for the units.)
class ComboAccessible : public QAccessibleWidget {
public:
  explicit ComboAccessible(QComboBox *c) : QAccessibleWidget(c, QAccessible::ComboBox) {}
  QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && !combo()->accessibleName().isEmpty()) return combo()->accessibleName();
    if (t == QAccessible::Name || t == QAccessible::Value) return combo()->currentText();
    return QAccessibleWidget::text(t);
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
};

QAccessibleInterface *Factory(const QString &, QObject *object) {
  auto *widget = qobject_cast<QWidget *>(object);
  if (!widget) return nullptr;
  if (widget->property("pm_statusline").toBool()) return new StatusLineAccessible(widget);
  if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->property("pm_named").toBool())
    return new ComboAccessible(combo);
  return nullptr;
}

// Controls that show no text of their own to be named by.
bool NeedsLabel(const Window *w) {
  return w->cls == WC_CLASSID(WC_ENTRYFIELD) || w->cls == WC_CLASSID(WC_SPINBUTTON) ||
         w->cls == WC_CLASSID(WC_COMBOBOX) || w->cls == WC_CLASSID(WC_MLE) ||
         w->cls == WC_CLASSID(WC_CONTAINER);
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
