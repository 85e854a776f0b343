// The dialog manager: frames and their controls from templates, the modal loop, and the
// default dialog behaviour.
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <math.h>
#include <string.h>

#include "catalog.h"
#include "pmint.h"
#include "testseam.h"

namespace pm {
namespace {

const ControlClass controlClasses[] = {
    {WC_CLASSID(WC_STATIC), CreateStatic, StaticProc},
    {WC_CLASSID(WC_BUTTON), CreateButton, ButtonProc},
    {WC_CLASSID(WC_ENTRYFIELD), CreateEntryField, EntryFieldProc},
    {WC_CLASSID(WC_SPINBUTTON), CreateSpinButton, SpinButtonProc},
    {WC_CLASSID(WC_COMBOBOX), CreateComboBox, ComboBoxProc},
    {WC_CLASSID(WC_MLE), CreateMle, MleProc},
    {WC_CLASSID(WC_LISTBOX), CreateListBox, ListBoxProc},
    {WC_CLASSID(WC_HOURGRAPH), CreateHourGraph, HourGraphProc},
    {WC_CLASSID(WC_CONTAINER), CreateContainer, ContainerProc},
    {WC_CLASSID(WC_NOTEBOOK), CreateNotebook, NotebookProc},
};

// The push button Return presses in dialog `hwnd`: its visible, enabled BS_DEFAULT button;
// DID_OK when it has none.
USHORT DefaultCommand(HWND hwnd) {
  Window *fw = FromHandle(hwnd);
  if (!fw) return DID_OK;
  for (HWND c : fw->children) {
    Window *w = FromHandle(c);
    if (!w || w->cls != WC_CLASSID(WC_BUTTON) || !(w->style & BS_DEFAULT)) continue;
    if ((w->style & BS_PRIMARYSTYLES) != BS_PUSHBUTTON) continue;
    if (w->widget && w->widget->isEnabled() && w->widget->isVisible()) return w->id;
  }
  return DID_OK;
}

// A dialog frame. Closing it asks the dialog procedure (WM_CLOSE); Escape becomes DID_CANCEL
// and Return the default push button's command. Neither closes anything by itself.
//
// A key reaches the frame when the control with the focus does not use it: an open combo
// list takes its own Escape, and a line field hands Return on. A dialog inside another one, a
// notebook page say, is part of that dialog for these keys: they go on to the outer frame, as
// the dialog manager sends them to the dialog the user sees, not to the page.
class FrameWidget : public QWidget {
public:
  FrameWidget(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    // Described as a window to an assistive tool (access.cpp).
    setProperty("pm_frame", true);
    // The control with the focus always shows it, as on the system the templates were made
    // for, however the focus came there; the toolkit's styles would draw it only after a key
    // had moved it, and a click or the program's own move hides it again.
    if (isWindow())
      connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now || now->window() != this) return;
        setAttribute(Qt::WA_KeyboardFocusChange);
        now->update();
      });
  }
  HWND hwnd = NULLHANDLE;

protected:
  void closeEvent(QCloseEvent *e) override {
    e->ignore();
    // A disabled frame, the owner of a running modal dialog among them, takes no close
    // request, whether from the window manager's button or a task bar's.
    if (!isEnabled()) return;
    if (IsValidHandle(hwnd)) WinSendMsg(hwnd, WM_CLOSE, 0, 0);
  }
  void keyPressEvent(QKeyEvent *e) override {
    bool plain = !(e->modifiers() & ~(Qt::KeypadModifier));
    bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (plain && isWindow() && e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F12) {
      USHORT vk = (USHORT)(VK_F1 + (e->key() - Qt::Key_F1));
      if (IsValidHandle(hwnd) &&
          LONGFROMMR(WinSendMsg(hwnd, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, vk)))) {
        e->accept();
        return;
      }
    }
    if (!plain || (!enter && e->key() != Qt::Key_Escape)) {
      QWidget::keyPressEvent(e);
      return;
    }
    if (!isWindow()) {
      e->ignore();
      return;
    }
    e->accept();
    QWidget *focus = QApplication::focusWidget();
    if (enter && focus && isAncestorOf(focus)) {
      // A push button with the focus is pressed by Return itself; a multi-line field keeps
      // its Return.
      if (auto *button = qobject_cast<QPushButton *>(focus)) {
        if (button->isEnabled()) button->click();
        return;
      }
      if (qobject_cast<QPlainTextEdit *>(focus)) return;
    }
    USHORT cmd = enter ? DefaultCommand(hwnd) : (USHORT)DID_CANCEL;
    if (IsValidHandle(hwnd))
      WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  }
};

