// The main window: the forecast container, the status line and the popup menu.
#include <stdio.h>
#include <string.h>

#include "app/autorefresh.h"
#include "app/daydetails.h"
#include "app/mainwnd.h"
#include "app/panel.h"
#include "app/refresh.h"
#include "app/tarsel.h"
#include "app/view.h"
#include "config/config.h"
#include "core/dates.h"
#include "core/eventlog.h"
#include "core/settings.h"
#include "net/sourcename.h"
#include "res/resids.h"

HWND hwndMain;

#pragma GCC diagnostic ignored "-Wformat-nonliteral"


// The window's place, kept for the next start. A desktop that does not let a program place
// its windows does not tell it where they are either; the stored place then stays.
static void RecordWindowPos(HWND hwnd) {
  SWP swp;
  if (WinQueryWindowPos(hwnd, &swp)) {
    settings.windowX = swp.x;
    settings.windowY = swp.y;
  }
}

USHORT SourceMenuItem(unsigned source) {
  return (USHORT)(IDM_SOURCE0 + (source < SOURCE_COUNT ? source : SOURCE_COUNT - 1));
}

int MenuItemSource(USHORT item) {
  return item >= IDM_SOURCE0 && item < IDM_SOURCE0 + SOURCE_COUNT ? item - IDM_SOURCE0 : -1;
}

// Lives for the whole run; only flWindowAttr is ever filled.
static CNRINFO viewInfo;

static ULONG ViewAttributes(ULONG command) {
  switch (command) {
  case IDM_VIEW_ICON: return CV_ICON | CA_CONTAINERTITLE | CA_TITLESEPARATOR;
  case IDM_VIEW_NAME: return CV_NAME | CA_CONTAINERTITLE | CA_TITLESEPARATOR;
  default: return CV_DETAIL | CA_DETAILSVIEWTITLES;
  }
}

// A source whose URL is not its default is offered under what it fetches from, each item
// with a name and a mnemonic of its own in the submenu.
static void NameSourceItems(HWND submenu, char (*urls)[sizeof(settings.url[0])]) {
  char own[SOURCE_COUNT][SOURCE_NAME_SIZE], names[SOURCE_COUNT][SOURCE_NAME_SIZE];
  const char *fields[SOURCE_COUNT], *ownNames[SOURCE_COUNT];
  for (int i = 0; i < SOURCE_COUNT; ++i) {
    urls[i][sizeof(settings.url[0]) - 1] = '\0';
    own[i][0] = '\0';
    WinSendMsg(submenu, MM_QUERYITEMTEXT, MPFROM2SHORT(SourceMenuItem((unsigned)i), sizeof(own[i])),
               MPFROMP(own[i]));
    fields[i] = urls[i];
    ownNames[i] = own[i];
  }
  unsigned named = NameSources(fields, ownNames, nullptr, names);
  for (int i = 0; i < SOURCE_COUNT; ++i)
    if (named & (1u << i))
      WinSendMsg(submenu, MM_SETITEMTEXT, MPFROMSHORT(SourceMenuItem((unsigned)i)), MPFROMP(names[i]));
}

// Where the popup menu opens, in the container's coordinates. Asked for with the mouse, it
// opens at the pointer, and only while the pointer is over the container. Asked for with the
// keyboard, the pointer may be anywhere: it opens in the middle of the record under the focus,
// or at the container's top left corner when no record has the focus.
static BOOL PopupPosition(HWND container, PRECORDCORE record, POINTL *pt) {
  RECTL rect;
  WinQueryWindowRect(container, &rect);
  if (WinQueryCnrContextFromKeyboard(container)) {
    pt->x = rect.xLeft;
    pt->y = rect.yTop;
    QUERYRECORDRECT query;
    memset(&query, 0, sizeof(query));
    query.cb = sizeof(query);
    query.pRecord = record;
    query.fsExtent = CMA_ICON | CMA_TEXT;
    RECTL at;
    if (record && WinSendMsg(container, CM_QUERYRECORDRECT, MPFROMP(&at), MPFROMP(&query))) {
      pt->x = (at.xLeft + at.xRight) / 2;
      pt->y = (at.yBottom + at.yTop) / 2;
    }
    return TRUE;
  }
  WinQueryPointerPos(HWND_DESKTOP, pt);
  if (!WinMapWindowPoints(HWND_DESKTOP, container, pt, 1)) return FALSE;
  return WinPtInRect(WinQueryAnchorBlock(container), &rect, pt);
}

