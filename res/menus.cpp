// Menu 500: the main window's popup menu. The check marks are set at run time, so every item
// starts with no attributes.
#include "os2.h"
#include "pmres.h"
#include "resids.h"
#include "resources.h"

#define COUNT(a) (USHORT)(sizeof(a) / sizeof((a)[0]))

static const PRESPARAMTEMPLATE popupPresParams[] = {
    {PP_FONTNAMESIZE, 0, "9.WarpSans"},
};

static const MENUITEMTEMPLATE viewsItems[] = {
    {IDM_VIEW_ICON, "ICON", MIS_TEXT, 0, nullptr, 0},
    {IDM_VIEW_NAME, "NAME", MIS_TEXT, 0, nullptr, 0},
    {IDM_VIEW_DETAIL, "DETAIL", MIS_TEXT, 0, nullptr, 0},
};

static const MENUITEMTEMPLATE refreshItems[] = {
    {IDM_SOURCE0, "~USAToday", MIS_TEXT, 0, nullptr, 0},
    {IDM_SOURCE1, "~CNN", MIS_TEXT, 0, nullptr, 0},
    {IDM_SOURCE2, "~Rambler", MIS_TEXT, 0, nullptr, 0},
};

static const MENUITEMTEMPLATE popupItems[] = {
    {IDM_SETTINGS, "~Settings", MIS_TEXT, 0, nullptr, 0},
    {0xFFFF, "~Views", MIS_TEXT | MIS_SUBMENU, 0, viewsItems, COUNT(viewsItems)},
    {IDM_REFRESH, "~Refresh", MIS_TEXT | MIS_SUBMENU, 0, refreshItems, COUNT(refreshItems)},
    // Last, so that the keys that reach the items above stay as they were.
    {IDM_DAYDETAILS, "~Day details", MIS_TEXT, 0, nullptr, 0},
};

static const MENUTEMPLATE popupMenu = {
    IDM_POPUP, 850, popupPresParams, COUNT(popupPresParams), popupItems, COUNT(popupItems),
};

const MENUTEMPLATE *const appMenus[] = {&popupMenu};
const ULONG appMenuCount = sizeof(appMenus) / sizeof(appMenus[0]);
