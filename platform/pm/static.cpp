// WC_STATIC: texts, group boxes and rules.
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "pmint.h"

namespace pm {
namespace {
void ApplyColours(Window *w, QWidget *widget) {
  if (!w->hasForeground && !w->hasBackground) return;
  ControlColours c = ColoursOf(w, QPalette::Window);
  QPalette pal = widget->palette();
  pal.setColor(QPalette::WindowText, c.text);
  if (w->hasBackground) {
    pal.setColor(QPalette::Window, c.back);
    widget->setAutoFillBackground(true);
  }
  widget->setPalette(pal);
}

// A group box as the system draws it: an etched frame over the whole box, its title set into
// the top edge, which runs through the middle of the title's line. The first row of controls
// sits just below the box's top and stays clear of the edge.
class GroupFrame : public QGroupBox {
public:
  using QGroupBox::QGroupBox;

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    QFontMetrics fm(font());
    int top = fm.height() / 2;
    QRect edge = rect().adjusted(0, top, -2, -2);
    QString text = title();
    int gapFrom = edge.left(), gapTo = edge.left();
    if (!text.isEmpty()) {
      gapFrom = edge.left() + fm.averageCharWidth();
      gapTo = gapFrom + fm.horizontalAdvance(text) + 4;
    }
    // The etch: a dark line with a light one just inside it and below it.
    for (int pass = 0; pass < 2; ++pass) {
      QRect r = edge.translated(pass, pass);
      p.setPen(palette().color(pass == 0 ? QPalette::Mid : QPalette::Light));
      if (gapFrom > r.left()) p.drawLine(r.left(), r.top(), gapFrom, r.top());
      p.drawLine(gapTo, r.top(), r.right(), r.top());
      p.drawLine(r.left(), r.top(), r.left(), r.bottom());
      p.drawLine(r.right(), r.top(), r.right(), r.bottom());
      p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
    if (!text.isEmpty()) {
      p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                               QPalette::WindowText));
      p.drawText(QRect(gapFrom + 2, 0, gapTo - gapFrom - 4, fm.height()),
                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
  }
};

// A static text that gives no control its mnemonic shows a "~" as nothing.
QString PlainText(const std::string &text) {
  QString q = ToQt(text.c_str(), (int)text.size());
  q.remove('~');
  return q;
}
} // namespace

QWidget *CreateStatic(Window *w, QWidget *parent, const void *, ULONG) {
  QWidget *widget;
  switch (w->style & 0x7F) {
  case SS_GROUPBOX:
    if (w->text.empty()) {
      // An empty group box is drawn flat: a rule.
      auto *rule = new QFrame(parent);
      rule->setFrameShape(QFrame::HLine);
      rule->setFrameShadow(QFrame::Sunken);
      widget = rule;
    } else {
      widget = new GroupFrame(parent);
    }
    break;
  default: {
    auto *label = new QLabel(parent);
    Qt::Alignment align = Qt::AlignLeft;
    if (w->style & DT_CENTER) align = Qt::AlignHCenter;
    if (w->style & DT_RIGHT) align = Qt::AlignRight;
    if (w->style & DT_VCENTER)
      align |= Qt::AlignVCenter;
    else if (w->style & DT_BOTTOM)
      align |= Qt::AlignBottom;
    else
      align |= Qt::AlignTop;
    label->setAlignment(align);
    label->setWordWrap((w->style & DT_WORDBREAK) != 0);
    label->setTextFormat(Qt::PlainText);
    widget = label;
    break;
  }
  }
  widget->setFocusPolicy(Qt::NoFocus);
  ApplyColours(w, widget);
  return widget;
}

MRESULT EXPENTRY StaticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window *w = FromHandle(hwnd);
  if (!w) return 0;
  switch (msg) {
  case PMM_TEXTCHANGED:
    if (auto *label = qobject_cast<QLabel *>(w->widget.data())) {
      label->setText(label->buddy() ? MnemonicToQt(w->text) : PlainText(w->text));
      // Wrapped text that needs more lines than its box holds grows downwards rather than
      // being cut.
      if (label->wordWrap()) {
        if (!label->property("pm_height").isValid()) label->setProperty("pm_height", label->height());
        int h = std::max(label->property("pm_height").toInt(), label->heightForWidth(label->width()));
        if (h != label->height()) label->resize(label->width(), h);
      }
    }
    else if (auto *box = qobject_cast<QGroupBox *>(w->widget.data()))
      box->setTitle(PlainText(w->text));
    return 0;
  default:
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

} // namespace pm