// The day the popup menu was last asked for over, for its "Day details"; -1 for none, when
// the item stands for today. A pick of the item uses it up.
static int popupDay = -1;

// Today among the stored days, the first that is not past; -1 when every day is past or the
// forecast has none.
static int TodaysDay() {
  LockSettings();
  int day = TodayIndex(&forecast, LocalToday());
  UnlockSettings();
  return day;
}

HWND LoadMainMenu(HWND hwnd, BOOL cascade) {
  HWND menu = WinLoadMenu(hwnd, NULLHANDLE, IDM_POPUP);
  if (!menu) return NULLHANDLE;
  if (TodaysDay() < 0)
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(IDM_DAYDETAILS, TRUE),
               MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
  LockSettings();
  ULONG view = settings.viewCommand;
  uint16_t source = settings.source;
  char urls[SOURCE_COUNT][sizeof(settings.url[0])];
  memcpy(urls, settings.url, sizeof(urls));
  UnlockSettings();
  WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(LOUSHORT(view), TRUE),
             MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
  USHORT sourceItem = SourceMenuItem(source);
  WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(sourceItem, TRUE),
             MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));

  MENUITEM item;
  memset(&item, 0, sizeof(item));
  WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(IDM_REFRESH, TRUE), MPFROMP(&item));
  if (item.hwndSubMenu) {
    if (cascade)
      WinSetWindowBits(item.hwndSubMenu, QWL_STYLE, MS_CONDITIONALCASCADE, MS_CONDITIONALCASCADE);
    WinSendMsg(item.hwndSubMenu, MM_SETDEFAULTITEMID, MPFROMSHORT(sourceItem), 0);
    NameSourceItems(item.hwndSubMenu, urls);
  }
  return menu;
}

static void ShowPopupMenu(HWND hwnd, PRECORDCORE record) {
  HWND container = WinWindowFromID(hwnd, IDC_CONTAINER);
  HWND menu = LoadMainMenu(hwnd, TRUE);
  if (!menu) return;

  POINTL pt;
  if (!PopupPosition(container, record, &pt)) {
    WinDestroyWindow(menu);
    return;
  }
  popupDay = DayOfRecord(record);

  WinPopupMenu(container, hwnd, menu, pt.x, pt.y, IDM_SETTINGS,
               PU_SELECTITEM | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_KEYBOARD);
}

// A refresh by hand. One refused because another runs changes nothing but the box; one
// whose thread could not start has left its line in the log.
static void RefreshFrom(HWND hwnd, int source) {
  switch (StartRefresh(hwnd, source)) {
  case REFRESH_BUSY: ShowErrorId(IDS_REFRESHRUNNING); break;
  case REFRESH_NOT_STARTED: WinInvalidateRect(hwnd, nullptr, FALSE); break;
  default: break;
  }
}

static void Command(HWND hwnd, USHORT id) {
  int source = MenuItemSource(id);
  if (source >= 0) {
    RefreshFrom(hwnd, source);
    UpdatePanel(hwnd);
    return;
  }
  switch (id) {
  case IDM_SETTINGS:
    // Only OK changed the record; the view follows it at once (a change of units shows now),
    // and so does the next refresh by itself.
    if (OpenConfigDialog(hwnd, conditionIcons[CONDITION_SUNNY])) {
      FillForecastView();
      ScheduleRefresh(hwnd);
      UpdatePanel(hwnd);
    }
    break;
  case IDM_VIEW_ICON:
  case IDM_VIEW_NAME:
  case IDM_VIEW_DETAIL:
    settings.viewCommand = id;
    viewInfo.flWindowAttr = ViewAttributes(id);
    WinSendDlgItemMsg(hwnd, IDC_CONTAINER, CM_SETCNRINFO, MPFROMP(&viewInfo),
                      MPFROMLONG(CMA_FLWINDOWATTR));
    UpdatePanel(hwnd);
    break;
  case IDM_QUIT:
    QuitFromPanel(hwnd);
    break;
  case IDM_DAYDETAILS: {
    // The day the menu was asked for over; from the panel's menu, or over no day, today.
    int day = popupDay >= 0 ? popupDay : TodaysDay();
    popupDay = -1;
    if (day >= 0) OpenDayDetails(hwnd, day);
    break;
  }
  default:
    break;
  }
}

