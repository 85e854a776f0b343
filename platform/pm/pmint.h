// Inside the window manager: the window record, the handle table, the control classes and
// the conversions between the system's conventions and Qt's.
#pragma once
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "os2.h"
#include "pmres.h"

class QComboBox;

namespace pm {

// Per-class state of a control; each control file derives its own.
struct ControlState {
  virtual ~ControlState() = default;
};

struct Window {
  HWND hwnd = NULLHANDLE;
  ULONG cls = 0;            // WC_CLASSID(WC_*)
  USHORT id = 0;
  ULONG style = 0;
  HWND parent = NULLHANDLE; // HWND_DESKTOP for top-level windows
  HWND owner = NULLHANDLE;
  PFNWP proc = nullptr;     // the class procedure, or the dialog procedure of a dialog
  QPointer<QWidget> widget;
  std::string text;         // window text in the process code page
  std::unique_ptr<ControlState> state;
  std::vector<HWND> children; // in creation (template, tab) order
  HWND names = NULLHANDLE;    // the control whose accessible name is this window's text

  // Presentation parameters as given; empty/unset means inherited.
  std::string fontNameSize;
  bool hasForeground = false, hasBackground = false;
  LONG foregroundIndex = 0, backgroundIndex = 0;

  // Dialog frames.
  bool isDialog = false;
  bool dismissed = false;
  ULONG result = 0;
  ULONG frameFlags = 0;
  HPOINTER icon = NULLHANDLE;
  double pxPerDuX = 1.0, pxPerDuY = 1.0; // dialog units of this dialog's font
  int modalDepth = 0;