int ToPixels(double units, double perUnit) { return (int)lround(units * perUnit); }

} // namespace

const ControlClass *FindClass(ULONG cls) {
  for (const ControlClass &c : controlClasses)
    if (c.cls == cls) return &c;
  return nullptr;
}

} // namespace pm

using namespace pm;

// ---- building a dialog from its template ----------------------------------------------------

namespace pm {
namespace {

// The parent's widget for the frame (null for the desktop), once the call itself is sound.
bool CheckDialogCall(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, PDLGTEMPLATE pdlgt,
                     QWidget **parentWidget) {
  if (!OnMainThread()) {
    SetLastError(PMERR_CALL_FROM_WRONG_THREAD);
    return false;
  }
  if (!pdlgt || !pdlgt->items || pdlgt->cItems == 0 || !pfnDlgProc) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return false;
  }
  *parentWidget = nullptr;
  if (hwndParent != HWND_DESKTOP) {
    *parentWidget = ContainerWidget(hwndParent);
    if (!*parentWidget) return false;
  }
  if (hwndOwner != NULLHANDLE && hwndOwner != HWND_DESKTOP && !IsValidHandle(hwndOwner)) {
    SetLastError(PMERR_INVALID_HWND);
    return false;
  }
  return true;
}

// The window record of one template item, frame or control, with its presentation parameters.
std::unique_ptr<Window> RecordFromItem(const DLGTEMPLATE &t, USHORT index, ULONG cls,
                                       HWND parent, HWND owner, PFNWP proc) {
  const DLGITEMTEMPLATE &item = t.items[index];
  auto w = std::make_unique<Window>();
  w->cls = cls;
  w->id = item.id;
  w->style = item.style;
  w->parent = parent;
  w->owner = owner;
  w->proc = proc;
  // The user's language where its catalog has the text, else the template's English.
  if (!item.text || !*item.text ||
      !cat::Translate(cat::DialogItemContext(t, index), item.text, strlen(item.text), &w->text))
    w->text = OwnText(item.text);
  for (USHORT i = 0; i < item.cPresParams; ++i) {
    const PRESPARAMTEMPLATE &pp = item.presParams[i];
    if (pp.id == PP_FONTNAMESIZE && pp.font) w->fontNameSize = pp.font;
    if (pp.id == PP_BACKGROUNDCOLORINDEX) w->hasBackground = true, w->backgroundIndex = pp.colorIndex;
    if (pp.id == PP_FOREGROUNDCOLORINDEX) w->hasForeground = true, w->foregroundIndex = pp.colorIndex;
  }
  return w;
}

// The window manager's decorations a frame asks for with its FCF_* flags; a frame inside
// another window has none.
Qt::WindowFlags FrameWindowFlags(ULONG frameFlags, bool topLevel) {
  if (!topLevel) return {};
  if (!(frameFlags & (FCF_TITLEBAR | FCF_SYSMENU | FCF_CLOSEBUTTON)))
    return Qt::Window | Qt::FramelessWindowHint;
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
  if (frameFlags & FCF_TITLEBAR) flags |= Qt::WindowTitleHint;
  if (frameFlags & (FCF_SYSMENU | FCF_CLOSEBUTTON))
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (frameFlags & FCF_MINBUTTON) flags |= Qt::WindowMinimizeButtonHint;
  return flags;
}

// A dialog unit is a quarter of the font's average character width across and an eighth of
// its character height down. The templates were laid out for a narrow system font; the
// fonts that stand in for it here are about a fifth wider and taller for the same average,
// so the units grow by that much and every text fits its control as it did.
void SetDialogUnits(Window *frame, const QFont &font) {
  QFontMetrics fm(font);
  double average = fm.horizontalAdvance(
                       QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) / 52.0;
  frame->pxPerDuX = average * 1.2 / 4.0;
  frame->pxPerDuY = fm.height() * 1.3 / 8.0;
}

// The frame from the template's first item, registered and placed; NULLHANDLE on failure.
HWND CreateFrame(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, const DLGTEMPLATE &t,
                 QWidget *parentWidget) {
  const DLGITEMTEMPLATE &f = t.items[0];
  auto frame = RecordFromItem(t, 0, WC_CLASSID(WC_FRAME), hwndParent, hwndOwner, pfnDlgProc);
  frame->id = (USHORT)t.id;
  frame->isDialog = true;
  if (f.ctlData && f.cbCtlData >= sizeof(ULONG)) frame->frameFlags = *(const ULONG *)f.ctlData;

  auto *widget = new FrameWidget(parentWidget, FrameWindowFlags(frame->frameFlags, !parentWidget));
  widget->setAttribute(Qt::WA_DeleteOnClose, false);
  frame->widget = widget;
  QFont font = FontFromNameSize(frame->fontNameSize.empty() ? EffectiveFont(hwndParent)
                                                             : frame->fontNameSize);
  widget->setFont(font);
  SetDialogUnits(frame.get(), font);
  if (frame->hasBackground) {
    ControlColours c = ColoursOf(frame.get(), QPalette::Window);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, c.back);
    pal.setColor(QPalette::WindowText, c.text);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
  }
  widget->setWindowTitle(ToQt(frame->text.c_str()));
  double dux = frame->pxPerDuX, duy = frame->pxPerDuY;

