// The keyboard focus: which window has it.
#include <QApplication>
#include <QWidget>

#include "pmint.h"

using namespace pm;

extern "C" BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus) {
  if (hwndNewFocus == HWND_DESKTOP || hwndNewFocus == NULLHANDLE) {
    // The focus goes to the desktop: none of the program's windows keeps it.
    if (QWidget *f = QApplication::focusWidget()) f->clearFocus();
    return TRUE;
  }
  Window *w = FromHandle(hwndNewFocus);
  if (!w || !w->widget) return FALSE;
  if (w->widget->isWindow())
    w->widget->activateWindow();
  else
    w->widget->setFocus(Qt::OtherFocusReason);
  return TRUE;
}
