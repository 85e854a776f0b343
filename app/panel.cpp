// The icon in the desktop's panel. It shows the weather now, or today's when now is not known,
// with the program's own condition icons, tells the source, the temperature now, today's high
// and low and chance of rain and the forecast's age in its tooltip, and
// offers the window's popup menu with "Quit" after it. With "close to the panel" the close
// button hides the window to it; a panel that goes away brings a hidden window back, so the
// program is never out of reach.
#include "app/panel.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "app/mainwnd.h"
#include "app/rainnotice.h"
#include "app/refresh.h"
#include "app/tarsel.h"
#include "app/view.h"
#include "config/config.h"
#include "core/classify.h"
#include "core/dates.h"
#include "core/settings.h"
#include "res/resids.h"

#pragma GCC diagnostic ignored "-Wformat-nonliteral"

namespace {

const USHORT kIconId = 1;
HSTATUSICON statusIcon;
HPOINTER appIcon;
int quitting; // "Quit" was picked: the next close ends the program
RainWatch rainWatch;

// Today's day among the stored ones (the first that is not past) and the weather now,
// copied under the lock.
struct Today {
  int known;
  Day day;
  CurrentWeather now;
  int32_t celsius;
  uint32_t windUnit;
  int64_t fetched;
};

Today ReadToday() {
  Today t;
  memset(&t, 0, sizeof(t));
  LockSettings();
  int day = TodayIndex(&forecast, LocalToday());
  if (day >= 0) {
    t.known = 1;
    t.day = forecast.days[day];
  }
  t.now = forecast.now;
  t.celsius = settings.celsius;
  t.windUnit = settings.windUnit;
  t.fetched = forecast.fetched;
  UnlockSettings();
  return t;
}

// The condition of the weather now, or of today when now is not known.
HPOINTER IconOf(const Today &t) {
  int32_t cls;
  if (t.now.known && t.now.weatherCode != WEATHER_CODE_NONE)
    cls = ClassOfWeatherCode(t.now.weatherCode);
  else if (t.known)
    cls = t.day.conditionClass;
  else
    return appIcon;
  if (cls < 0 || cls >= CONDITION_CLASS_COUNT) cls = CONDITION_OTHER;
  return conditionIcons[cls] ? conditionIcons[cls] : appIcon;
}

// Appends a line to the tooltip.
void AddLine(char *tip, size_t size, const char *line) {
  size_t used = strlen(tip);
  if (used >= size - 1 || !line[0]) return;
  snprintf(tip + used, size - used, "%s%s", used ? "\n" : "", line);
}

// The source's name as the Refresh submenu shows it: its item's text without the mnemonic.
void SourceName(HWND menu, char *name, size_t size) {
  LockSettings();
  uint16_t source = settings.source;
  UnlockSettings();
  USHORT item = SourceMenuItem(source);
  char text[STRING_SIZE];
  text[0] = '\0';
  MENUITEM refresh;
  memset(&refresh, 0, sizeof(refresh));
  if (WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(IDM_REFRESH, TRUE), MPFROMP(&refresh)))
    WinSendMsg(refresh.hwndSubMenu, MM_QUERYITEMTEXT, MPFROM2SHORT(item, sizeof(text)),
               MPFROMP(text));
  size_t n = 0;
  for (const char *p = text; *p && n + 1 < size; ++p)
    if (*p != '~') name[n++] = *p;
  name[n] = '\0';
}

void MakeTip(const Today &t, HWND menu, char *tip, size_t size) {
  tip[0] = '\0';
  char line[STRING_SIZE], format[STRING_SIZE], unit[STRING_SIZE];
  SourceName(menu, line, sizeof(line));
  AddLine(tip, size, line);
  if (!LoadStr(t.celsius ? IDS_UNIT_C : IDS_UNIT_F, unit)) unit[0] = '\0';
  // The weather now as the window's line says it.
  if (WeatherNowText(line, sizeof(line), t.now, t.celsius, t.windUnit, UtcNowMs() / 1000))
    AddLine(tip, size, line);
  if (t.known && LoadStr(IDS_TIP_TODAY, format)) {
    char high[32], low[32], condition[sizeof(t.day.condition)];
    TemperatureText(high, sizeof(high), t.day.high, t.celsius, unit);
    TemperatureText(low, sizeof(low), t.day.low, t.celsius, unit);
    CopyText(condition, t.day.condition, sizeof(condition));
    snprintf(line, sizeof(line), format, condition, high, low);
    AddLine(tip, size, line);
    if (isfinite(t.day.precipitationChance) && LoadStr(IDS_TIP_RAIN, format)) {
      snprintf(line, sizeof(line), format, (int)lroundf(t.day.precipitationChance));
      AddLine(tip, size, line);
    }
  }
  char when[64];
  if (t.fetched && FormatLocalTime(t.fetched, when, sizeof(when)) &&
      LoadStr(IDS_FORECASTOF, format)) {
    snprintf(line, sizeof(line), format, when);
    AddLine(tip, size, line);
  }
}

