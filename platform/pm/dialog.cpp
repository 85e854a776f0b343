// The dialog manager: frames and their controls from templates, the modal loop, and the
// default dialog behaviour.
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <math.h>

#include "pmint.h"

namespace pm {
namespace {

const ControlClass controlClasses[] = {
    {WC_CLASSID(WC_STATIC), CreateStatic, StaticProc},
    {WC_CLASSID(WC_BUTTON), CreateButton, ButtonProc},
    {WC_CLASSID(WC_ENTRYFIELD), CreateEntryField, EntryFieldProc},
    {WC_CLASSID(WC_SPINBUTTON), CreateSpinButton, SpinButtonProc},
    {WC_CLASSID(WC_COMBOBOX), CreateComboBox, ComboBoxProc},
    {WC_CLASSID(WC_MLE), CreateMle, MleProc},
    {WC_CLASSID(WC_CONTAINER), CreateContainer, ContainerProc},
    {WC_CLASSID(WC_NOTEBOOK), CreateNotebook, NotebookProc},
};

// A dialog frame. Closing it asks the dialog procedure (WM_CLOSE); Enter and Escape become
// DID_OK and DID_CANCEL commands. Neither closes anything by itself.
class FrameWidget : public QWidget {
public:
  FrameWidget(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}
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
    if (e->modifiers() & ~(Qt::KeypadModifier)) {
      QWidget::keyPressEvent(e);
      return;
    }
    USHORT cmd = 0;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
      cmd = DID_OK;
    else if (e->key() == Qt::Key_Escape)
      cmd = DID_CANCEL;
    if (!cmd) {
      QWidget::keyPressEvent(e);
      return;
    }
    e->accept();
    if (IsValidHandle(hwnd))
      WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(1 /*CMDSRC_PUSHBUTTON*/, FALSE));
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

extern "C" HWND APIENTRY WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc,
                                      PDLGTEMPLATE pdlgt, PVOID pCreateParams) {
  if (!OnMainThread()) {
    SetLastError(PMERR_CALL_FROM_WRONG_THREAD);
    return NULLHANDLE;
  }
  if (!pdlgt || !pdlgt->items || pdlgt->cItems == 0 || !pfnDlgProc) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return NULLHANDLE;
  }
  QWidget *parentWidget = nullptr;
  if (hwndParent != HWND_DESKTOP) {
    parentWidget = ContainerWidget(hwndParent);
    if (!parentWidget) return NULLHANDLE;
  }
  if (hwndOwner != NULLHANDLE && hwndOwner != HWND_DESKTOP && !IsValidHandle(hwndOwner)) {
    SetLastError(PMERR_INVALID_HWND);
    return NULLHANDLE;
  }

  const DLGITEMTEMPLATE &f = pdlgt->items[0];
  auto frame = std::make_unique<Window>();
  frame->cls = WC_CLASSID(WC_FRAME);
  frame->id = (USHORT)pdlgt->id;
  frame->style = f.style;
  frame->parent = hwndParent;
  frame->owner = hwndOwner;
  frame->proc = pfnDlgProc;
  frame->text = OwnText(f.text);
  frame->isDialog = true;
  if (f.ctlData && f.cbCtlData >= sizeof(ULONG)) frame->frameFlags = *(const ULONG *)f.ctlData;
  for (USHORT i = 0; i < f.cPresParams; ++i) {
    const PRESPARAMTEMPLATE &pp = f.presParams[i];
    if (pp.id == PP_FONTNAMESIZE && pp.font) frame->fontNameSize = pp.font;
    if (pp.id == PP_BACKGROUNDCOLORINDEX) frame->hasBackground = true, frame->backgroundIndex = pp.colorIndex;
    if (pp.id == PP_FOREGROUNDCOLORINDEX) frame->hasForeground = true, frame->foregroundIndex = pp.colorIndex;
  }

