// bench-view: how long the main window's view takes to refill, on the window's real template,
// for a ten-day forecast as Open-Meteo gives it (rain, wind and the weather now: the detail
// view's six columns and the line of the weather now) and for ten days of a page layout (four
// columns, no line), in each of the three views.
//
//   bench-view [RUNS]     (QT_QPA_PLATFORM=offscreen, or under a display)
//
// Each run refills the view from the stored forecast and lets the container lay itself out
// and paint: "refill" is FillForecastView() alone, "shown" runs until a message posted right
// after it is dispatched, which comes after the container's queued layout and the paint. It
// prints the median, the 90th percentile and the largest of each, in ms.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "app/tarsel.h"
#include "app/view.h"
#include "core/dates.h"
#include "core/settings.h"
#include "res/resids.h"

namespace {

#define UM_BENCH_NEXT (WM_USER + 200)
#define UM_BENCH_SHOWN (WM_USER + 201)

int runs = 200;

double Ms(const timespec &from, const timespec &to) {
  return (double)(to.tv_sec - from.tv_sec) * 1e3 + (double)(to.tv_nsec - from.tv_nsec) / 1e6;
}

// Ten days from today, as a service dates and fills them; `more` adds the rain, the wind and
// the weather now.
void MakeForecast(bool more) {
  ClearForecast(&forecast);
  static const char *const conditions[] = {"Light snow", "Overcast, cloudy", "Rain",
                                           "Thunderstorm, hail", "Clear, sunny"};
  int32_t today = DayNumber(LocalToday());
  for (int i = 0; i < FORECAST_DAYS; ++i) {
    Day &d = forecast.days[i];
    ClearDay(&d);
    d.date = DateOfDayNumber(today + i);
    strcpy(d.condition, conditions[i % 5]);
    d.conditionClass = i % 7;
    d.high = 2.3f + (float)i;
    d.low = -4.1f + (float)i;
    if (more) {
      d.weatherCode = 71;
      d.precipitationChance = (float)(10 * i);
      d.precipitation = 0.7f * (float)i;
      d.windSpeed = 12.0f + (float)i;
      d.windDirection = 45.0f * (float)i;
    }
  }
  forecast.dayCount = FORECAST_DAYS;
  if (more)
    forecast.now = CurrentWeather{1, UtcNowMs() / 1000, 1.2f, -3.0f, 18.0f, 315.0f, 90.0f, 71, 1};
}

struct Case {
  const char *what;
  bool more;
  ULONG view;
};
const Case cases[] = {
    {"10 days with rain, wind and now, detail view", true, CV_DETAIL | CA_DETAILSVIEWTITLES},
    {"10 days with rain, wind and now, name view", true, CV_NAME | CA_CONTAINERTITLE | CA_TITLESEPARATOR},
    {"10 days with rain, wind and now, icon view", true, CV_ICON | CA_CONTAINERTITLE | CA_TITLESEPARATOR},
    {"10 days of a page layout, detail view", false, CV_DETAIL | CA_DETAILSVIEWTITLES},
};
const size_t caseCount = sizeof(cases) / sizeof(cases[0]);

size_t caseAt = 0;
int run = 0;
timespec started;
std::vector<double> refill, shown;

void Report() {
  auto at = [](std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, (size_t)(q * (double)(v.size() - 1) + 0.5))];
  };
  printf("%-48s refill %.3f / %.3f / %.3f ms   shown %.3f / %.3f / %.3f ms\n", cases[caseAt].what,
         at(refill, 0.5), at(refill, 0.9), at(refill, 1.0), at(shown, 0.5), at(shown, 0.9),
         at(shown, 1.0));
  refill.clear();
  shown.clear();
}

void Begin(HWND hwnd) {
  const Case &c = cases[caseAt];
  MakeForecast(c.more);
  CNRINFO info;
  memset(&info, 0, sizeof(info));
  info.flWindowAttr = c.view;
  WinSendDlgItemMsg(hwnd, IDC_CONTAINER, CM_SETCNRINFO, MPFROMP(&info), MPFROMLONG(CMA_FLWINDOWATTR));
}

MRESULT EXPENTRY BenchDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
  case WM_INITDLG:
    SetupForecastView(hwnd);
    LoadConditionIcons();
    WinShowWindow(hwnd, TRUE);
    Begin(hwnd);
    WinPostMsg(hwnd, UM_BENCH_NEXT, 0, 0);
    return MRFROMLONG(FALSE);
  case UM_BENCH_NEXT: {
    timespec done;
    clock_gettime(CLOCK_MONOTONIC, &started);
    FillForecastView();
    clock_gettime(CLOCK_MONOTONIC, &done);
    refill.push_back(Ms(started, done));
    WinPostMsg(hwnd, UM_BENCH_SHOWN, 0, 0);
    return 0;
  }
  case UM_BENCH_SHOWN: {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The first runs of each case warm the views up (a view is made when first shown).
    if (run >= 5) shown.push_back(Ms(started, now));
    else refill.pop_back();
    if (++run < runs + 5) {
      WinPostMsg(hwnd, UM_BENCH_NEXT, 0, 0);
      return 0;
    }
    Report();
    run = 0;
    if (++caseAt == caseCount) {
      WinDismissDlg(hwnd, 1);
      return 0;
    }
    Begin(hwnd);
    WinPostMsg(hwnd, UM_BENCH_NEXT, 0, 0);
    return 0;
  }
  default:
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

} // namespace

int main(int argc, char **argv) {
  if (argc > 1) runs = atoi(argv[1]);
  if (runs < 1) return 2;
  hab = WinInitialize(0);
  hmq = WinCreateMsgQueue(hab, 0);
  memset(&settings, 0, sizeof(settings));
  settings.celsius = 1;
  hwndMain = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, BenchDlgProc, NULLHANDLE, IDD_MAIN, nullptr);
  if (!hwndMain) return 1;
  WinProcessDlg(hwndMain);
  WinDestroyWindow(hwndMain);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
