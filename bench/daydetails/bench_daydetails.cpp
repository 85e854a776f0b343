// The time from asking for a day's hours to their first picture: the hours copied out of the
// forecast, dialog 300 made from its template and filled (title, sunrise and sunset, 24 list
// lines, the graph's points), then the whole dialog drawn once into an image, graph and list,
// as the screen would get it; the dialog is destroyed after each round. Under QT_QPA_PLATFORM
// offscreen or a real X server (xvfb-run), with the program's shipped libraries.
//   build/bin/bench-daydetails [--benchmark_repetitions=N ...]
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <chrono>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "app/daydetails.h"
#include "core/settings.h"
#include "core/texts.h"
#include "core/units.h"
#include "res/resids.h"

namespace {

// A winter day of 24 hours as Open-Meteo gives one: a temperature that rises by day, rain in
// the afternoon, a westerly wind, and a weather code for each hour.
void FillForecast() {
  LockSettings();
  ClearForecast(&forecast);
  forecast.dayCount = 1;
  Day &d = forecast.days[0];
  d.date = 20270104;
  d.sunrise = 8 * 60 + 17;
  d.sunset = 16 * 60 + 3;
  static const int32_t codes[] = {0, 1, 2, 3, 61, 63, 71, 80};
  for (int h = 0; h < 24; ++h) {
    Hour &hour = forecast.hours[h];
    hour.date = d.date;
    hour.minute = (int16_t)(h * 60);
    hour.temperature = (float)(-2.0 + 5.0 * sin((h - 8) * M_PI / 12));
    hour.precipitationChance = (float)(h > 12 ? 80 : h * 5);
    hour.precipitation = (float)(h > 12 ? 0.4 : 0);
    hour.windSpeed = (float)(10 + h % 7);
    hour.windDirection = 260;
    hour.weatherCode = codes[h % 8];
  }
  forecast.hourCount = 24;
  settings.celsius = 1;
  settings.windUnit = WIND_KMH;
  settings.rainUnit = RAIN_MM;
  UnlockSettings();
}

// The dialog's frame: the shown top-level window whose title is the dialog's.
QWidget *Shown() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle().startsWith(QLatin1String("Day details"))) return w;
  return nullptr;
}

// One opening, drawn and destroyed; the picture's width, 0 when nothing was drawn.
int OpenOnce() {
  DayHours hours;
  ReadDayHours(0, &hours);
  HWND dlg = LoadDayDetails(NULLHANDLE, hours);
  if (!dlg) return 0;
  WinShowWindow(dlg, TRUE);
  QWidget *frame = Shown();
  QPixmap picture = frame ? frame->grab() : QPixmap();
  WinDestroyWindow(dlg);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return picture.width();
}

void OpenDayHours(benchmark::State &state) {
  for (auto _ : state)
    if (!OpenOnce()) {
      state.SkipWithError("dialog 300 was not made or not drawn");
      break;
    }
}
BENCHMARK(OpenDayHours)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv) {
  hab = WinInitialize(0);
  hmq = WinCreateMsgQueue(hab, 0);
  if (!hab || !hmq) return 1;
  FillForecast();
  // The main window is up before any day's hours are asked for, as in the program, so the
  // first opening does not pay for the process's first window.
  HWND main = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, IDD_MAIN, nullptr);
  if (!main) return 1;
  WinShowWindow(main, TRUE);
  QApplication::processEvents();
  // The first opening of a run pays for what the later ones find made (the list's and the
  // button's styles, the font's glyphs); it is what a user meets first.
  auto start = std::chrono::steady_clock::now();
  if (!OpenOnce()) return 1;
  double first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  fprintf(stderr, "first opening: %.2f ms\n", first);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  WinDestroyWindow(main);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