  HWND hwnd = Register(std::move(frame));
  if (!hwnd) {
    delete widget;
    SetLastError(PMERR_INSUFFICIENT_MEMORY);
    return NULLHANDLE;
  }
  widget->hwnd = hwnd;
  if (parentWidget) {
    if (Window *p = FromHandle(hwndParent)) p->children.push_back(hwnd);
  }
  int width = ToPixels(f.cx, dux), height = ToPixels(f.cy, duy);
  if (!parentWidget) widget->setFixedSize(width, height);
  PlaceWidget(FromHandle(hwnd), ToPixels(f.x, dux), ToPixels(f.y, duy), width, height);
  return hwnd;
}

// One control of the dialog from its template item. An item of an unknown class, or one
// that cannot be made, is left out and the dialog goes on without it.
void CreateControl(HWND hwnd, const DLGTEMPLATE &t, USHORT index) {
  const DLGITEMTEMPLATE &it = t.items[index];
  const ControlClass *cls = FindClass(WC_CLASSID(it.cls));
  Window *fw = FromHandle(hwnd);
  if (!cls || !fw) return;
  QWidget *frameWidget = fw->widget;
  double dux = fw->pxPerDuX, duy = fw->pxPerDuY;
  auto ctl = RecordFromItem(t, index, cls->cls, hwnd, hwnd, cls->proc);
  Window *raw = ctl.get();
  HWND hctl = Register(std::move(ctl));
  if (!hctl) return;
  FromHandle(hwnd)->children.push_back(hctl);
  QWidget *cw = cls->create(raw, frameWidget, it.ctlData, it.cbCtlData);
  raw = FromHandle(hctl);
  if (!cw || !raw) return;
  raw->widget = cw;
  cw->setProperty("pm_hwnd", (uint)hctl);
  if (!raw->fontNameSize.empty()) cw->setFont(FontFromNameSize(raw->fontNameSize));
  PlaceWidget(raw, ToPixels(it.x, dux), ToPixels(it.y, duy), ToPixels(it.cx, dux),
              ToPixels(it.cy, duy));
  // An entry field's margin is drawn around the area the template gives it.
  if (raw->cls == WC_CLASSID(WC_ENTRYFIELD) && (it.style & ES_MARGIN))
    cw->setGeometry(cw->geometry().adjusted(-2, -3, 2, 3));
  if (it.style & WS_DISABLED) cw->setEnabled(false);
  if (cw->focusPolicy() != Qt::NoFocus && !(it.style & WS_TABSTOP))
    cw->setFocusPolicy(Qt::ClickFocus);
  cw->setVisible((it.style & WS_VISIBLE) != 0);
  if (!raw->text.empty()) WinSendMsg(hctl, PMM_TEXTCHANGED, 0, 0);
}

