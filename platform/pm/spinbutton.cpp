// WC_SPINBUTTON: a field with up and down arrows. A numeric spin button keeps a current value
// inside its limits. Its field may be empty, and asking for the value tells that apart; what
// it shows otherwise is a number inside the limits: the arrows stop at the limits rather than
// wrap round, and a key that would take the number past them is refused as it is typed.
#include <QLineEdit>
#include <stddef.h>
#include <stdlib.h>

#include "pmctl.h"

namespace pm {

SpinField::SpinField(QWidget *parent, bool isNumeric, LONG lo, LONG hi)
    : QAbstractSpinBox(parent), numeric(isNumeric), lower(lo), upper(hi), value(lo) {
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setAccelerated(false);
  setKeyboardTracking(true);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  // An assistive tool reads a spin box's value and range from these properties.
  setProperty("minimum", (int)lower);
  setProperty("maximum", (int)upper);
  setProperty("value", (int)value);
  connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
    LONG typed;
    setProperty("value", (int)(Parse(&typed) ? typed : value));
  });
}

bool SpinField::Parse(LONG *out) const {
  QString t = lineEdit()->text().trimmed();
  if (t.isEmpty()) return false;
  bool ok = false;
  qlonglong v = t.toLongLong(&ok, 10);
  if (!ok || v < lower || v > upper) return false;
  *out = (LONG)v;
  return true;
}

void SpinField::SetValue(LONG v) {
  value = v;
  setProperty("value", (int)v);
  lineEdit()->setText(QString::number(v));
}

QValidator::State SpinField::validate(QString &input, int &) const {
  if (!numeric) return QValidator::Acceptable;
  // Digits only (and a sign when the limits allow negatives); an empty field is allowed.
  for (int i = 0; i < input.size(); ++i) {
    QChar c = input[i];
    if (c.isDigit()) continue;
    if (i == 0 && c == '-' && lower < 0) continue;
    return QValidator::Invalid;
  }
  if (input.isEmpty()) return QValidator::Acceptable;
  if (input == "-") return QValidator::Intermediate;
  bool ok = false;
  qlonglong v = input.toLongLong(&ok, 10);
  if (ok && v >= lower && v <= upper) return QValidator::Acceptable;
  // More digits only take a number further from zero: past the limit on its own side of zero
  // it can never come back, and is refused; short of the limit nearer zero it may still be
  // on its way (a 1 typed towards 15 when the lower limit is 10).
  bool negative = input.startsWith('-');
  if (!ok || (!negative && v > upper) || (negative && v < lower)) return QValidator::Invalid;
  return QValidator::Intermediate;
}

void SpinField::fixup(QString &input) const {
  // A number left short of the limits when the field is left goes back to the last valid
  // value, as the field showed it before.
  if (numeric && !input.isEmpty()) input = QString::number(value);
}

void SpinField::stepBy(int steps) {
  LONG v;
  if (!Parse(&v)) v = value;
  // Spinning stops at a limit.
  long long next = (long long)v + steps;
  if (next > upper) next = upper;
  if (next < lower) next = lower;
  SetValue((LONG)next);
  lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled SpinField::stepEnabled() const {
  if (isReadOnly() || !numeric) return StepNone;
  LONG v;
  // An empty field spins from the last valid value, which each arrow then shows.
  if (!Parse(&v)) return StepUpEnabled | StepDownEnabled;
  StepEnabled enabled = StepNone;
  if (v < upper) enabled |= StepUpEnabled;
  if (v > lower) enabled |= StepDownEnabled;
  return enabled;
}

SpinState *SpinOf(HWND hwnd) {
  Window *w = FromHandle(hwnd);
  if (!w || w->cls != WC_CLASSID(WC_SPINBUTTON)) return nullptr;
  return dynamic_cast<SpinState *>(w->state.get());
}

QWidget *CreateSpinButton(Window *w, QWidget *parent, const void *ctlData, ULONG cbCtlData) {
  LONG lower = 0, upper = 65535;
  ULONG textLimit = 0;
  if (ctlData && cbCtlData >= offsetof(SPBCDATA, idMasterSpb)) {
    const SPBCDATA *d = (const SPBCDATA *)ctlData;
    lower = d->lLowerLimit;
    upper = d->lUpperLimit;
    textLimit = d->ulTextLimit;
    if (upper < lower) upper = lower;
  }
  bool numeric = (w->style & SPBS_NUMERICONLY) != 0;
  auto *field = new SpinField(parent, numeric, lower, upper);
  if (textLimit > 0) field->Edit()->setMaxLength((int)textLimit);
  ULONG just = w->style & SPBS_JUSTCENTER;
  if (just == SPBS_JUSTRIGHT)
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  else if (just == SPBS_JUSTCENTER)
    field->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  if (w->style & SPBS_READONLY) field->setReadOnly(true);
  if (w->style & SPBS_NOBORDER) field->setFrame(false);
  // A numeric field starts at its lower limit; the dialog manager hands it the template's
  // text afterwards.
  if (numeric) field->SetValue(lower);
  auto state = std::make_unique<SpinState>();
  state->field = field;
  w->state = std::move(state);
  return field;
}

MRESULT EXPENTRY SpinButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  SpinState *st = SpinOf(hwnd);
  if (!st || !st->field) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  SpinField *f = st->field;
  switch (msg) {
  case SPBM_SETCURRENTVALUE: {
    LONG v = (LONG)LONGFROMMP(mp1);
    if (!f->numeric || v < f->lower || v > f->upper) {
      SetLastError(PMERR_PARAMETER_OUT_OF_RANGE);
      return MRFROMLONG(FALSE);
    }
    f->SetValue(v);
    return MRFROMLONG(TRUE);
  }
  case SPBM_QUERYVALUE: {
    LONG *out = (LONG *)PVOIDFROMMP(mp1);
    USHORT cchBuffer = SHORT1FROMMP(mp2);
    USHORT how = SHORT2FROMMP(mp2);
    // Only the numeric form is known: the value lands in a LONG.
    if (cchBuffer != 0 || !f->numeric) {
      SetLastError(PMERR_INVALID_PARAMETER);
      return MRFROMLONG(FALSE);
    }
    if (how == SPBQ_DONOTUPDATE) {
      if (out) *out = f->value;
      return MRFROMLONG(TRUE);
    }
    LONG v;
    bool valid = f->Parse(&v);
    if (valid) f->value = v;
    if (out) *out = f->value;
    return MRFROMLONG(valid ? TRUE : FALSE);
  }
  case PMM_TEXTCHANGED: {
    Window *w = FromHandle(hwnd);
    if (!w) return 0;
    QString text = ToQt(w->text.c_str(), (int)w->text.size());
    if (f->numeric) {
      // A numeric field only ever shows numbers: a text that is none (the template's
      // "Text") leaves it as it is.
      bool ok = false;
      qlonglong v = text.trimmed().toLongLong(&ok, 10);
      if (ok && v >= f->lower && v <= f->upper) f->SetValue((LONG)v);
      return 0;
    }
    f->Edit()->setText(text);
    return 0;
  }
  case PMM_SYNCTEXT: {
    Window *w = FromHandle(hwnd);
    if (w) w->text = FromQt(f->Edit()->text());
    return 0;
  }
  default:
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

} // namespace pm