// Why the days are shown again, for what the status line then says of them.
enum ShowReason {
  SHOW_AT_START,    // the stored forecast, as the window opens
  SHOW_AFTER_RUN,   // a refresh ended, well or not
  SHOW_AT_MIDNIGHT, // a day has passed
};

// The status line of the days on screen: when they were fetched, as the window opens, and
// that the forecast is out of date once every day of it is past. After a failed refresh it
// keeps saying so.
static void ShowForecastAge(HWND hwnd, int shown, ShowReason reason) {
  LockSettings();
  int stored = forecast.dayCount;
  int64_t lastRefresh = forecast.fetched;
  int32_t failed = refreshStatus.failed;
  UnlockSettings();
  char text[STRING_SIZE];
  if (stored > 0 && shown == 0) {
    if (reason == SHOW_AFTER_RUN && failed) return;
    if (LoadStr(IDS_OUTOFDATE, text)) WinSetDlgItemText(hwnd, IDC_STATUS, text);
    return;
  }
  if (reason != SHOW_AT_START || shown == 0) return;
  char when[64], format[STRING_SIZE];
  if (!FormatLocalTime(lastRefresh, when, sizeof(when)) || !LoadStr(IDS_FORECASTOF, format))
    return;
  snprintf(text, sizeof(text), format, when);
  WinSetDlgItemText(hwnd, IDC_STATUS, text);
}

// Set once the stored forecast has been shown as the window opened.
static int forecastShown;

// Rebuilds the view and keeps the forecast current from there: the past hours dropped, the
// status line, the alarm at midnight when the days have dates, and the next refresh by
// itself.
static void ShowForecast(HWND hwnd, ShowReason reason) {
  // The hours before the one that holds now are dropped, as the days before today are not
  // shown.
  DATETIME now;
  if (DosGetDateTime(&now) == NO_ERROR) {
    LockSettings();
    DropPastHours(&forecast, (uint32_t)now.year * 10000 + now.month * 100 + now.day,
                  now.hours * 60 + now.minutes);
    UnlockSettings();
  }
  int shown = FillForecastView();
  ShowForecastAge(hwnd, shown, reason);
  LockSettings();
  int dated = FirstDayDate(&forecast) != 0;
  UnlockSettings();
  ScheduleMidnight(hwnd, dated && shown > 0);
  ScheduleRefresh(hwnd);
  UpdatePanel(hwnd);
  if (reason == SHOW_AFTER_RUN) TellOfRain();
}

// The status line: a refresh's progress text when `textId` names one, else the record's
// status text. The progress text becomes the record's status text too, as it always was,
// so a close during the run saves the last one shown.
static void ShowStatus(HWND hwnd, ULONG textId) {
  char text[sizeof(refreshStatus.text)];
  if (textId != 0) {
    char loaded[STRING_SIZE];
    CopyText(text, LoadStr(textId, loaded) ? loaded : "", sizeof(text));
    LockSettings();
    CopyText(refreshStatus.text, text, sizeof(refreshStatus.text));
    UnlockSettings();
  } else {
    LockSettings();
    memcpy(text, refreshStatus.text, sizeof(text));
    UnlockSettings();
    text[sizeof(text) - 1] = '\0';
  }
  WinSetDlgItemText(hwnd, IDC_STATUS, text);
}