// Template order is tab order.
void ChainTabOrder(HWND hwnd) {
  Window *fw = FromHandle(hwnd);
  if (!fw) return;
  QWidget *previous = nullptr;
  for (HWND c : fw->children) {
    Window *w = FromHandle(c);
    if (!w || !w->widget || w->widget->focusPolicy() == Qt::NoFocus) continue;
    if (previous) QWidget::setTabOrder(previous, w->widget);
    previous = w->widget;
  }
}

// The first control Tab reaches from the frame itself, as Qt's tab chain orders them.
QWidget *FirstTabStop(QWidget *frame) {
  for (QWidget *w = frame->nextInFocusChain(); w && w != frame; w = w->nextInFocusChain()) {
    if (!frame->isAncestorOf(w) || w->focusProxy()) continue;
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(frame)) return w;
  }
  return nullptr;
}

// WM_INITDLG answers TRUE when the dialog procedure has put the focus where it wants it;
// then it stays there, or on the dialog itself when the procedure sent it outside the dialog
// (to the desktop, say). FALSE leaves the focus to the dialog manager: the first tab stop.
void SetFirstFocus(HWND hwnd, bool procedureChoseFocus) {
  Window *fw = FromHandle(hwnd);
  if (!fw || !fw->widget) return;
  QWidget *frame = fw->widget;
  if (procedureChoseFocus) {
    QWidget *chosen = frame->focusWidget();
    if (!chosen || (chosen != frame && !frame->isAncestorOf(chosen)))
      frame->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (QWidget *first = FirstTabStop(frame))
    first->setFocus(Qt::OtherFocusReason);
  else
    frame->setFocus(Qt::OtherFocusReason);
}

// A dialog made visible by its template is shown, unless WM_INITDLG already dismissed it.
void ShowUnlessDismissed(HWND hwnd) {
  Window *fw = FromHandle(hwnd);
  if (fw && !fw->dismissed && (fw->style & WS_VISIBLE) && fw->widget) fw->widget->show();
}

} // namespace
} // namespace pm

extern "C" HWND APIENTRY WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc,
                                      PDLGTEMPLATE pdlgt, PVOID pCreateParams) {
  QWidget *parentWidget = nullptr;
  if (!CheckDialogCall(hwndParent, hwndOwner, pfnDlgProc, pdlgt, &parentWidget)) return NULLHANDLE;
  HWND hwnd = CreateFrame(hwndParent, hwndOwner, pfnDlgProc, *pdlgt, parentWidget);
  if (!hwnd) return NULLHANDLE;
  for (USHORT i = 1; i < pdlgt->cItems; ++i) CreateControl(hwnd, *pdlgt, i);
  ChainTabOrder(hwnd);
  NameControlsByTheirLabels(hwnd);
  MRESULT reply = pfnDlgProc(hwnd, WM_INITDLG, 0, (MPARAM)pCreateParams);
  SetFirstFocus(hwnd, LONGFROMMR(reply) != FALSE);
  ShowUnlessDismissed(hwnd);
  return hwnd;
}

