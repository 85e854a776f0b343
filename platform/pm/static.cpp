// WC_STATIC: texts, group boxes and rules.
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>

#include "pmint.h"

namespace pm {
namespace {
void ApplyColours(Window *w, QWidget *widget) {
  QPalette pal = widget->palette();
  if (w->hasForeground) pal.setColor(QPalette::WindowText, ColorFromIndex(w->foregroundIndex));
  if (w->hasBackground) {
    pal.setColor(QPalette::Window, ColorFromIndex(w->backgroundIndex));
    widget->setAutoFillBackground(true);
  }
  widget->setPalette(pal);
}

// Static texts show a "~" as nothing: they have no buddy to give a mnemonic to.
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
      widget = new QGroupBox(parent);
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
      label->setText(PlainText(w->text));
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
