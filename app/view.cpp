// The forecast view: container 251 of the main window, one record per forecast day.
#include "app/view.h"

#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "app/tarsel.h"
#include "core/dates.h"
#include "core/forecast.h"
#include "core/reasons.h"
#include "core/settings.h"
#include "core/units.h"
#include "core/weathercodes.h"
#include "res/resids.h"

HPOINTER conditionIcons[CONDITION_CLASS_COUNT];
DayTexts dayTexts[FORECAST_DAYS];


void LoadConditionIcons(void) {
  for (int i = 0; i < CONDITION_CLASS_COUNT; ++i)
    conditionIcons[i] = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ID_ICON_SUNNY + i);
}

// The columns of the detail view, in order. Rain and wind come last and show only while a
// shown day has them (see ShowOptionalColumns).
enum Column { COLUMN_DATE, COLUMN_HIGH, COLUMN_LOW, COLUMN_CONDITION, COLUMN_RAIN, COLUMN_WIND,
              COLUMN_COUNT };
static PFIELDINFO fields[COLUMN_COUNT];

// The container's place as the template lays it out, which it keeps while the weather now is
// not known; the line of the weather now takes its top when it is.
static SWP containerPlace;

int SetupForecastView(HWND hwnd) {
  // The container keeps pointers to the titles, so they live as long as the program.
  static char titles[COLUMN_COUNT][STRING_SIZE];
  static const struct {
    ULONG titleId;
    ULONG offset;
  } columns[COLUMN_COUNT] = {
      {IDS_TITLE_DATE, offsetof(ForecastRecord, pszDate)},
      {IDS_TITLE_HIGH, offsetof(ForecastRecord, pszHigh)},
      {IDS_TITLE_LOW, offsetof(ForecastRecord, pszLow)},
      {IDS_TITLE_CONDITION, offsetof(ForecastRecord, pszCondition)},
      {IDS_TITLE_RAIN, offsetof(ForecastRecord, pszRain)},
      {IDS_TITLE_WIND, offsetof(ForecastRecord, pszWind)},
  };

  PFIELDINFO first = (PFIELDINFO)WinSendDlgItemMsg(hwnd, IDC_CONTAINER, CM_ALLOCDETAILFIELDINFO,
                                                   MPFROMLONG(COLUMN_COUNT), 0);
  PFIELDINFO field = first;
  for (int i = 0; i < COLUMN_COUNT; ++i, field = field ? field->pNextFieldInfo : nullptr) {
    fields[i] = field;
    if (!field) continue;
    field->cb = sizeof(FIELDINFO);
    field->flData = CFA_STRING | CFA_HORZSEPARATOR | CFA_SEPARATOR | CFA_LEFT;
    if (i >= COLUMN_RAIN) field->flData |= CFA_INVISIBLE;
    field->flTitle = CFA_LEFT;
    if (!LoadStr(columns[i].titleId, titles[i])) titles[i][0] = '\0';
    field->pTitleData = titles[i];
    field->offStruct = columns[i].offset;
  }
  if (first) {
    FIELDINFOINSERT insert;
    memset(&insert, 0, sizeof(insert));
    insert.cb = sizeof(FIELDINFOINSERT);
    insert.pFieldInfoOrder = (PFIELDINFO)CMA_FIRST;
    insert.fInvalidateFieldInfo = TRUE;
    insert.cFieldInfoInsert = COLUMN_COUNT;
    WinSendDlgItemMsg(hwnd, IDC_CONTAINER, CM_INSERTDETAILFIELDINFO, MPFROMP(first),
                      MPFROMP(&insert));
  }

  static char title[STRING_SIZE];
  if (!LoadStr(IDS_VIEWTITLE, title)) title[0] = '\0';
  CNRINFO info;
  memset(&info, 0, sizeof(info));
  info.pszCnrTitle = title;
  info.flWindowAttr = CV_DETAIL | CA_TITLESEPARATOR | CA_DETAILSVIEWTITLES;
  WinSendDlgItemMsg(hwnd, IDC_CONTAINER, CM_SETCNRINFO, MPFROMP(&info),
                    MPFROMLONG(CMA_CNRTITLE | CMA_FLWINDOWATTR));
  WinQueryWindowPos(WinWindowFromID(hwnd, IDC_CONTAINER), &containerPlace);
  return 1;
}