MRESULT EXPENTRY MainDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
  case WM_INITDLG:
    forecastShown = 0;
    BeginRefreshSchedule();
    LoadSettings(&refreshStatus);
    SetupForecastView(hwnd);
    CreateEventLog();
    LoadConditionIcons();
    WinPostMsg(hwnd, WM_COMMAND, MPFROMLONG(settings.viewCommand), 0);
    WinPostMsg(hwnd, UM_SHOW_FORECAST, 0, 0);
    return MRFROMLONG(FALSE);

  case WM_CONTROL:
    if (SHORT2FROMMP(mp1) == CN_CONTEXTMENU) ShowPopupMenu(hwnd, (PRECORDCORE)PVOIDFROMMP(mp2));
    // Enter on a day, or a double click on one, opens its hours; the dialog's own loop runs
    // from the posted message, not inside the container's key or click.
    if (SHORT2FROMMP(mp1) == CN_ENTER && PVOIDFROMMP(mp2)) {
      int day = DayOfRecord(((PNOTIFYRECORDENTER)PVOIDFROMMP(mp2))->pRecord);
      if (day >= 0) WinPostMsg(hwnd, UM_SHOW_DAY, MPFROMLONG(day), 0);
    }
    return 0;

  case UM_SHOW_DAY:
    OpenDayDetails(hwnd, (int)LONGFROMMP(mp1));
    return 0;

  case WM_COMMAND:
    Command(hwnd, SHORT1FROMMP(mp1));
    return 0;

  case WM_CHAR:
    // F5 refreshes from the current source, as picking "~Refresh" itself does.
    if ((SHORT1FROMMP(mp1) & KC_VIRTUALKEY) && !(SHORT1FROMMP(mp1) & KC_KEYUP) &&
        SHORT2FROMMP(mp2) == VK_F5) {
      LockSettings();
      uint16_t source = settings.source;
      UnlockSettings();
      WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(SourceMenuItem(source)),
                 MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
      return MRFROMLONG(TRUE);
    }
    return MRFROMLONG(FALSE);

  case WM_CLOSE:
    // With "close to the panel" the window only goes to the panel.
    if (CloseToPanel(hwnd, mp1)) return 0;
    // A running worker is asked to stop and given a bounded time; nothing is killed.
    StopRefresh();
    WinStopTimer(hab, hwnd, TID_AUTOREFRESH);
    WinStopTimer(hab, hwnd, TID_MIDNIGHT);
    RecordWindowPos(hwnd);
    SaveSettings(&refreshStatus);
    WinDismissDlg(hwnd, 1);
    return 0;

  case WM_SAVEAPPLICATION:
    // The session is about to end: what the close would save is saved now, in case the end
    // comes without a close. A running refresh goes on; its result is saved at the close.
    RecordWindowPos(hwnd);
    SaveSettings(&refreshStatus);
    return 0;

  case UM_SHOW_FORECAST:
    // The first one is posted as the window is made, for the stored forecast.
    ShowForecast(hwnd, forecastShown ? SHOW_AFTER_RUN : SHOW_AT_START);
    forecastShown = 1;
    return 0;

  case WM_TIMER:
    if (SHORT1FROMMP(mp1) == TID_AUTOREFRESH)
      RefreshAlarm(hwnd);
    else if (SHORT1FROMMP(mp1) == TID_MIDNIGHT)
      ShowForecast(hwnd, SHOW_AT_MIDNIGHT);
    return 0;

  case WM_STATUSICON:
  case WM_STATUSHOST:
    PanelMessage(hwnd, msg, mp1);
    return 0;

  case UM_COME_FORWARD:
    // Back from the task bar if minimized, or from the panel if hidden there, on top of the other windows, and active.
    WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    return 0;

  case UM_SHOW_STATUS:
    ShowStatus(hwnd, LONGFROMMP(mp1));
    return 0;

  case UM_REFRESH_ENDED:
    // The run's outcome goes into the log and the record first; then the status line shows
    // it and the view is rebuilt, in that order.
    if (FinishRefresh()) {
      WinPostMsg(hwnd, UM_SHOW_STATUS, 0, 0);
      WinPostMsg(hwnd, UM_SHOW_FORECAST, 0, 0);
    }
    return 0;

  default:
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}
