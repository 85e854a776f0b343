// The test interface for containers and menus. Linked into tests only.
#pragma once
#include <Qt>
#include <string>
#include <vector>

#include "os2.h"

class QAction;
class QImage;
class QMenu;
class QWidget;

namespace pmtest {

// ---- container ----
struct ContainerRecord {
  const RECORDCORE *record;
  std::string iconText;            // through pszIcon
  std::string nameText;            // through pszName
  HPOINTER icon;                   // hptrIcon
  std::vector<std::string> fields; // each detail column's text, left to right
};
// The records in view order, read through their pointers now.
std::vector<ContainerRecord> ContainerRecords(HWND cnr);
ULONG ContainerWindowAttributes(HWND cnr); // flWindowAttr as last set
std::string ContainerTitleText(HWND cnr);  // the title as stored
// What is on screen now.
enum class ContainerView { Icon, Name, Detail };
ContainerView ContainerShownView(HWND cnr);
// The views that exist so far: each is made the first time it is shown.
std::vector<ContainerView> ContainerViewsMade(HWND cnr);
bool ContainerTitleShown(HWND cnr);
bool ContainerSeparatorShown(HWND cnr);
std::string ContainerShownTitle(HWND cnr);
// The column headings of the detail view as shown; empty when they are hidden.
std::vector<std::string> ContainerHeadings(HWND cnr);
// Each record's text as the current view shows it, in the order the view lays them out
// (top to bottom, then left to right for rows).
std::vector<std::string> ContainerShownTexts(HWND cnr);
// The icon size the current view draws, in pixels (0 for the detail view).
int ContainerIconSize(HWND cnr);
// Records whose text the current view would have to cut: the text needs more room than the
// view gives the item. Empty when every text fits.
std::vector<std::string> ContainerCutTexts(HWND cnr);
// Input to the current view, as a user gives it: a right click on record `row` (or on empty
// space with -1), a key press.
bool ContainerRightClick(HWND cnr, int row);
// A double click with the left button on record `row`.
bool ContainerDoubleClick(HWND cnr, int row);
void ContainerKey(HWND cnr, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
QWidget *ContainerViewWidget(HWND cnr);
// The picture the current view paints for record `row`'s icon (null when none).
QImage ContainerPaintedIcon(HWND cnr, int row);
// A pointer rendered at `size` pixels, to compare with what a view shows.
QImage PointerImage(HPOINTER hptr, int size);

// ---- menus ----
struct MenuItemInfo {
  USHORT id;
  std::string text;
  USHORT style;
  USHORT attr;
  HWND submenu; // NULLHANDLE when the item has none
  HWND menu;    // the menu window the item is in
  int depth;    // 0 for the top level
};
// Every item, submenus after their item (depth first).
std::vector<MenuItemInfo> MenuItems(HWND menu);
bool MenuHasDefault(HWND menu);
USHORT MenuDefaultItem(HWND menu);
ULONG MenuStyle(HWND menu);
std::string MenuFont(HWND menu); // the effective PP_FONTNAMESIZE

// From now on WinPopupMenu hands its menus to a recorder instead of opening them.
struct PopupCall {
  HWND menu, owner;
  LONG x, y, item;
  ULONG flags;
};
void CapturePopups(bool capture);
std::vector<PopupCall> TakePopups();
// Picks an item as the user would (a conditional cascade item stands for its default); the
// WM_COMMAND is posted to the owner and the menu is dismissed. False when the item cannot be
// picked.
bool MenuPick(HWND menu, USHORT id);
void MenuDismiss(HWND menu);
// The menu last handed to WinPopupMenu, while it exists.
HWND LastPopupMenu();
// The QMenu that shows `menu` while it is open (null when it is not shown).
QMenu *MenuWidget(HWND menu);
// The QAction of item `id` in the shown menu `menu` (null when not shown).
QAction *MenuAction(HWND menu, USHORT id);
// Live menu windows (so tests can see that dismissed menus are destroyed).
int LiveMenuCount();

// Messages that reach a window: from now on every message sent or posted to `hwnd` is noted
// before its window procedure sees it; messages in [swallowFirst, swallowLast] with msg
// `swallowMsg` are noted and not passed on.
struct SpiedMessage {
  ULONG msg;
  MPARAM mp1, mp2;
};
void SpyOn(HWND hwnd, ULONG swallowMsg = 0, USHORT swallowFirst = 1, USHORT swallowLast = 0);
void SpyOff(HWND hwnd);
std::vector<SpiedMessage> TakeSpied(HWND hwnd);

// A picture of the window with the popup menus that are open over it, as the user sees them.
std::string ScreenshotWithMenus(HWND hwnd, const std::string &name);

} // namespace pmtest