static float Shown(float celsiusValue, int32_t celsius) {
  if (celsius) return celsiusValue;
  return CelsiusToFahrenheit(celsiusValue);
}

// What stands for a temperature that cannot be shown. An en dash would be the typeset mark,
// but code page 850, in which the program's texts are written, has none (nor has 866), so it
// is the hyphen every code page holds; without a number, the unit goes too.
static const char kUnknownTemperature[] = "-";

// A day's high or low as the view shows it: one decimal and the unit, or the mark above for a
// value that is not finite or lies far outside any weather (a damaged file's NaN or 1e30).
void TemperatureText(char *text, size_t size, float celsiusValue, int32_t celsius,
                     const char *unit) {
  if (ShowableTemperature(celsiusValue))
    snprintf(text, size, "%.1f%s", (double)Shown(celsiusValue, celsius), unit);
  else
    snprintf(text, size, "%s", kUnknownTemperature);
}

void DayName(const Day &day, char *name, size_t size) {
  // A day a service dated is named by its date, in the names the string table gives; a
  // page layout's day by the name the page gave it.
  if (!(day.label[0] == '\0' && day.date != 0 && FormatDayLabel(day.date, name, size)))
    CopyTextPart(name, size, day.label, sizeof(day.label) - 1);
}

int DayOfRecord(const RECORDCORE *record) {
  return record ? ((const ForecastRecord *)record)->day : -1;
}

// The rain and wind columns are there while a shown day has a value for them.
static void ShowOptionalColumns(HWND container, const Day *days, int from, int count) {
  bool rain = false, wind = false;
  for (int i = from; i < count; ++i) {
    rain = rain || isfinite(days[i].precipitationChance) || isfinite(days[i].precipitation);
    wind = wind || isfinite(days[i].windSpeed) || isfinite(days[i].windDirection);
  }
  const bool shown[] = {rain, wind};
  bool changed = false;
  for (int i = 0; i < 2; ++i) {
    PFIELDINFO field = fields[COLUMN_RAIN + i];
    if (!field) continue;
    ULONG flData = shown[i] ? field->flData & ~CFA_INVISIBLE : field->flData | CFA_INVISIBLE;
    changed = changed || flData != field->flData;
    field->flData = flData;
  }
  if (changed) WinSendMsg(container, CM_INVALIDATEDETAILFIELDINFO, 0, 0);
}

// A time of the weather now: its hour and minute today, else its day too.
static void NowTime(char *text, size_t size, int64_t utcSeconds, int64_t nowSeconds) {
  time_t when = (time_t)utcSeconds, now = (time_t)nowSeconds;
  struct tm at, today;
  if (localtime_r(&when, &at) && localtime_r(&now, &today) && at.tm_year == today.tm_year &&
      at.tm_yday == today.tm_yday)
    snprintf(text, size, "%02d:%02d", at.tm_hour, at.tm_min);
  else
    FormatLocalTime(utcSeconds, text, size);
}

// The weather now counts as old an hour after its time.
static const int64_t kNowOldAfter = 3600;