extern "C" HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc,
                                    HMODULE hmod, ULONG idDlg, PVOID pCreateParams) {
  if (InjectedFailure("WinLoadDlg", idDlg, nullptr)) {
    SetLastError(PMERR_RESOURCE_NOT_FOUND);
    return NULLHANDLE;
  }
  PVOID tmpl = nullptr;
  if (DosGetResource(hmod, RT_DIALOG, idDlg, &tmpl) != NO_ERROR) {
    SetLastError(PMERR_RESOURCE_NOT_FOUND);
    return NULLHANDLE;
  }
  HWND hwnd = WinCreateDlg(hwndParent, hwndOwner, pfnDlgProc, (PDLGTEMPLATE)tmpl, pCreateParams);
  DosFreeResource(tmpl);
  return hwnd;
}

namespace pm {
namespace {
// When a modal dialog ends, the keyboard goes back to the control that had it, in its own
// window. Left to the window manager, the window that comes up next need not be that one
// (an assistive tool's own window, say), and then no key reaches the program until a click.
void RestoreFocus(QWidget *hadFocus, QWidget *dialog) {
  if (!hadFocus || (dialog && (hadFocus == dialog || dialog->isAncestorOf(hadFocus)))) return;
  if (!hadFocus->isVisible() || !hadFocus->isEnabled()) return;
  QWidget *window = hadFocus->window();
  window->activateWindow();
  hadFocus->setFocus(Qt::OtherFocusReason);
}
} // namespace
} // namespace pm

extern "C" ULONG APIENTRY WinProcessDlg(HWND hwndDlg) {
  Window *w = FromHandle(hwndDlg);
  if (!w || !w->isDialog) return DID_ERROR;
  if (!w->dismissed) {
    // The window the keyboard was in before; it gets it back when the dialog ends.
    QPointer<QWidget> hadFocus = QApplication::focusWidget();
    if (w->widget && !w->widget->isVisible()) w->widget->show();
    QPointer<QWidget> ownerWidget;
    if (Window *o = FromHandle(w->owner); o && o->widget && o->widget->isEnabled()) {
      ownerWidget = o->widget;
      ownerWidget->setEnabled(false);
      w->widget->setProperty("pm_disabled_owner", QVariant::fromValue<QObject *>(o->widget));
    }
    // The dialog that runs has the keyboard.
    w->widget->activateWindow();
    QEventLoop loop;
    w->modalDepth++;
    w->widget->setProperty("pm_loop", QVariant::fromValue<QObject *>(&loop));
    loop.exec();
    w = FromHandle(hwndDlg);
    if (w && w->widget) w->widget->setProperty("pm_loop", QVariant());
    if (w && w->widget) w->widget->setProperty("pm_disabled_owner", QVariant());
    if (ownerWidget) ownerWidget->setEnabled(true);
    RestoreFocus(hadFocus, w ? w->widget.data() : nullptr);
    if (!w) return DID_ERROR;
    w->modalDepth--;
  }
  w->dismissed = false;
  return w->result;
}

extern "C" BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  Window *w = FromHandle(hwndDlg);
  if (!w || !w->isDialog) return FALSE;
  w->dismissed = true;
  w->result = usResult;
  if (w->widget) {
    // The owner takes input again before the dialog goes, so that the window manager's focus,
    // which goes back to the owner when the dialog disappears, is taken and not refused.
    if (auto *owner = qobject_cast<QWidget *>(w->widget->property("pm_disabled_owner").value<QObject *>()))
      owner->setEnabled(true);
    w->widget->hide();
    if (auto *loop = qobject_cast<QEventLoop *>(w->widget->property("pm_loop").value<QObject *>()))
      loop->quit();
  }
  return TRUE;
}

extern "C" MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
  case WM_INITDLG:
    return MRFROMLONG(FALSE);
  case WM_CLOSE:
    WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    return 0;
  case WM_COMMAND:
    WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
    return 0;
  default:
    return WinDefWindowProc(hwndDlg, msg, mp1, mp2);
  }
}
