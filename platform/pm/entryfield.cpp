// WC_ENTRYFIELD: one-line text fields.
#include <QApplication>
#include <QLineEdit>
#include <QValidator>
#include <atomic>

#include "nls/nls.h"
#include "pmint.h"

namespace pm {

bool FitsProcessCodePage(const QString &text) {
  ULONG cp = nls::ProcessCodePage();
  for (char32_t u : text.toUcs4())
    // U+FFFD stands for a stored byte without a character; it came from the program, and
    // refusing it would lock the field against every key.
    if (u != 0xFFFD && nls::UnicodeToByte(cp, u) < 0) return false;
  return true;
}

static std::atomic<int> beeps{0};

void Beep() {
  beeps.fetch_add(1, std::memory_order_relaxed);
  QApplication::beep();
}

int BeepCount() { return beeps.load(std::memory_order_relaxed); }

namespace {
// The system's texts are 8-bit: a letter the process code page cannot hold would come back
// as '?', so it is refused as it comes in, and a paste that holds one is refused whole.
class CodePageValidator : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString &input, int &) const override {
    return FitsProcessCodePage(input) ? Acceptable : Invalid;
  }
};
} // namespace

QWidget *CreateEntryField(Window *w, QWidget *parent, const void *ctlData, ULONG cb) {
  auto *edit = new QLineEdit(parent);
  // Without control data the field takes 32 characters, as the system's entry fields do.
  int limit = 32;
  if (ctlData && cb >= sizeof(ENTRYFDATA)) limit = ((const ENTRYFDATA *)ctlData)->cchEditLimit;
  edit->setMaxLength(limit);
  edit->setValidator(new CodePageValidator(edit));
  QObject::connect(edit, &QLineEdit::inputRejected, edit, [] { Beep(); });
  // Every change of the text, typed or set, is told to the owner as it happens, so that a
  // dialog can follow what the user types.
  HWND hwnd = w->hwnd;
  QObject::connect(edit, &QLineEdit::textChanged, edit, [hwnd] {
    if (Window *field = FromHandle(hwnd)) NotifyOwner(field, EN_CHANGE, MPFROMHWND(hwnd));
  });
  edit->setReadOnly((w->style & ES_READONLY) != 0);
  if (w->style & ES_UNREADABLE) edit->setEchoMode(QLineEdit::Password);
  edit->setFrame((w->style & ES_MARGIN) != 0);
  if (w->style & ES_CENTER)
    edit->setAlignment(Qt::AlignHCenter);
  else if (w->style & ES_RIGHT)
    edit->setAlignment(Qt::AlignRight);
  if (w->hasBackground || w->hasForeground) {
    // Background and text together, so that a dark theme never puts its light text on a
    // background the program chose for a light one.
    ControlColours c = ColoursOf(w, QPalette::Base);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, c.back);
    pal.setColor(QPalette::Text, c.text);
    edit->setPalette(pal);
  }
  edit->setFocusPolicy(Qt::StrongFocus);
  // A read-only field outside the tab order shows the program's state rather than taking
  // input: the main window's status line.
  if ((w->style & ES_READONLY) && !(w->style & WS_TABSTOP)) MarkStatusLine(edit);
  return edit;
}

MRESULT EXPENTRY EntryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window *w = FromHandle(hwnd);
  if (!w) return 0;
  auto *edit = qobject_cast<QLineEdit *>(w->widget.data());
  switch (msg) {
  case PMM_TEXTCHANGED:
    if (edit) {
      edit->setText(ToQt(w->text.c_str(), (int)w->text.size()));
      edit->setCursorPosition(0);
      AnnounceStatus(edit);
    }
    return 0;
  case PMM_SYNCTEXT:
    if (edit) w->text = FromQt(edit->text());
    return 0;
  case EM_SETTEXTLIMIT:
    if (edit) edit->setMaxLength(SHORT1FROMMP(mp1));
    return MRFROMLONG(TRUE);
  case EM_SETREADONLY: {
    BOOL was = edit && edit->isReadOnly();
    if (edit) edit->setReadOnly(SHORT1FROMMP(mp1) != 0);
    return MRFROMLONG(was);
  }
  case EM_QUERYREADONLY:
    return MRFROMLONG(edit && edit->isReadOnly());
  default:
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

} // namespace pm