// The window's popup menu as it stands now, with "Quit" at its end.
HWND MakeMenu(HWND hwnd) {
  HWND menu = LoadMainMenu(hwnd, FALSE);
  if (!menu) return NULLHANDLE;
  char text[STRING_SIZE];
  MENUITEM item;
  memset(&item, 0, sizeof(item));
  item.iPosition = MIT_END;
  item.afStyle = MIS_SEPARATOR;
  item.id = 0;
  WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&item), MPFROMP(""));
  item.afStyle = MIS_TEXT;
  item.id = IDM_QUIT;
  if (LoadStr(IDS_QUIT, text)) WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&item), MPFROMP(text));
  return menu;
}

void ShowWindowAgain(HWND hwnd) {
  WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
}

// The window goes to the panel; what its close would save is saved now.
void HideToPanel(HWND hwnd) {
  SWP swp;
  if (WinQueryWindowPos(hwnd, &swp)) {
    settings.windowX = swp.x;
    settings.windowY = swp.y;
  }
  SaveSettings(&refreshStatus);
  WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_HIDE);
}

} // namespace

void UpdatePanel(HWND hwnd) {
  if (!settings.showInPanel) {
    if (statusIcon) {
      WinDestroyStatusIcon(statusIcon);
      statusIcon = NULLHANDLE;
      // Without its icon a hidden window could not be reached.
      if (!WinIsWindowVisible(hwnd)) ShowWindowAgain(hwnd);
    }
    return;
  }
  if (!statusIcon) {
    if (!appIcon) appIcon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ID_ICON_APP);
    statusIcon = WinCreateStatusIcon(hwnd, kIconId);
    if (!statusIcon) return;
  }
  Today today = ReadToday();
  HPOINTER icon = IconOf(today);
  if (icon) WinSetStatusIconPointer(statusIcon, icon);
  HWND menu = MakeMenu(hwnd);
  char tip[4 * STRING_SIZE];
  MakeTip(today, menu, tip, sizeof(tip));
  WinSetStatusIconTip(statusIcon, tip);
  if (menu) WinSetStatusIconMenu(statusIcon, menu);
}

BOOL CloseToPanel(HWND hwnd, MPARAM closeMp1) {
  if (quitting || SHORT1FROMMP(closeMp1) == CLOSE_SESSIONEND) return FALSE;
  if (!statusIcon || !settings.closeToPanel || !WinQueryStatusHost(hab)) return FALSE;
  HideToPanel(hwnd);
  return TRUE;
}

void PanelMessage(HWND hwnd, ULONG msg, MPARAM mp1) {
  if (msg == WM_STATUSHOST) {
    // The panel went: a hidden window comes back.
    if (!LONGFROMMP(mp1) && !WinIsWindowVisible(hwnd)) ShowWindowAgain(hwnd);
    return;
  }
  if (msg != WM_STATUSICON || SHORT2FROMMP(mp1) != SIN_ACTIVATE) return;
  // A click shows the window, or hides it when it is up in front of the user.
  if (WinIsWindowVisible(hwnd) && WinQueryActiveWindow(HWND_DESKTOP) == hwnd)
    HideToPanel(hwnd);
  else
    ShowWindowAgain(hwnd);
}

void QuitFromPanel(HWND hwnd) {
  quitting = 1;
  WinPostMsg(hwnd, WM_CLOSE, 0, 0);
}

void TellOfRain(void) {
  DATETIME now;
  if (!settings.rainHours || DosGetDateTime(&now) != NO_ERROR) return;
  // The hours are copied under the lock; a forecast holds a few thousand bytes of them.
  static Hour hours[FORECAST_HOURS];
  LockSettings();
  int count = forecast.hourCount;
  if (count < 0) count = 0;
  if (count > FORECAST_HOURS) count = FORECAST_HOURS;
  memcpy(hours, forecast.hours, sizeof(Hour) * (size_t)count);
  UnlockSettings();
  uint32_t today = (uint32_t)now.year * 10000 + now.month * 100 + now.day;
  int least = (int)settings.rainChance;
  RainSpell spell = FirstRainyHour(hours, count, today, now.hours * 60 + now.minutes,
                                   (int)settings.rainHours, least);
  if (!RainNoticeDue(&rainWatch, &spell, hours, count, least)) return;
  char title[STRING_SIZE], text[STRING_SIZE];
  if (LoadStr(IDS_RAINTITLE, title) && FormatRainNotice(&spell, text, sizeof(text)))
    WinNotify(hab, title, text);
}