int WeatherNowText(char *text, size_t size, const CurrentWeather &now, int32_t celsius,
                   uint32_t windUnit, int64_t nowSeconds) {
  if (size == 0) return 0;
  text[0] = '\0';
  if (!now.known) return 0;
  char unit[STRING_SIZE], format[STRING_SIZE];
  if (!LoadStr(celsius ? IDS_UNIT_C : IDS_UNIT_F, unit)) unit[0] = '\0';
  // The parts that are known, each after a comma but the first.
  char parts[STRING_SIZE] = "", part[STRING_SIZE];
  auto add = [&](const char *piece) {
    if (!piece[0]) return;
    size_t used = strlen(parts);
    if (used) CopyText(parts + used, ", ", sizeof(parts) - used);
    used = strlen(parts);
    CopyText(parts + used, piece, sizeof(parts) - used);
  };
  if (ShowableTemperature(now.temperature)) {
    TemperatureText(part, sizeof(part), now.temperature, celsius, unit);
    add(part);
  }
  if (ShowableTemperature(now.feelsLike) && LoadStr(IDS_FEELSLIKE, format)) {
    char feels[32];
    TemperatureText(feels, sizeof(feels), now.feelsLike, celsius, unit);
    snprintf(part, sizeof(part), format, feels);
    add(part);
  }
  WeatherCodeText(part, sizeof(part), now.weatherCode);
  add(part);
  WindText(part, sizeof(part), now.windSpeed, now.windDirection, windUnit);
  add(part);
  if (!parts[0]) return 0;
  int n;
  if (now.time > 0 && nowSeconds - now.time > kNowOldAfter && LoadStr(IDS_NOW_AT, format)) {
    char when[64];
    NowTime(when, sizeof(when), now.time, nowSeconds);
    n = snprintf(text, size, format, when, parts);
  } else if (LoadStr(IDS_NOW, format)) {
    n = snprintf(text, size, format, parts);
  } else {
    n = snprintf(text, size, "%s", parts);
  }
  if (n < 0) return 0;
  return (size_t)n < size ? n : (int)(size - 1);
}

// The line of the weather now above the forecast: one line, or two for a text wider than the
// window; without a text it is hidden, and the forecast has the room back.
static void ShowWeatherNow(HWND hwnd, const char *text) {
  HWND line = WinWindowFromID(hwnd, IDC_NOW);
  HWND container = WinWindowFromID(hwnd, IDC_CONTAINER);
  if (!line || !container) return;
  SWP place = containerPlace;
  if (!text[0]) {
    WinShowWindow(line, FALSE);
    WinSetDlgItemText(hwnd, IDC_NOW, "");
    WinSetWindowPos(container, NULLHANDLE, place.x, place.y, place.cx, place.cy,
                    SWP_MOVE | SWP_SIZE);
    return;
  }
  WinSetDlgItemText(hwnd, IDC_NOW, text);
  LONG lineHeight = 0, width = 0;
  HPS ps = WinGetPS(line);
  if (ps) {
    FONTMETRICS metrics;
    if (GpiQueryFontMetrics(ps, sizeof(metrics), &metrics))
      lineHeight = metrics.lMaxBaselineExt + metrics.lExternalLeading;
    RECTL extent = {0, 0, 32767, 32767};
    if (WinDrawText(ps, -1, text, &extent, 0, 0, DT_LEFT | DT_TOP | DT_QUERYEXTENT))
      width = extent.xRight - extent.xLeft;
    WinReleasePS(ps);
  }
  LONG lines = width > place.cx ? 2 : 1;
  LONG height = lines * lineHeight;
  // Room for the line and a gap of two pixels under it, taken from the container's top.
  LONG cy = place.cy - height - 2;
  if (lineHeight <= 0 || cy < place.cy / 2) {
    WinShowWindow(line, FALSE);
    return;
  }
  WinSetWindowPos(container, NULLHANDLE, place.x, place.y, place.cx, cy, SWP_MOVE | SWP_SIZE);
  WinSetWindowPos(line, NULLHANDLE, place.x, place.y + place.cy - height, place.cx, height,
                  SWP_MOVE | SWP_SIZE);
  WinShowWindow(line, TRUE);
}

