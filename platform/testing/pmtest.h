// The test interface: drives and reads the window manager from tests. Linked into tests only.
#pragma once
#include <Qt>
#include <string>
#include <vector>

#include "os2.h"

class QWidget;

namespace pmtest {

// Creates the application (offscreen in tests), the anchor block and the queue once.
HAB Init();

// Processes events, posted messages included, until nothing is pending (or maxMs passes).
void RunUntilIdle(int maxMs = 2000);
// Processes events for at least ms milliseconds.
void RunFor(int ms);
// Processes events until pred() holds or maxMs passes; returns pred().
bool RunUntil(bool (*pred)(void *), void *ctx, int maxMs = 5000);

struct MessageBox {
  HWND owner;
  std::string text;
  std::string caption;
  ULONG style;
};
// From now on message boxes are recorded, not shown, and answered with `answer`.
void RecordMessageBoxes(ULONG answer = MBID_OK);
std::vector<MessageBox> TakeMessageBoxes();

// Makes the named call fail once, with `code` (testseam.h lists the names).
void FailNext(const char *call, ULONG code = 0);
void ClearFailures();

// Reading windows.
QWidget *Widget(HWND hwnd);
HWND FromWidget(QWidget *widget);
std::string Text(HWND hwnd);         // the window text (synced from the widget)
std::string WidgetText(HWND hwnd);   // what the widget shows, in the process code page
bool Enabled(HWND hwnd);
bool Visible(HWND hwnd);
bool Checked(HWND hwnd);
ULONG ClassOf(HWND hwnd);
USHORT IdOf(HWND hwnd);
ULONG StyleOf(HWND hwnd);
HWND ParentOf(HWND hwnd);
std::vector<HWND> Children(HWND hwnd);
std::string FontOf(HWND hwnd);       // the effective PP_FONTNAMESIZE
// Position and size in the parent's coordinates (origin lower left), in pixels.
RECTL Geometry(HWND hwnd);
bool IsHandleValid(HWND hwnd);

// Input.
void SetPointerPos(LONG x, LONG y); // desktop coordinates; pins WinQueryPointerPos
void ReleasePointerPos();
void Key(HWND hwnd, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
// The window that has the keyboard focus (a control, or a dialog itself), and a key pressed on
// the keyboard, which goes to that window.
HWND FocusWindow();
void FocusKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
void Click(HWND hwnd, Qt::MouseButton button = Qt::LeftButton);
// Asks the window to close as its close button would.
void CloseWindow(HWND hwnd);

// The area an hour graph draws its points in, in its widget's own coordinates (Qt's: origin at
// the top left, y downwards); false for a window that is no hour graph.
bool HourGraphPlotArea(HWND graph, int *left, int *top, int *width, int *height);

// Saves a picture of the window to $TARSEL_SCREENSHOTS/<name>.png; returns the path or "".
std::string Screenshot(HWND hwnd, const std::string &name);
std::string ScreenshotWidget(QWidget *widget, const std::string &name);

} // namespace pmtest
