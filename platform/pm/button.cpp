// WC_BUTTON: push buttons, auto radio buttons grouped by WS_GROUP, and check boxes.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPen>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "pmint.h"

namespace pm {
namespace {

struct ButtonState : ControlState {
  QPointer<QButtonGroup> group; // set on the first radio button of a WS_GROUP run
};

ULONG Kind(const Window *w) { return w->style & BS_PRIMARYSTYLES; }
bool IsRadio(const Window *w) {
  return w->cls == WC_CLASSID(WC_BUTTON) &&
         (Kind(w) == BS_AUTORADIOBUTTON || Kind(w) == BS_RADIOBUTTON);
}

// The radio buttons from the last WS_GROUP item up to this one share one exclusive group.
QButtonGroup *GroupFor(Window *w, QWidget *parent) {
  Window *p = FromHandle(w->parent);
  if (!p) return nullptr;
  auto &v = p->children;
  auto it = std::find(v.begin(), v.end(), w->hwnd);
  Window *leader = w;
  while (it != v.begin() && !(leader->style & WS_GROUP)) {
    --it;
    Window *prev = FromHandle(*it);
    if (!prev || !IsRadio(prev)) break;
    leader = prev;
  }
  auto *state = dynamic_cast<ButtonState *>(leader->state.get());
  if (!state) {
    auto s = std::make_unique<ButtonState>();
    state = s.get();
    leader->state = std::move(s);
  }
  if (!state->group) {
    state->group = new QButtonGroup(parent);
    state->group->setExclusive(true);
  }
  return state->group;
}

// A radio button or check box whose label does not fit its width draws it cut after whole
// characters with "…", rather than letting the edge clip a letter. Only the drawing is cut:
// the button's text, which a screen reader reads and the program queries, stays whole.
template <class Base, QStyle::ControlElement Control, QStyle::SubElement Label>
class ElidingButton : public Base {
public:
  using Base::Base;

protected:
  void paintEvent(QPaintEvent *) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    this->initStyleOption(&option);
    int width = this->style()->subElementRect(Label, &option, this).width();
    option.text = ElideLabel(option.text, option.fontMetrics, width);
    painter.drawControl(Control, option);
  }
};
using RadioButton =
    ElidingButton<QRadioButton, QStyle::CE_RadioButton, QStyle::SE_RadioButtonContents>;
using CheckBox = ElidingButton<QCheckBox, QStyle::CE_CheckBox, QStyle::SE_CheckBoxContents>;

// A push button with the focus shows it with a dotted rectangle inside its edge, in its text
// colour, whatever the style draws for the focus: the toolkit's style draws the focus and
// the default button alike. The default button's emphasis tells what Return presses, so it
// shows only while Return would press it: not while another push button of the window has
// the focus, which Return then presses.
class PushButton : public QPushButton {
public:
  explicit PushButton(QWidget *parent) : QPushButton(parent) {
    followFocus = connect(qApp, &QApplication::focusChanged, this, [this] {
      if (isDefault()) update();
    });
  }
  // The focus moves as widgets go, this one too, once it is no longer a push button.
  ~PushButton() override { disconnect(followFocus); }

protected:
  void paintEvent(QPaintEvent *) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (!hasFocus() && AnotherButtonHasFocus()) option.features &= ~QStyleOptionButton::DefaultButton;
    painter.drawControl(QStyle::CE_PushButton, option);
    if (!hasFocus()) return;
    QRect inside = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
    painter.setPen(QPen(option.palette.color(QPalette::ButtonText), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(inside.adjusted(1, 1, -2, -2));
  }

private:
  QMetaObject::Connection followFocus;
  bool AnotherButtonHasFocus() const {
    auto *focus = qobject_cast<QPushButton *>(QApplication::focusWidget());
    return focus && focus != this && focus->window() == window();
  }
};

} // namespace

QWidget *CreateButton(Window *w, QWidget *parent, const void *, ULONG) {
  HWND hwnd = w->hwnd;
  QAbstractButton *button;
  switch (Kind(w)) {
  case BS_AUTORADIOBUTTON:
  case BS_RADIOBUTTON: {
    auto *radio = new RadioButton(parent);
    // The group keeps the buttons exclusive; auto-exclusive, which a button in a group does
    // not use otherwise, makes it a radio button to an assistive tool rather than a check box.
    radio->setAutoExclusive(true);
    if (QButtonGroup *g = GroupFor(w, parent)) g->addButton(radio);
    button = radio;
    break;
  }
  case BS_AUTOCHECKBOX:
  case BS_CHECKBOX:
    button = new CheckBox(parent);
    break;
  default: {
    auto *push = new PushButton(parent);
    push->setAutoDefault(false);
    push->setDefault((w->style & BS_DEFAULT) != 0);
    button = push;
    break;
  }
  }
  button->setFocusPolicy(Qt::StrongFocus);
  bool push = Kind(w) == BS_PUSHBUTTON || Kind(w) == BS_USERBUTTON;
  QObject::connect(button, &QAbstractButton::clicked, button, [hwnd, push] {
    Window *w = FromHandle(hwnd);
    if (!w) return;
    if (push) {
      HWND owner = w->owner ? w->owner : w->parent;
      WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(w->id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    } else {
      NotifyOwner(w, BN_CLICKED, MPFROMHWND(hwnd));
    }
  });
  return button;
}

MRESULT EXPENTRY ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window *w = FromHandle(hwnd);
  if (!w) return 0;
  auto *button = qobject_cast<QAbstractButton *>(w->widget.data());
  switch (msg) {
  case PMM_TEXTCHANGED:
    if (button) button->setText(MnemonicToQt(w->text));
    return 0;
  case BM_SETCHECK: {
    if (!button || !button->isCheckable()) return 0;
    bool was = button->isChecked();
    bool want = SHORT1FROMMP(mp1) != 0;
    QButtonGroup *g = button->group();
    if (g) g->setExclusive(false);
    button->setChecked(want);
    if (g) g->setExclusive(true);
    return MRFROMSHORT(was ? 1 : 0);
  }
  case BM_QUERYCHECK:
    return MRFROMSHORT(button && button->isChecked() ? 1 : 0);
  case BM_CLICK:
    if (button) button->click();
    return 0;
  default:
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

} // namespace pm
