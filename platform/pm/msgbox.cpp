// Message boxes: application-modal, on the main thread.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <stdio.h>

#include "nls/nls.h"
#include "pmint.h"
#include "testseam.h"

using namespace pm;

extern "C" ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText,
                                        PCSZ pszCaption, ULONG idWindow, ULONG flStyle) {
  const char *text = pszText ? pszText : "";
  const char *caption = pszCaption ? pszCaption : "";
  ULONG hooked;
  if (HookedMessageBox(hwndOwner, text, caption, flStyle, &hooked)) return hooked;
  if (!QApplication::instance()) {
    // No display to show the box on (WinInitialize failed): the text goes to stderr, which
    // the terminal reads in its own character set.
    fprintf(stderr, "%s: %s\n", nls::ForTerminal(caption).c_str(), nls::ForTerminal(text).c_str());
    return MBID_ERROR;
  }
  if (!OnMainThread()) return MBID_ERROR;

  QMessageBox box;
  box.setWindowTitle(ToQt(caption));
  box.setText(ToQt(text));
  box.setWindowModality(Qt::ApplicationModal);
  switch (flStyle & 0x00F0) {
  case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
  case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
  case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
  case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
  default: break;
  }
  struct Choice {
    QMessageBox::StandardButton button;
    ULONG id;
  };
  std::vector<Choice> choices;
  switch (flStyle & 0x000F) {
  case MB_OKCANCEL: choices = {{QMessageBox::Ok, MBID_OK}, {QMessageBox::Cancel, MBID_CANCEL}}; break;
  case MB_RETRYCANCEL: choices = {{QMessageBox::Retry, MBID_RETRY}, {QMessageBox::Cancel, MBID_CANCEL}}; break;
  case MB_ABORTRETRYIGNORE:
    choices = {{QMessageBox::Abort, MBID_ABORT}, {QMessageBox::Retry, MBID_RETRY}, {QMessageBox::Ignore, MBID_IGNORE}};
    break;
  case MB_YESNO: choices = {{QMessageBox::Yes, MBID_YES}, {QMessageBox::No, MBID_NO}}; break;
  case MB_YESNOCANCEL:
    choices = {{QMessageBox::Yes, MBID_YES}, {QMessageBox::No, MBID_NO}, {QMessageBox::Cancel, MBID_CANCEL}};
    break;
  case MB_CANCEL: choices = {{QMessageBox::Cancel, MBID_CANCEL}}; break;
  default: choices = {{QMessageBox::Ok, MBID_OK}}; break;
  }
  QMessageBox::StandardButtons buttons;
  for (const Choice &c : choices) buttons |= c.button;
  box.setStandardButtons(buttons);
  int answer = box.exec();
  for (const Choice &c : choices)
    if (answer == c.button) return c.id;
  return choices.size() == 1 ? choices[0].id : MBID_CANCEL;
}
