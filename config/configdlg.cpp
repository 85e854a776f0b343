// The configuration dialog: a notebook of four pages under three tabs, and OK and Cancel.
#include <string.h>

#include "config/config.h"
#include "core/forecast.h"
#include "core/texts.h"
#include "res/resids.h"

HWND hwndHostsPage, hwndOptionsPage, hwndLogPage, hwndAboutPage;

struct NotebookPageDef {
  ULONG templateId;
  PFNWP proc;
  USHORT style;
  ULONG tabText;    // string id; 0: the page has no tab of its own
  ULONG statusText; // string id; 0: no status text is set
  HWND *handle;
};

static const NotebookPageDef notebookPages[] = {
    {IDD_HOSTSPAGE, PageDlgProc, BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE,
     IDS_TAB_SETTINGS, IDS_PAGE1OF2, &hwndHostsPage},
    {IDD_OPTIONSPAGE, PageDlgProc, BKA_STATUSTEXTON | BKA_AUTOPAGESIZE, 0, IDS_PAGE2OF2,
     &hwndOptionsPage},
    {IDD_LOGPAGE, LogPageDlgProc, BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE, IDS_TAB_LOG,
     0, &hwndLogPage},
    {IDD_ABOUTPAGE, PageDlgProc, BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE, IDS_TAB_ABOUT,
     0, &hwndAboutPage},
};

BOOL OpenConfigDialog(HWND hwndOwner, HPOINTER icon) {
  HWND hwnd = WinLoadDlg(HWND_DESKTOP, hwndOwner, ConfigDlgProc, NULLHANDLE, IDD_CONFIG, &icon);
  if (hwnd == NULLHANDLE) {
    ShowErrorId(IDS_CREATECONFIGWINDOW);
    return FALSE;
  }
  BOOL confirmed = WinProcessDlg(hwnd) == DID_OK;
  WinDestroyWindow(hwnd);
  return confirmed;
}

BOOL BuildNotebook(HWND hwnd) {
  // Handles of an earlier opening must never stand in for pages that fail this time.
  for (const NotebookPageDef &def : notebookPages) *def.handle = NULLHANDLE;

  HWND book = WinWindowFromID(hwnd, IDC_NOTEBOOK);
  for (const NotebookPageDef &def : notebookPages) {
    ULONG pageId = LONGFROMMR(
        WinSendMsg(book, BKM_INSERTPAGE, MPFROMLONG(0), MPFROM2SHORT(def.style, BKA_LAST)));
    char text[STRING_SIZE];
    if (def.statusText && LoadStr(def.statusText, text))
      WinSendMsg(book, BKM_SETSTATUSLINETEXT, MPFROMLONG(pageId), MPFROMP(text));
    if (def.tabText && LoadStr(def.tabText, text))
      WinSendMsg(book, BKM_SETTABTEXT, MPFROMLONG(pageId), MPFROMP(text));

    PVOID pageTemplate = nullptr;
    if (DosGetResource(NULLHANDLE, RT_DIALOG, def.templateId, &pageTemplate) != NO_ERROR)
      return FALSE;
    *def.handle =
        WinCreateDlg(HWND_DESKTOP, NULLHANDLE, def.proc, (PDLGTEMPLATE)pageTemplate, NULL);
    DosFreeResource(pageTemplate);
    WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(pageId), MPFROMHWND(*def.handle));
  }

  // Every major tab gets the size of the longest tab text, measured in the dialog's font;
  // the tilde is measured as a character.
  HPS hps = WinGetPS(hwnd);
  FONTMETRICS metrics;
  memset(&metrics, 0, sizeof(metrics));
  GpiQueryFontMetrics(hps, sizeof(FONTMETRICS), &metrics);
  // In English "~Settings" is the longest; in another language another tab's may be.
  static const ULONG tabTexts[] = {IDS_TAB_SETTINGS, IDS_TAB_LOG, IDS_TAB_ABOUT};
  LONG width = 0, height = 0;
  for (ULONG id : tabTexts) {
    char text[STRING_SIZE];
    if (!LoadStr(id, text)) continue;
    RECTL extent = {0, 0, 1024, 1024};
    WinDrawText(hps, -1, text, &extent, CLR_BLACK, CLR_BLACK, DT_QUERYEXTENT | DT_BOTTOM);
    if (extent.xRight - extent.xLeft > width) width = extent.xRight - extent.xLeft;
    LONG h = (extent.yTop - extent.yBottom) + metrics.lMaxBaselineExt;
    if (h > height) height = h;
  }
  WinReleasePS(hps);
  WinSendMsg(book, BKM_SETDIMENSIONS, MPFROM2SHORT((USHORT)width, (USHORT)height),
             MPFROMSHORT(BKA_MAJORTAB));

  WinSendMsg(book, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(SYSCLR_DIALOGBACKGROUND),
             MPFROMLONG(BKA_BACKGROUNDPAGECOLORINDEX));
  WinSendMsg(book, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(SYSCLR_DIALOGBACKGROUND),
             MPFROMLONG(BKA_BACKGROUNDMAJORCOLORINDEX));

  // The proxy user ID and password are shown, never edited.
  WinEnableWindow(WinWindowFromID(hwndHostsPage, IDC_PROXYUSER), FALSE);
  WinEnableWindow(WinWindowFromID(hwndHostsPage, IDC_PROXYPASSWORD), FALSE);
  return TRUE;
}

MRESULT EXPENTRY ConfigDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
  case WM_INITDLG: {
    // The icon the opener named, through the dialog's creation parameters.
    HPOINTER icon = mp2 ? *(const HPOINTER *)PVOIDFROMMP(mp2) : NULLHANDLE;
    if (icon != NULLHANDLE) {
      WinSendMsg(hwnd, WM_SETICON, MPFROMLONG(icon), 0);
      WinInvalidateRect(hwnd, NULL, TRUE);
    }
    // A missing page template ends the dialog with 0 before it is shown.
    if (!BuildNotebook(hwnd)) WinDismissDlg(hwnd, 0);
    FillPages();
    WinSetFocus(HWND_DESKTOP, WinQueryWindow(hwnd, QW_PARENT));
    return MRFROMLONG(FALSE);
  }

  case WM_COMMAND: {
    USHORT command = SHORT1FROMMP(mp1);
    if (command == DID_OK) CollectPages();
    WinDismissDlg(hwnd, command);
    return 0;
  }

  default:
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

MRESULT EXPENTRY PageDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
  case WM_CLOSE:
    WinDismissDlg(hwnd, 0);
    return 0;
  case WM_COMMAND:
    // Nothing raised inside a page may end the page.
    return 0;
  case WM_CONTROL: {
    // The source buttons follow their fields as the user types.
    USHORT id = SHORT1FROMMP(mp1);
    if (hwnd == hwndHostsPage && SHORT2FROMMP(mp1) == EN_CHANGE && id >= IDC_URL0 &&
        id < IDC_URL0 + SOURCE_COUNT)
      NameSourceButton(id - IDC_URL0);
    return 0;
  }
  default:
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}