  Qt::WindowFlags flags;
  if (!parentWidget) {
    flags = Qt::Window | Qt::CustomizeWindowHint;
    if (frame->frameFlags & FCF_TITLEBAR) flags |= Qt::WindowTitleHint;
    if (frame->frameFlags & (FCF_SYSMENU | FCF_CLOSEBUTTON))
      flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (frame->frameFlags & FCF_MINBUTTON) flags |= Qt::WindowMinimizeButtonHint;
    if (!(frame->frameFlags & (FCF_TITLEBAR | FCF_SYSMENU | FCF_CLOSEBUTTON)))
      flags = Qt::Window | Qt::FramelessWindowHint;
  }
  auto *widget = new FrameWidget(parentWidget, flags);
  widget->setAttribute(Qt::WA_DeleteOnClose, false);
  frame->widget = widget;
  QFont font = FontFromNameSize(frame->fontNameSize.empty() ? EffectiveFont(hwndParent)
                                                             : frame->fontNameSize);
  widget->setFont(font);
  // A dialog unit is a quarter of the font's average character width across and an eighth of
  // its character height down. The templates were laid out for a narrow system font; the
  // fonts that stand in for it here are about a fifth wider and taller for the same average,
  // so the units grow by that much and every text fits its control as it did.
  QFontMetrics fm(font);
  double average = fm.horizontalAdvance(
                       QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) / 52.0;
  frame->pxPerDuX = average * 1.2 / 4.0;
  frame->pxPerDuY = fm.height() * 1.3 / 8.0;
  if (frame->hasBackground) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, ColorFromIndex(frame->backgroundIndex));
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
  }
  double dux = frame->pxPerDuX, duy = frame->pxPerDuY;
  int width = ToPixels(f.cx, dux), height = ToPixels(f.cy, duy);
  widget->setWindowTitle(ToQt(frame->text.c_str()));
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
  Window *fw = FromHandle(hwnd);
  if (!parentWidget) widget->setFixedSize(width, height);
  PlaceWidget(fw, ToPixels(f.x, dux), ToPixels(f.y, duy), width, height);

  QWidget *previousFocusable = nullptr;
  for (USHORT i = 1; i < pdlgt->cItems; ++i) {
    const DLGITEMTEMPLATE &it = pdlgt->items[i];
    const ControlClass *cls = FindClass(WC_CLASSID(it.cls));
    if (!cls) continue;
    auto ctl = std::make_unique<Window>();
    ctl->cls = cls->cls;
    ctl->id = it.id;
    ctl->style = it.style;
    ctl->parent = hwnd;
    ctl->owner = hwnd;
    ctl->proc = cls->proc;
    ctl->text = OwnText(it.text);
    for (USHORT k = 0; k < it.cPresParams; ++k) {
      const PRESPARAMTEMPLATE &pp = it.presParams[k];
      if (pp.id == PP_FONTNAMESIZE && pp.font) ctl->fontNameSize = pp.font;
      if (pp.id == PP_BACKGROUNDCOLORINDEX) ctl->hasBackground = true, ctl->backgroundIndex = pp.colorIndex;
      if (pp.id == PP_FOREGROUNDCOLORINDEX) ctl->hasForeground = true, ctl->foregroundIndex = pp.colorIndex;
    }
    Window *raw = ctl.get();
    HWND hctl = Register(std::move(ctl));
    if (!hctl) continue;
    fw = FromHandle(hwnd);
    fw->children.push_back(hctl);
    QWidget *cw = cls->create(raw, widget, it.ctlData, it.cbCtlData);
    raw = FromHandle(hctl);
    if (!cw || !raw) continue;
    raw->widget = cw;
    cw->setProperty("pm_hwnd", (uint)hctl);
    if (!raw->fontNameSize.empty()) cw->setFont(FontFromNameSize(raw->fontNameSize));
    PlaceWidget(raw, ToPixels(it.x, dux), ToPixels(it.y, duy), ToPixels(it.cx, dux),
                ToPixels(it.cy, duy));
    // An entry field's margin is drawn around the area the template gives it.
    if (raw->cls == WC_CLASSID(WC_ENTRYFIELD) && (it.style & ES_MARGIN))
      cw->setGeometry(cw->geometry().adjusted(-2, -3, 2, 3));
    if (it.style & WS_DISABLED) cw->setEnabled(false);
    if (cw->focusPolicy() != Qt::NoFocus) {
      if (!(it.style & WS_TABSTOP)) cw->setFocusPolicy(Qt::ClickFocus);
      if (previousFocusable) QWidget::setTabOrder(previousFocusable, cw);
      previousFocusable = cw;
    }
    cw->setVisible((it.style & WS_VISIBLE) != 0);
    if (!raw->text.empty()) WinSendMsg(hctl, PMM_TEXTCHANGED, 0, 0);
  }

  ULONG focusMovesBefore = FocusMoves();
  pfnDlgProc(hwnd, WM_INITDLG, 0, (MPARAM)pCreateParams);
  // The focus the dialog has once it is shown: where the dialog procedure put it; on the dialog
  // itself when the procedure sent it outside the dialog (to the desktop, say); and when the
  // procedure left it alone, on the first tab stop, which is where Qt puts it when it
  // activates a window that has no focus of its own.
  if (FocusMoves() != focusMovesBefore && !IsWithin(LastFocusTarget(), hwnd) &&
      IsValidHandle(hwnd))
    widget->setFocus(Qt::OtherFocusReason);
  fw = FromHandle(hwnd);
  if (fw && !fw->dismissed && (fw->style & WS_VISIBLE) && fw->widget) fw->widget->show();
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

extern "C" ULONG APIENTRY WinProcessDlg(HWND hwndDlg) {
  Window *w = FromHandle(hwndDlg);
  if (!w || !w->isDialog) return DID_ERROR;
  if (!w->dismissed) {
    if (w->widget && !w->widget->isVisible()) w->widget->show();
    QPointer<QWidget> ownerWidget;
    if (Window *o = FromHandle(w->owner); o && o->widget && o->widget->isEnabled()) {
      ownerWidget = o->widget;
      ownerWidget->setEnabled(false);
    }
    // The dialog that runs has the keyboard.
    w->widget->activateWindow();
    QEventLoop loop;
    w->modalDepth++;
    w->widget->setProperty("pm_loop", QVariant::fromValue<QObject *>(&loop));
    loop.exec();
    w = FromHandle(hwndDlg);
    if (w && w->widget) w->widget->setProperty("pm_loop", QVariant());
    if (ownerWidget) ownerWidget->setEnabled(true);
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
    WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(3 /*CMDSRC_OTHER*/, FALSE));
    return 0;
  case WM_COMMAND:
    WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
    return 0;
  default:
    return WinDefWindowProc(hwndDlg, msg, mp1, mp2);
  }
}