  // Top-level windows: the lower left frame corner last asked for, while the placement waits
  // for the window manager to frame the window.
  bool placePending = false;
  LONG placeX = 0, placeY = 0;
  // Where the window itself was put before it was framed, in Qt's coordinates; the frame the
  // window manager gave it when it was framed; whether it has been made anew to be placed again.
  QPoint placedAt;
  QMargins frameSeen;
  bool remade = false;
};

// ---- handle table (handles.cpp) ---------------------------------------------------------
// All lookups are checked: a stale, foreign or special handle gives null and sets the last
// error to PMERR_INVALID_HWND. Safe on any thread for the check itself; the record may only
// be used on the main thread.
Window *FromHandle(HWND hwnd);
bool IsValidHandle(HWND hwnd);
HWND Register(std::unique_ptr<Window> w);   // assigns w->hwnd
void DestroyTree(HWND hwnd);                 // sends WM_DESTROY, frees children first
bool OnMainThread();
void SetLastError(ULONG err);

// ---- window records (win.cpp) ----------------------------------------------------------
// The QWidget that children of `hwnd` go into (the frame's client area for a dialog);
// null for HWND_DESKTOP.
QWidget *ContainerWidget(HWND hwnd);
// Sends WM_CONTROL with (id, code) to the control's owner.
MRESULT NotifyOwner(Window *w, USHORT code, MPARAM mp2);

// ---- placement and frames (frames.cpp) -------------------------------------------------
// Places w's widget at (x, y, cx, cy), in pixels, origin at the lower left of its parent.
void PlaceWidget(Window *w, LONG x, LONG y, LONG cx, LONG cy);
// Top-level windows: puts the lower left corner of the window manager's frame at (x, y) of the
// desktop (origin lower left), and reads it back. A place that would put any part of the
// frame, title bar included, outside the work area is moved inside it (a monitor unplugged, a
// smaller screen). Where the compositor places windows itself (Wayland), the window goes where
// it puts it, and the place read back is the one last asked for.
void PlaceFrame(Window *w, LONG x, LONG y);
POINTL FrameCorner(Window *w);
// The upper left corner, in Qt's coordinates, that puts `frame` inside `area`, moved as little
// as it can be; a frame larger than the area keeps its upper left corner, and so its title bar,
// inside. A frame that fits keeps its corner exactly.
QPoint KeepInside(const QRect &frame, const QRect &area);
// The desktop's work area in Qt's coordinates: the screen less what panels keep for
// themselves (_NET_WORKAREA), or else the whole screen.
QRect WorkArea();
// The frame around top-level window `window` as the X server has it now (xdisplay.cpp); none
// where the window is not framed or the program is not on X.
QMargins XFrameMargins(WId window);
// Where the X server has window `window`, in root coordinates; (-1, -1) where it cannot say.
QPoint XWindowOrigin(WId window);
// True when an X system tray (the XEmbed kind) owns its selection on the program's display.
bool XTrayOwned();
// True when the platform lets the program place its windows (X); a Wayland compositor does not.
bool CanPlaceWindows();
// Height in pixels of the area children of `hwnd` are placed in (the screen for the desktop).
int ParentHeight(HWND hwnd);
// Screen height in pixels: the height the desktop's y axis is flipped in.
int ScreenHeight();
// The one flip between the system's y and Qt's, every conversion of a y goes through it. In
// an area `height` pixels high the system counts rows up from the bottom edge, Qt down from
// the top one. Given the first row of a span `extent` rows high (a point is a span of one
// row) in either count, it gives the first row of that span in the other: each count's lowest
// row of the span is the other's highest, so the same call turns either way.
inline int FlipY(int height, int y, int extent = 1) { return height - (y + extent); }

// ---- control classes (one file each) --------------------------------------------------
// create() makes the widget for a control from its template item; ctlData may be null.
// The class procedure handles the class's messages on the widget and passes the rest to
// WinDefWindowProc.
using CreateFn = QWidget *(*)(Window *w, QWidget *parent, const void *ctlData, ULONG cbCtlData);
struct ControlClass {
  ULONG cls;
  CreateFn create;
  PFNWP proc;
};
const ControlClass *FindClass(ULONG cls);

QWidget *CreateStatic(Window *, QWidget *, const void *, ULONG);
QWidget *CreateButton(Window *, QWidget *, const void *, ULONG);
QWidget *CreateEntryField(Window *, QWidget *, const void *, ULONG);
QWidget *CreateSpinButton(Window *, QWidget *, const void *, ULONG);
QWidget *CreateComboBox(Window *, QWidget *, const void *, ULONG);
QWidget *CreateMle(Window *, QWidget *, const void *, ULONG);
QWidget *CreateContainer(Window *, QWidget *, const void *, ULONG);
QWidget *CreateNotebook(Window *, QWidget *, const void *, ULONG);
QWidget *CreateListBox(Window *, QWidget *, const void *, ULONG);
QWidget *CreateHourGraph(Window *, QWidget *, const void *, ULONG);
MRESULT EXPENTRY StaticProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY ButtonProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY EntryFieldProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY SpinButtonProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY ComboBoxProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY MleProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY ContainerProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY NotebookProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY ListBoxProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY HourGraphProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY MenuProc(HWND, ULONG, MPARAM, MPARAM);

// Internal messages every class answers (WinDefWindowProc gives the plain behaviour).
// PMM_TEXTCHANGED: w->text was set; show it. PMM_SYNCTEXT: copy what the widget holds
// into w->text before it is read.
#define PMM_TEXTCHANGED 0x0F01
#define PMM_SYNCTEXT 0x0F02

// ---- text, fonts, colours (text.cpp) ---------------------------------------------------
QString ToQt(const char *text, int length = -1);   // process code page to Unicode
std::string FromQt(const QString &text);            // and back; unmapped become '?'
// The program's own texts (string table, templates, menus) are in code page 850; this gives
// one in the process code page, so its letters show as written under any code page.
std::string OwnText(const char *text);
void OwnTextInPlace(char *text, size_t length);
QString MnemonicToQt(const std::string &text);      // "~Settings" -> "&Settings"
// A label in Qt's form ("&" before the mnemonic, "&&" for an ampersand) cut to `width` pixels
// of `metrics`: whole characters and then "…", its mnemonic kept when the letter is still
// shown. A label that fits comes back as it is.
QString ElideLabel(const QString &label, const QFontMetrics &metrics, int width);
QFont FontFromNameSize(const std::string &nameSize); // "9.WarpSans" and friends
std::string EffectiveFont(HWND hwnd);               // own or inherited PP_FONTNAMESIZE
QColor ColorFromIndex(LONG index);
// The colours a control is drawn in, from the desktop's palette and its own presentation
// parameters. The background that the system's controls take by default, white for lists and
// text fields and pale grey for the rest, is the desktop's base or window colour, so a dark
// theme darkens it; its text is the colour the desktop pairs with that background. Any other
// colour a control was given is kept, and a text colour of its own is kept where it can be
// read on its background (4.5:1), else the paired one takes its place.
struct ControlColours {
  QColor back, text;
};
// `ownBack` is the background the control has without a presentation parameter:
// QPalette::Base for lists and text fields, QPalette::Window for the rest.
ControlColours ColoursOf(const Window *w, QPalette::ColorRole ownBack);
// The contrast of two colours as the web's accessibility guidelines measure it, 1 to 21.
double Contrast(const QColor &a, const QColor &b);

// ---- the end of a session (session.cpp) ------------------------------------------------
// From the message queue's creation on, SIGTERM, SIGHUP and SIGINT close the program's
// windows as their close buttons do, and the session manager's request to save sends
// WM_SAVEAPPLICATION to the dialog frames that are up.
void WatchSessionEnd();

// ---- accessibility (access.cpp) ----------------------------------------------------------
// Names every control of dialog `dialog` that shows no text of its own by its label.
void NameControlsByTheirLabels(HWND dialog);
// Names the controls of `page` that are still unnamed by `text`, the page's tab.
void NameUnlabelledControls(HWND page, const std::string &text);
// After a new text of `label`: the control it names takes that text as its name.
void LabelTextChanged(Window *label);
// The platform's own accessible descriptions of its windows and controls, installed once,
// before the first window is made.
void InstallAccessibility();
// The status line: reported as a status bar named by its text; AnnounceStatus tells an
// assistive tool of its new text.
void MarkStatusLine(QWidget *widget);
void AnnounceStatus(QWidget *widget);
// A drop-down list's choice changed: while it has the focus, the focus goes to the new choice.
void AnnounceChoice(QComboBox *combo);

// ---- entry fields (entryfield.cpp) ------------------------------------------------------
// True when every character of `text` has a byte in the process code page.
bool FitsProcessCodePage(const QString &text);
// The desktop's beep, for input a control refuses; counted, so tests can see it.
void Beep();
int BeepCount();

// ---- pointers (pointer.cpp) ------------------------------------------------------------
QIcon IconFromPointer(HPOINTER hptr);
QPixmap PixmapFromPointer(HPOINTER hptr, int size);
bool IsValidPointer(HPOINTER hptr);

// ---- anchor block and queue (queue.cpp, xdisplay.cpp) ----------------------------------
// The anchor block handed out by WinInitialize.
HAB TheAnchorBlock();
// Makes the QApplication on the platform the session asks for; false when its display
// cannot be had, which WinQueryDisplayFailure then tells.
bool CreateApplication();
// The Qt platform for a session with these variables (null: not set): null when
// QT_QPA_PLATFORM names one itself, else "xcb" when there is an X display, "wayland" when
// there is only a Wayland one, and "xcb" when there is neither, whose probe then says so.
const char *ChooseQtPlatform(const char *qtPlatform, const char *display,
                             const char *waylandDisplay);

} // namespace pm
