// WC_MLE: a multi-line edit on a plain text view. Text comes in through the import buffer,
// 8-bit in the process code page, at an insertion point counted in characters.
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <stddef.h>

#include "pmctl.h"

namespace pm {

MleState *MleOf(HWND hwnd) {
  Window *w = FromHandle(hwnd);
  if (!w || w->cls != WC_CLASSID(WC_MLE)) return nullptr;
  return dynamic_cast<MleState *>(w->state.get());
}

QWidget *CreateMle(Window *w, QWidget *parent, const void *ctlData, ULONG cbCtlData) {
  auto *edit = new QPlainTextEdit(parent);
  auto state = std::make_unique<MleState>();
  state->edit = edit;
  if (ctlData && cbCtlData >= offsetof(MLECTLDATA, iptAnchor)) {
    const MLECTLDATA *d = (const MLECTLDATA *)ctlData;
    state->format = d->afIEFormat;
    state->textLimit = d->cchText;
  }
  ULONG style = w->style;
  edit->setReadOnly((style & MLS_READONLY) != 0);
  // Read-only text can still be selected and copied.
  if (style & MLS_READONLY)
    edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  edit->setLineWrapMode((style & MLS_WORDWRAP) ? QPlainTextEdit::WidgetWidth
                                                : QPlainTextEdit::NoWrap);
  edit->setVerticalScrollBarPolicy((style & MLS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                          : Qt::ScrollBarAlwaysOff);
  edit->setHorizontalScrollBarPolicy((style & MLS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                            : Qt::ScrollBarAlwaysOff);
  edit->setTabChangesFocus((style & MLS_IGNORETAB) != 0);
  if (!(style & MLS_BORDER)) edit->setFrameShape(QFrame::NoFrame);
  if (!w->text.empty()) edit->setPlainText(ToQt(w->text.c_str(), (int)w->text.size()));
  w->state = std::move(state);
  return edit;
}

MRESULT EXPENTRY MleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MleState *st = MleOf(hwnd);
  if (!st || !st->edit) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  QPlainTextEdit *edit = st->edit;
  switch (msg) {
  case MLM_FORMAT: {
    ULONG format = LONGFROMMP(mp1);
    if (format != MLFIE_CFTEXT && format != MLFIE_NOTRANS && format != MLFIE_WINFMT) {
      SetLastError(PMERR_INVALID_PARAMETER);
      return MRFROMLONG(FALSE);
    }
    st->format = format;
    return MRFROMLONG(TRUE);
  }
  case MLM_SETIMPORTEXPORT:
    st->transfer = (const char *)PVOIDFROMMP(mp1);
    st->transferSize = LONGFROMMP(mp2);
    return MRFROMLONG(st->transfer != nullptr);
  case MLM_IMPORT: {
    IPT *ipt = (IPT *)PVOIDFROMMP(mp1);
    ULONG *count = (ULONG *)PVOIDFROMMP(mp2);
    if (!ipt || !count || !st->transfer) return MRFROMLONG(0);
    ULONG n = std::min(*count, st->transferSize);
    QString text = ToQt(st->transfer, (int)std::min<ULONG>(n, 0x7fffffff));
    // Only the clipboard format turns CR LF pairs into line ends; with MLFIE_NOTRANS the
    // bytes go in unchanged and each LF ends a line.
    if (st->format == MLFIE_CFTEXT || st->format == MLFIE_WINFMT)
      text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextDocument *doc = edit->document();
    int length = doc->characterCount() - 1; // without the document's closing separator
    ULONG imported = n;
    if (st->textLimit != (ULONG)-1) {
      long long room = (long long)st->textLimit - length;
      if (room <= 0) return MRFROMLONG(0);
      if (text.size() > room) {
        text.truncate((int)room);
        imported = (ULONG)room;
      }
    }
    int pos = *ipt;
    if (pos < 0 || pos > length) pos = length;
    QTextCursor cursor(doc);
    cursor.setPosition(pos);
    cursor.insertText(text);
    *ipt = cursor.position();
    return MRFROMLONG(imported);
  }
  case PMM_TEXTCHANGED: {
    Window *w = FromHandle(hwnd);
    if (w) edit->setPlainText(ToQt(w->text.c_str(), (int)w->text.size()));
    return 0;
  }
  case PMM_SYNCTEXT: {
    Window *w = FromHandle(hwnd);
    if (w) w->text = FromQt(edit->toPlainText());
    return 0;
  }
  default:
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

} // namespace pm
