// A day's hours, dialog 300: filled from a copy of the day and its hours as it is made, then
// run modally over the main window.
#include "app/daydetails.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "app/view.h"
#include "core/settings.h"
#include "core/texts.h"
#include "core/units.h"
#include "core/weathercodes.h"
#include "res/resids.h"

#pragma GCC diagnostic ignored "-Wformat-nonliteral"

namespace {

// What stands for a sunrise or sunset that is not known, the mark the view uses.
const char kUnknown[] = "-";

void ClockText(char *text, size_t size, int minute) {
  if (minute < 0 || minute >= 24 * 60)
    snprintf(text, size, "%s", kUnknown);
  else
    snprintf(text, size, "%02d:%02d", minute / 60, minute % 60);
}

// Appends `part` after `separator` to the line, which holds *used bytes; an empty part adds
// nothing.
void AddPart(char *text, size_t size, size_t *used, const char *part, const char *separator) {
  if (!part[0] || *used + 1 >= size) return;
  int n = snprintf(text + *used, size - *used, "%s%s", separator, part);
  if (n > 0) *used = *used + (size_t)n < size ? *used + (size_t)n : size - 1;
}

void FillTitle(HWND dlg, const Day &day) {
  char name[STRING_SIZE], format[STRING_SIZE], title[2 * STRING_SIZE];
  DayName(day, name, sizeof(name));
  if (!name[0] || !LoadStr(IDS_DAYDETAILSTITLE, format)) return;
  snprintf(title, sizeof(title), format, name);
  WinSetWindowText(dlg, title);
}

void FillSunTimes(HWND dlg, const Day &day) {
  char text[16];
  ClockText(text, sizeof(text), day.sunrise);
  WinSetDlgItemText(dlg, IDC_SUNRISE, text);
  ClockText(text, sizeof(text), day.sunset);
  WinSetDlgItemText(dlg, IDC_SUNSET, text);
}

// A day without hours shows the text that says so where the graph and the list would be.
void ShowHoursOrNone(HWND dlg, bool hours) {
  static const ULONG kHoursParts[] = {IDC_GRAPHLABEL, IDC_HOURGRAPH, IDC_HOURSLABEL, IDC_HOURLIST};
  for (ULONG id : kHoursParts)
    WinShowWindow(WinWindowFromID(dlg, id), hours);
  WinShowWindow(WinWindowFromID(dlg, IDC_NOHOURS), !hours);
}

void FillList(HWND dlg, const DayHours &d) {
  HWND list = WinWindowFromID(dlg, IDC_HOURLIST);
  WinSendMsg(list, LM_DELETEALL, 0, 0);
  for (int i = 0; i < d.hourCount; ++i) {
    char line[STRING_SIZE];
    HourLine(line, sizeof(line), d.hours[i], d.units);
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(line));
  }
  // The first hour has the focus, so a screen reader starts on it.
  if (d.hourCount > 0) WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
}

void FillGraph(HWND dlg, const DayHours &d) {
  HOURPOINT points[DAY_HOURS];
  ULONG count = 0;
  for (int i = 0; i < d.hourCount && count < HOURGRAPH_MAXPOINTS; ++i) {
    const Hour &h = d.hours[i];
    HOURPOINT &p = points[count++];
    p.minute = h.minute;
    float t = h.temperature;
    p.temperature = ShowableTemperature(t) ? (d.units.celsius ? t : CelsiusToFahrenheit(t)) : NAN;
    p.chance = h.precipitationChance;
  }
  HOURGRAPHDATA data = {sizeof(HOURGRAPHDATA), count, points, d.units.temperature};
  WinSendDlgItemMsg(dlg, IDC_HOURGRAPH, HGM_SETDATA, MPFROMP(&data), 0);
}

// Over the main window, a little in from its top left corner, where the eye already is.
void PlaceOverOwner(HWND dlg, HWND owner) {
  SWP own, me;
  if (!WinQueryWindowPos(owner, &own) || !WinQueryWindowPos(dlg, &me)) return;
  WinSetWindowPos(dlg, NULLHANDLE, own.x + 16, own.y + own.cy - me.cy - 16, 0, 0, SWP_MOVE);
}

MRESULT EXPENTRY DayDetailsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_INITDLG) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  const DayHours *d = (const DayHours *)PVOIDFROMMP(mp2);
  if (!d) return MRFROMLONG(FALSE);
  FillTitle(hwnd, d->day);
  FillSunTimes(hwnd, d->day);
  ShowHoursOrNone(hwnd, d->hourCount > 0);
  FillList(hwnd, *d);
  FillGraph(hwnd, *d);
  PlaceOverOwner(hwnd, WinQueryWindow(hwnd, QW_OWNER));
  return MRFROMLONG(FALSE);
}

} // namespace

int HourLine(char *text, size_t size, const Hour &hour, const ShownUnits &units) {
  if (size == 0) return 0;
  // The temperature, the chance, the amount, the wind and the words, each empty when not
  // known: the unit texts leave out what they do not know.
  char parts[5][STRING_SIZE] = {};
  if (ShowableTemperature(hour.temperature))
    TemperatureText(parts[0], sizeof(parts[0]), hour.temperature, units.celsius, units.temperature);
  RainText(parts[1], sizeof(parts[1]), hour.precipitationChance, NAN, units.rain);
  RainAmountText(parts[2], sizeof(parts[2]), hour.precipitation, units.rain);
  WindText(parts[3], sizeof(parts[3]), hour.windSpeed, hour.windDirection, units.wind);
  WeatherCodeText(parts[4], sizeof(parts[4]), hour.weatherCode);
  ClockText(text, size, hour.minute);
  size_t used = strlen(text);
  const size_t clock = used;
  for (const char *part : parts) AddPart(text, size, &used, part, used == clock ? " " : ", ");
  return (int)used;
}

bool ReadDayHours(int index, DayHours *out) {
  memset(out, 0, sizeof(*out));
  LockSettings();
  int count = forecast.dayCount < FORECAST_DAYS ? forecast.dayCount : FORECAST_DAYS;
  bool known = index >= 0 && index < count;
  if (known) {
    out->day = forecast.days[index];
    int hours = forecast.hourCount < FORECAST_HOURS ? forecast.hourCount : FORECAST_HOURS;
    // Only a dated day has hours: the hours are told from each other by their dates.
    for (int i = 0; i < hours && out->day.date != 0 && out->hourCount < DAY_HOURS; ++i)
      if (forecast.hours[i].date == out->day.date) out->hours[out->hourCount++] = forecast.hours[i];
  }
  out->units.celsius = settings.celsius;
  out->units.wind = settings.windUnit;
  out->units.rain = settings.rainUnit;
  UnlockSettings();
  char unit[STRING_SIZE];
  CopyText(out->units.temperature, LoadStr(out->units.celsius ? IDS_UNIT_C : IDS_UNIT_F, unit) ? unit : "",
           sizeof(out->units.temperature));
  return known;
}

HWND LoadDayDetails(HWND owner, const DayHours &hours) {
  return WinLoadDlg(HWND_DESKTOP, owner, DayDetailsDlgProc, NULLHANDLE, IDD_DAYDETAILS,
                    (PVOID)&hours);
}

void OpenDayDetails(HWND owner, int index) {
  DayHours hours;
  if (!ReadDayHours(index, &hours)) return;
  HWND dlg = LoadDayDetails(owner, hours);
  if (!dlg) return;
  WinProcessDlg(dlg);
  WinDestroyWindow(dlg);
}
