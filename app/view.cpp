// The forecast view: container 251 of the main window, one record per forecast day.
#include "app/view.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "app/tarsel.h"
#include "core/dates.h"
#include "core/forecast.h"
#include "core/reasons.h"
#include "core/settings.h"
#include "res/resids.h"

HPOINTER conditionIcons[CONDITION_CLASS_COUNT];
DayTexts dayTexts[FORECAST_DAYS];


void LoadConditionIcons(void) {
  for (int i = 0; i < CONDITION_CLASS_COUNT; ++i)
    conditionIcons[i] = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ID_ICON_SUNNY + i);
}

int SetupForecastView(HWND hwnd) {
  // The container keeps pointers to the titles, so they live as long as the program.
  static char titles[4][STRING_SIZE];
  static const struct {
    ULONG titleId;
    ULONG offset;
  } columns[4] = {
      {IDS_TITLE_DATE, offsetof(ForecastRecord, pszDate)},
      {IDS_TITLE_HIGH, offsetof(ForecastRecord, pszHigh)},
      {IDS_TITLE_LOW, offsetof(ForecastRecord, pszLow)},
      {IDS_TITLE_CONDITION, offsetof(ForecastRecord, pszCondition)},
  };

  PFIELDINFO first =
      (PFIELDINFO)WinSendDlgItemMsg(hwnd, IDC_CONTAINER, CM_ALLOCDETAILFIELDINFO, MPFROMLONG(4), 0);
  PFIELDINFO field = first;
  for (int i = 0; i < 4 && field; ++i, field = field->pNextFieldInfo) {
    field->cb = sizeof(FIELDINFO);
    field->flData = CFA_STRING | CFA_HORZSEPARATOR | CFA_SEPARATOR | CFA_LEFT;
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
    insert.cFieldInfoInsert = 4;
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

int FillForecastView(void) {
  HWND container = WinWindowFromID(hwndMain, IDC_CONTAINER);
  WinSendMsg(container, CM_REMOVERECORD, 0, MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE));

  // The worker publishes a good refresh's days while the view may be drawn, so the view
  // works from a copy taken under the lock; the records then point at dayTexts alone.
  Day days[FORECAST_DAYS];
  int count;
  int32_t celsius;
  uint32_t firstDay;
  LockSettings();
  memcpy(days, forecast.days, sizeof(days));
  count = forecast.dayCount;
  celsius = settings.celsius;
  firstDay = FirstDayDate(&forecast);
  UnlockSettings();

  if (count < 0) count = 0;
  if (count > FORECAST_DAYS) count = FORECAST_DAYS;
  // Days before today are over; only a reader that knew the first day's date lets them be
  // told (the page layouts name weekdays alone).
  int past = PastDayCount(firstDay, LocalToday(), count);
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
    // The day's name as its copy above holds it, read from the name made above: a field of
    // the same texts as the label would make the compiler fear an overlap.
    snprintf(texts.label, sizeof(texts.label), "%.*s: %s ... %s",
             (int)(sizeof(texts.dayName) - 1), label, high, low);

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