int FillForecastView(void) {
  HWND container = WinWindowFromID(hwndMain, IDC_CONTAINER);
  WinSendMsg(container, CM_REMOVERECORD, 0, MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE));

  // The worker publishes a good refresh's days while the view may be drawn, so the view
  // works from a copy taken under the lock; the records then point at dayTexts alone.
  Day days[FORECAST_DAYS];
  CurrentWeather now;
  int count;
  int32_t celsius;
  uint32_t firstDay, windUnit, rainUnit;
  LockSettings();
  memcpy(days, forecast.days, sizeof(days));
  now = forecast.now;
  count = forecast.dayCount;
  celsius = settings.celsius;
  windUnit = settings.windUnit;
  rainUnit = settings.rainUnit;
  firstDay = FirstDayDate(&forecast);
  UnlockSettings();

  char nowText[STRING_SIZE];
  WeatherNowText(nowText, sizeof(nowText), now, celsius, windUnit, UtcNowMs() / 1000);
  ShowWeatherNow(hwndMain, nowText);

  if (count < 0) count = 0;
  if (count > FORECAST_DAYS) count = FORECAST_DAYS;
  // Days before today are over; only a reader that knew the first day's date lets them be
  // told (the page layouts name weekdays alone).
  int past = PastDayCount(firstDay, LocalToday(), count);
  ShowOptionalColumns(container, days, past, count);
  char unit[STRING_SIZE];
  if (!LoadStr(celsius ? IDS_UNIT_C : IDS_UNIT_F, unit)) unit[0] = '\0';
  int shown = 0;
  for (int i = past; i < count; ++i, ++shown) {
    ForecastRecord *rec = (ForecastRecord *)WinSendMsg(
        container, CM_ALLOCRECORD, MPFROMLONG(sizeof(ForecastRecord) - sizeof(RECORDCORE)),
        MPFROMSHORT(1));
    if (!rec) {
      char text[STRING_SIZE];
      int code = (int)WinGetLastError(hab);
      if (FormatFailure(text, sizeof(text), IDS_ALLOCRECORD, nullptr, code)) ShowErrorText(text);
      return shown;
    }
    rec->core.cb = sizeof(RECORDCORE);

    const Day &day = days[i];
    DayTexts &texts = dayTexts[shown];
    char label[STRING_SIZE];
    DayName(day, label, sizeof(label));
    CopyText(texts.dayName, label, sizeof(texts.dayName));
    CopyText(texts.condition, day.condition, sizeof(texts.condition));
    char high[sizeof(texts.highText)], low[sizeof(texts.lowText)];
    TemperatureText(high, sizeof(high), day.high, celsius, unit);
    TemperatureText(low, sizeof(low), day.low, celsius, unit);
    memcpy(texts.highText, high, sizeof(high));
    memcpy(texts.lowText, low, sizeof(low));
    RainText(texts.rain, sizeof(texts.rain), day.precipitationChance, day.precipitation, rainUnit);
    WindText(texts.wind, sizeof(texts.wind), day.windSpeed, day.windDirection, windUnit);
    // The day's name as its copy above holds it, read from the name made above: a field of
    // the same texts as the label would make the compiler fear an overlap. The chance of rain
    // ends the line where it is known.
    int n = snprintf(texts.label, sizeof(texts.label), "%.*s: %s ... %s",
                     (int)(sizeof(texts.dayName) - 1), label, high, low);
    if (n > 0 && (size_t)n < sizeof(texts.label) && isfinite(day.precipitationChance))
      snprintf(texts.label + n, sizeof(texts.label) - (size_t)n, ", %.0f%%",
               (double)day.precipitationChance);

    int32_t cls = day.conditionClass;
    if (cls < 0 || cls >= CONDITION_CLASS_COUNT) cls = CONDITION_OTHER;
    rec->core.pszIcon = texts.label;
    rec->core.pszText = texts.label;
    rec->core.pszName = texts.label;
    rec->core.hptrIcon = conditionIcons[cls];
    rec->pszDate = texts.dayName;
    rec->pszHigh = texts.highText;
    rec->pszLow = texts.lowText;
    rec->pszCondition = texts.condition;
    rec->pszRain = texts.rain;
    rec->pszWind = texts.wind;
    rec->day = i;

    RECORDINSERT insert;
    memset(&insert, 0, sizeof(insert));
    insert.cb = sizeof(RECORDINSERT);
    insert.pRecordOrder = (PRECORDCORE)CMA_END;
    insert.pRecordParent = nullptr;
    insert.fInvalidateRecord = TRUE;
    insert.zOrder = CMA_TOP;
    insert.cRecordsInsert = 1;
    WinSendMsg(container, CM_INSERTRECORD, MPFROMP(rec), MPFROMP(&insert));
  }
  return shown;
}
