// The forecast view on the main window's real template: columns, texts in both units, icons,
// record order, the records' own copies of the texts, and an allocation that fails part-way.
#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/tarsel.h"
#include "app/view.h"
#include "core/dates.h"
#include "core/settings.h"
#include "core/units.h"
#include "pmtest.h"
#include "pmtest_container.h"
#include "pmtest_nls.h"
#include "res/resids.h"

namespace {

// Loads the application's main window from its resources under a minimal procedure and checks what
// the forecast view makes of the global settings table. A test writes days and a day count into
// that table, calls Fill to turn them into container records, and reads texts, icons and painted
// images back through pmtest. Switching views only changes the container's attributes, so the same
// records are looked at in each view. Changes to the table or the unit reach the screen only with
// the next fill, and pending events must run before the shown state is read.
const std::string kC = "\xF8"
                       "C";
// The literal is split because F, like C above, is a hexadecimal digit and would otherwise be read
// as part of the \x escape.
const std::string kF = "\xF8"
                       "F";

// The dialog procedure of a bare main window: the view is set up as the real window does it,
// everything else goes to the default.
MRESULT EXPENTRY BareMainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    SetupForecastView(hwnd);
    LoadConditionIcons();
    // FALSE tells the dialog manager that the focus was not moved, so it sets the default one.
    return MRFROMLONG(FALSE);
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void SetDay(int i, const char *name, const char *condition, int cls, float high, float low) {
  Day &d = forecast.days[i];
  ClearDay(&d); // no rain, wind, date or weather code: a page layout's day
  strncpy(d.label, name, sizeof(d.label) - 1);
  strncpy(d.condition, condition, sizeof(d.condition) - 1);
  d.conditionClass = cls;
  d.high = high;
  d.low = low;
}

// The CMA_FLWINDOWATTR flag limits the change to the window attributes; the other, zeroed members
// of the structure are not applied.
void SetAttributes(HWND cnr, ULONG attr) {
  CNRINFO info;
  memset(&info, 0, sizeof(info));
  info.flWindowAttr = attr;
  WinSendMsg(cnr, CM_SETCNRINFO, MPFROMP(&info), MPFROMLONG(CMA_FLWINDOWATTR));
}

// Tests pick from this by index, so the order matters: 0 is the icon view, 1 the name view and 2
// the detail view.
const ULONG kViews[] = {CV_ICON | CA_CONTAINERTITLE | CA_TITLESEPARATOR,
                        CV_NAME | CA_CONTAINERTITLE | CA_TITLESEPARATOR,
                        CV_DETAIL | CA_DETAILSVIEWTITLES};

class View : public ::testing::Test {
protected:
  void SetUp() override {
    hab = pmtest::Init();
    pmtest::RecordMessageBoxes();
    pmtest::TakeMessageBoxes();
    memset(&settings, 0, sizeof(settings));
    ClearForecast(&forecast);
    settings.celsius = 1;
    hwndMain = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, BareMainProc, NULLHANDLE, IDD_MAIN, nullptr);
    ASSERT_NE(hwndMain, 0u);
    cnr = WinWindowFromID(hwndMain, IDC_CONTAINER);
    ASSERT_NE(cnr, 0u);
    WinShowWindow(hwndMain, TRUE);
  }
  void TearDown() override {
    pmtest::ClearFailures();
    WinDestroyWindow(hwndMain);
    hwndMain = NULLHANDLE;
    pmtest::RunUntilIdle();
  }
  void Fill() {
    FillForecastView();
    pmtest::RunUntilIdle();
  }
  HWND cnr = 0;
};

TEST_F(View, SetupGivesFourColumnsAndStartsInDetailView) {
  EXPECT_EQ(pmtest::ContainerWindowAttributes(cnr), 0x8408u);
  EXPECT_EQ(pmtest::ContainerTitleText(cnr), "Weather forecast");
  EXPECT_EQ(pmtest::ContainerShownView(cnr), pmtest::ContainerView::Detail);
  // The last heading is the fixed word "Cloudy", although the column beneath it holds each day's
  // own condition text.
  EXPECT_EQ(pmtest::ContainerHeadings(cnr),
            (std::vector<std::string>{"Date", "Hi", "Lo", "Cloudy"}));
  // CA_TITLESEPARATOR alone shows nothing: there is no title to separate.
  EXPECT_FALSE(pmtest::ContainerTitleShown(cnr));
  EXPECT_FALSE(pmtest::ContainerSeparatorShown(cnr));
  EXPECT_TRUE(pmtest::ContainerRecords(cnr).empty());
}

// The main window starts in detail view; the icon and name views are made only when they are
// first picked, and show the records that were inserted before they existed.
TEST_F(View, ViewsAreMadeWhenFirstPicked) {
  using pmtest::ContainerView;
  SetDay(0, "Mon", "Sunny", 0, 12.5f, 3.0f);
  forecast.dayCount = 1;
  Fill();
  EXPECT_EQ(pmtest::ContainerViewsMade(cnr), std::vector<ContainerView>{ContainerView::Detail});
  SetAttributes(cnr, kViews[1]);
  pmtest::RunUntilIdle();
  EXPECT_EQ(pmtest::ContainerViewsMade(cnr),
            (std::vector<ContainerView>{ContainerView::Name, ContainerView::Detail}));
  EXPECT_EQ(pmtest::ContainerShownTexts(cnr), std::vector<std::string>{"Mon: 12.5" + kC + " ... 3.0" + kC});
  SetAttributes(cnr, kViews[2]);
  SetAttributes(cnr, kViews[0]);
  pmtest::RunUntilIdle();
  EXPECT_EQ(pmtest::ContainerViewsMade(cnr).size(), 3u);
  EXPECT_EQ(pmtest::ContainerShownView(cnr), ContainerView::Icon);
  EXPECT_EQ(pmtest::ContainerShownTexts(cnr), std::vector<std::string>{"Mon: 12.5" + kC + " ... 3.0" + kC});
}

// A screen reader hears the list by the container's title in every view, the detail view too,
// which does not show the title.
TEST_F(View, EveryViewIsNamedByTheContainersTitle) {
  for (ULONG attr : kViews) {
    SCOPED_TRACE(attr);
    SetAttributes(cnr, attr);
    pmtest::RunUntilIdle();
    // The focus proxy is the inner widget that takes the keyboard focus for the container, and so
    // the one a screen reader announces. It is fetched anew after each switch, because each view
    // may have its own.
    QWidget *focus = pmtest::Widget(cnr)->focusProxy();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->accessibleName(), "Weather forecast");
  }
}

TEST_F(View, TextsInBothUnits) {
  struct Case {
    int celsius;
    const char *day;
    float high, low;
    std::string hi, lo; // without the unit
  } cases[] = {
      {1, "Mon", 12.5f, 3.0f, "12.5", "3.0"},
      {0, "Tue", 0.0f, 37.0f, "32.0", "98.6"},
      {0, "Wed", 100.0f, -40.0f, "212.0", "-40.0"},
      // What the parsers store for 212 F and 50 F reads back as the page had it.
      {0, "Thu", 100.00597f, 10.000597f, "212.0", "50.0"},
      {1, "Thu", 100.00597f, 10.000597f, "100.0", "10.0"},
      // 1.8 would give 211.6: the factor is the parsers' exact reciprocal.
      {0, "Fri", 99.75f, -100.0f, "211.5", "-148.0"},
      // The result is rounded to a float before it is formatted: 151.75 exactly, not 151.749998.
      {0, "Sat", 66.5317459f, -17.77884f, "151.8", "-0.0"},
      {1, "Sun", -0.04f, 0.05f, "-0.0", "0.1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.day) + (c.celsius ? " C " : " F ") + c.hi);
    settings.celsius = c.celsius;
    SetDay(0, c.day, "Cloudy", 1, c.high, c.low);
    forecast.dayCount = 1;
    Fill();
    auto recs = pmtest::ContainerRecords(cnr);
    ASSERT_EQ(recs.size(), 1u);
    const std::string &unit = c.celsius ? kC : kF;
    std::string label = std::string(c.day) + ": " + c.hi + unit + " ... " + c.lo + unit;
    EXPECT_EQ(recs[0].fields, (std::vector<std::string>{c.day, c.hi + unit, c.lo + unit, "Cloudy", "", ""}));
    EXPECT_EQ(recs[0].iconText, label);
    EXPECT_EQ(recs[0].nameText, label);
    EXPECT_EQ(std::string(recs[0].record->pszText), label);
    EXPECT_EQ(recs[0].record->cb, sizeof(RECORDCORE));
  }
  // The stored temperatures stay in Celsius whatever is shown.
  EXPECT_FLOAT_EQ((float)forecast.days[0].high, -0.04f);
}

// A value no weather has, from a damaged file: shown as a dash without its unit, in every view
// and in both units, while the day's other value and the stored bytes stay as they were.
TEST_F(View, ImplausibleTemperaturesShowAsADash) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char *what;
    float value;
    bool shown;
  } cases[] = {
      {"NaN", nan, false},          {"+infinity", inf, false}, {"-infinity", -inf, false},
      {"1e30", 1e30f, false},       {"-100.1", -100.1f, false}, {"100.06", 100.06f, false},
      {"-100 is in", -100.0f, true}, {"212 F as stored is in", 100.00597f, true},
  };
  for (int celsius : {1, 0}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.what) + (celsius ? " C" : " F"));
      settings.celsius = celsius;
      SetDay(0, "Mon", "Cloudy", 1, c.value, 3.0f);
      SetDay(1, "Tue", "Cloudy", 1, 4.0f, c.value);
      forecast.dayCount = 2;
      Fill();
      auto recs = pmtest::ContainerRecords(cnr);
      ASSERT_EQ(recs.size(), 2u);
      const std::string &unit = celsius ? kC : kF;
      std::string other = celsius ? "3.0" + unit : "37.4" + unit;
      if (c.shown) {
        EXPECT_NE(recs[0].fields[1], "-");
        EXPECT_NE(recs[1].fields[2], "-");
        continue;
      }
      EXPECT_EQ(recs[0].fields, (std::vector<std::string>{"Mon", "-", other, "Cloudy", "", ""}));
      EXPECT_EQ(recs[0].nameText, "Mon: - ... " + other);
      EXPECT_EQ(recs[1].fields[2], "-");
      EXPECT_EQ(recs[1].iconText.substr(recs[1].iconText.size() - 6), " ... -");
      // The record keeps the value as it came.
      float kept = forecast.days[0].high;
      EXPECT_EQ(memcmp(&kept, &c.value, sizeof(kept)), 0);
    }
  }
}

TEST_F(View, TheViewsShowTheFormattedTexts) {
  SetDay(0, "Mon", "Sunny", 0, 12.5f, 3.0f);
  forecast.dayCount = 1;
  Fill();
  std::string label = "Mon: 12.5" + kC + " ... 3.0" + kC;
  struct Case {
    ULONG attr;
    std::string shown;
  } cases[] = {
      {kViews[0], label},
      {kViews[1], label},
      {kViews[2], "Mon | 12.5" + kC + " | 3.0" + kC + " | Sunny"},
  };
  for (const Case &c : cases) {
    SetAttributes(cnr, c.attr);
    pmtest::RunUntilIdle();
    EXPECT_EQ(pmtest::ContainerShownTexts(cnr), std::vector<std::string>{c.shown}) << c.attr;
  }
}

TEST_F(View, EachClassShowsItsConditionIcon) {
  for (int n = 0; n < 7; ++n) SetDay(n, "Day", "Text", n, 1.0f, 0.0f);
  SetDay(7, "Bad", "Text", 9, 1.0f, 0.0f);  // a class no icon stands for
  SetDay(8, "Bad", "Text", -1, 1.0f, 0.0f);
  forecast.dayCount = 9;
  Fill();
  auto recs = pmtest::ContainerRecords(cnr);
  ASSERT_EQ(recs.size(), 9u);
  for (int n = 0; n < 7; ++n) {
    ASSERT_NE(conditionIcons[n], 0u) << n;
    EXPECT_EQ(recs[n].icon, conditionIcons[n]) << n;
    HPOINTER fresh = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ID_ICON_SUNNY + n);
    EXPECT_EQ(pmtest::PointerImage(recs[n].icon, 32), pmtest::PointerImage(fresh, 32))
        << "class " << n << " shows icon " << ID_ICON_SUNNY + n;
    if (n > 0) {
      EXPECT_NE(pmtest::PointerImage(conditionIcons[n], 32),
                pmtest::PointerImage(conditionIcons[n - 1], 32));
    }
    WinDestroyPointer(fresh);
  }
  EXPECT_EQ(recs[7].icon, conditionIcons[6]);
  EXPECT_EQ(recs[8].icon, conditionIcons[6]);
}

TEST_F(View, IconsAreDrawnAtTheSizeOfEachView) {
  SetDay(0, "Mon", "Rain", 2, 5.0f, 1.0f);
  forecast.dayCount = 1;
  Fill();
  struct Case {
    ULONG attr;
    int size;
  } cases[] = {{kViews[0], 40}, {kViews[1], 24}};
  for (const Case &c : cases) {
    SetAttributes(cnr, c.attr);
    pmtest::RunUntilIdle();
    EXPECT_EQ(pmtest::ContainerIconSize(cnr), c.size);
    QImage painted = pmtest::ContainerPaintedIcon(cnr, 0);
    EXPECT_EQ(painted.size(), QSize(c.size, c.size));
    EXPECT_EQ(painted, pmtest::PointerImage(conditionIcons[2], c.size));
  }
}

TEST_F(View, DayCountZeroIsEmptyInEveryView) {
  SetDay(0, "Mon", "Rain", 2, 5.0f, 1.0f);
  forecast.dayCount = 1;
  Fill();
  ASSERT_EQ(pmtest::ContainerRecords(cnr).size(), 1u);
  forecast.dayCount = 0;
  Fill();
  for (ULONG attr : kViews) {
    SetAttributes(cnr, attr);
    pmtest::RunUntilIdle();
    EXPECT_TRUE(pmtest::ContainerRecords(cnr).empty());
    EXPECT_TRUE(pmtest::ContainerShownTexts(cnr).empty());
  }
}

TEST_F(View, TenDaysInTableOrderAndRefillsReplaceThem) {
  const char *names[] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9"};
  for (int i = 0; i < 10; ++i) SetDay(i, names[i], "Fog", 6, (float)i, 0.0f);
  forecast.dayCount = 10;
  for (int round = 0; round < 2; ++round) {
    Fill();
    auto recs = pmtest::ContainerRecords(cnr);
    ASSERT_EQ(recs.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(recs[i].fields[0], names[i]);
  }
  // A damaged count never reaches past the ten days.
  forecast.dayCount = 12;
  Fill();
  EXPECT_EQ(pmtest::ContainerRecords(cnr).size(), 10u);
  forecast.dayCount = -3;
  Fill();
  EXPECT_TRUE(pmtest::ContainerRecords(cnr).empty());
}

TEST_F(View, RecordsShowCopiesNotTheTableTheWorkerWrites) {
  SetDay(0, "Mon", "Sunny", 0, 12.5f, 3.0f);
  forecast.dayCount = 1;
  Fill();
  // A refresh clears and rewrites the table while the records are shown.
  LockSettings();
  SetDay(0, "Xyz", "Garbage", 4, 99.0f, 99.0f);
  forecast.dayCount = 0;
  UnlockSettings();
  auto recs = pmtest::ContainerRecords(cnr);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].fields, (std::vector<std::string>{"Mon", "12.5" + kC, "3.0" + kC, "Sunny", "", ""}));
  EXPECT_EQ(recs[0].record->pszText, dayTexts[0].label);
  // Texts that fill their field to the last byte are ended inside their copy.
  Day &d = forecast.days[0];
  memset(d.label, 'A', sizeof(d.label));
  memset(d.condition, 'B', sizeof(d.condition));
  forecast.dayCount = 1;
  Fill();
  recs = pmtest::ContainerRecords(cnr);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].fields[0], std::string(15, 'A'));
  EXPECT_EQ(recs[0].fields[3], std::string(20, 'B'));
}

TEST_F(View, AllocationFailingAtDayKShowsOneBoxAndKeepsTheDaysBefore) {
  for (int i = 0; i < 10; ++i) SetDay(i, ("D" + std::to_string(i)).c_str(), "Fog", 6, 1.0f, 0.0f);
  forecast.dayCount = 10;
  for (int k : {0, 3, 9}) {
    SCOPED_TRACE(k);
    pmtest::FailNext(("CM_ALLOCRECORD:" + std::to_string(k)).c_str(), PMERR_INSUFFICIENT_MEMORY);
    Fill();
    auto boxes = pmtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Don't allocate memory for a container record: rc=" +
                                 std::to_string(PMERR_INSUFFICIENT_MEMORY));
    EXPECT_EQ(boxes[0].caption, "Error");
    auto recs = pmtest::ContainerRecords(cnr);
    ASSERT_EQ(recs.size(), (size_t)k);
    for (int i = 0; i < k; ++i) EXPECT_EQ(recs[i].fields[0], "D" + std::to_string(i));
  }
  // The next refill is whole again.
  Fill();
  EXPECT_EQ(pmtest::ContainerRecords(cnr).size(), 10u);
  EXPECT_TRUE(pmtest::TakeMessageBoxes().empty());
}

TEST_F(View, AllocationFailureWithoutItsStringStopsSilently) {
  for (int i = 0; i < 4; ++i) SetDay(i, "Day", "Fog", 6, 1.0f, 0.0f);
  forecast.dayCount = 4;
  pmtest::FailNext("CM_ALLOCRECORD:2", 7);
  pmtest::FailNext("WinLoadString:34");
  Fill();
  EXPECT_TRUE(pmtest::TakeMessageBoxes().empty());
  EXPECT_EQ(pmtest::ContainerRecords(cnr).size(), 2u);
}

TEST_F(View, TheContextMenuIsAskedForByMouseAndKeyboard) {
  SetDay(0, "Mon", "Sunny", 0, 12.5f, 3.0f);
  SetDay(1, "Tue", "Rain", 2, 10.0f, 2.0f);
  forecast.dayCount = 2;
  Fill();
  pmtest::SpyOn(hwndMain);
  auto recs = pmtest::ContainerRecords(cnr);
  struct Case {
    const char *what;
    std::function<void()> act;
    bool asks;
  } cases[] = {
      {"right click on a record", [&] { pmtest::ContainerRightClick(cnr, 1); }, true},
      {"right click on empty space", [&] { pmtest::ContainerRightClick(cnr, -1); }, true},
      {"menu key", [&] { pmtest::ContainerKey(cnr, Qt::Key_Menu); }, true},
      {"shift+F10", [&] { pmtest::ContainerKey(cnr, Qt::Key_F10, Qt::ShiftModifier); }, true},
      {"F10 alone", [&] { pmtest::ContainerKey(cnr, Qt::Key_F10); }, false},
      {"left click", [&] { pmtest::Click(cnr); }, false},
  };
  for (ULONG attr : kViews) {
    SetAttributes(cnr, attr);
    pmtest::RunUntilIdle();
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.what) + " in view " + std::to_string(attr));
      pmtest::TakeSpied(hwndMain);
      c.act();
      pmtest::RunUntilIdle();
      int asks = 0;
      for (const auto &m : pmtest::TakeSpied(hwndMain))
        if (m.msg == WM_CONTROL) {
          EXPECT_EQ(SHORT1FROMMP(m.mp1), IDC_CONTAINER);
          EXPECT_EQ(SHORT2FROMMP(m.mp1), CN_CONTEXTMENU);
          if (std::string(c.what) == "right click on a record") { EXPECT_EQ(m.mp2, recs[1].record); }
          if (std::string(c.what) == "right click on empty space") { EXPECT_EQ(m.mp2, nullptr); }
          ++asks;
        }
      EXPECT_EQ(asks, c.asks ? 1 : 0);
    }
  }
  pmtest::SpyOff(hwndMain);
}

TEST_F(View, NoTextIsCutInAnyView) {
  const char *names[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                         "Saturday", "Sunday", "Mon", "Tue", "Wed"};
  const char *conds[] = {"Sunny", "Mostly Cloudy", "Rain", "Scattered Showers", "T-Storms",
                         "Snow", "Fog", "Partly Cloudy", "Rain/Snow", "Clear"};
  for (int i = 0; i < 10; ++i) SetDay(i, names[i], conds[i], i % 7, -12.5f - i, -30.0f - i);
  forecast.dayCount = 10;
  for (int celsius : {1, 0}) {
    settings.celsius = celsius;
    Fill();
    for (ULONG attr : kViews) {
      SetAttributes(cnr, attr);
      pmtest::RunUntilIdle();
      EXPECT_EQ(pmtest::ContainerCutTexts(cnr), std::vector<std::string>{})
          << "view " << attr << (celsius ? " C" : " F");
      EXPECT_EQ(pmtest::ContainerShownTexts(cnr).size(), 10u);
    }
  }
}

} // namespace

namespace {

// A day a service dated has no label of its own: the view names it by its date, in the
// string table's names, from today on; a label of the day's own is shown as it is.
TEST_F(View, DatedDaysAreNamedByTheirDateFromTodayOn) {
  pmtest::SetDateTime(2026, 12, 24, 9, 0, 0);
  for (int i = 0; i < 4; ++i) {
    SetDay(i, "", "Light rain", 2, 4.0f, 1.0f);
    forecast.days[i].date = DateOfDayNumber(DayNumber(20261223) + i);
    forecast.days[i].weatherCode = 61;
  }
  strcpy(forecast.days[3].label, "Boxing Day");
  forecast.dayCount = 4;
  Fill();
  auto recs = pmtest::ContainerRecords(cnr);
  pmtest::ReleaseDateTime();
  ASSERT_EQ(recs.size(), 3u) << "the day before today is over";
  EXPECT_EQ(recs[0].fields[0], "Thu, Dec 24");
  EXPECT_EQ(recs[1].fields[0], "Fri, Dec 25");
  EXPECT_EQ(recs[2].fields[0], "Boxing Day");
  EXPECT_STREQ(recs[0].record->pszText, ("Thu, Dec 24: 4.0" + kC + " ... 1.0" + kC).c_str());
}

} // namespace

namespace {

const float kNan = std::numeric_limits<float>::quiet_NaN();

// A day as a service gives it: rain (chance and amount) and wind (speed and direction), any
// of which may be not known.
void SetWeather(int i, float chance, float mm, float kmh, float degrees) {
  Day &d = forecast.days[i];
  d.precipitationChance = chance;
  d.precipitation = mm;
  d.windSpeed = kmh;
  d.windDirection = degrees;
}

// The rain and wind columns come and go with the forecast on the same window: a refill
// with the values shows them, one without them takes them away again.
TEST_F(View, RainAndWindColumnsOnlyWhileADayHasThem) {
  const std::vector<std::string> four = {"Date", "Hi", "Lo", "Cloudy"};
  struct Case {
    const char *what;
    float chance, mm, kmh, degrees; // the second day's; the first day has none
    std::vector<std::string> extraHeadings;
    std::string rain, wind, label;
  } cases[] = {
      {"neither", kNan, kNan, kNan, kNan, {}, "", "", "Tue: 4.0" + kC + " ... 1.0" + kC},
      {"both", 80.0f, 4.2f, 25.0f, 315.0f, {"Rain", "Wind"}, "80% 4.2 mm", "NW 25 km/h",
       "Tue: 4.0" + kC + " ... 1.0" + kC + ", 80%"},
      {"rain only", 35.0f, kNan, kNan, kNan, {"Rain"}, "35%", "",
       "Tue: 4.0" + kC + " ... 1.0" + kC + ", 35%"},
      {"an amount without its chance", kNan, 0.0f, kNan, kNan, {"Rain"}, "0.0 mm", "",
       "Tue: 4.0" + kC + " ... 1.0" + kC},
      {"wind only", kNan, kNan, 12.0f, kNan, {"Wind"}, "", "12 km/h",
       "Tue: 4.0" + kC + " ... 1.0" + kC},
      {"a direction alone", kNan, kNan, kNan, 90.0f, {"Wind"}, "", "E",
       "Tue: 4.0" + kC + " ... 1.0" + kC},
      {"neither again", kNan, kNan, kNan, kNan, {}, "", "", "Tue: 4.0" + kC + " ... 1.0" + kC},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetDay(0, "Mon", "Sunny", 0, 12.5f, 3.0f);
    SetDay(1, "Tue", "Rain", 2, 4.0f, 1.0f);
    SetWeather(1, c.chance, c.mm, c.kmh, c.degrees);
    forecast.dayCount = 2;
    Fill();
    std::vector<std::string> headings = four;
    headings.insert(headings.end(), c.extraHeadings.begin(), c.extraHeadings.end());
    EXPECT_EQ(pmtest::ContainerHeadings(cnr), headings);
    auto recs = pmtest::ContainerRecords(cnr);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].fields[4], "");
    EXPECT_EQ(recs[0].fields[5], "");
    EXPECT_EQ(recs[1].fields[4], c.rain);
    EXPECT_EQ(recs[1].fields[5], c.wind);
    EXPECT_EQ(recs[1].nameText, c.label);
    // The shown row has a cell for each heading; the day without values leaves its cells empty.
    std::string row = "Tue | 4.0" + kC + " | 1.0" + kC + " | Rain";
    for (const std::string &h : c.extraHeadings) row += " | " + (h == "Rain" ? c.rain : c.wind);
    EXPECT_EQ(pmtest::ContainerShownTexts(cnr).at(1), row);
    EXPECT_EQ(pmtest::ContainerCutTexts(cnr), std::vector<std::string>{});
  }
}

// Only the days shown count: values on a day that is over bring no column.
TEST_F(View, ADayThatIsOverBringsNoColumn) {
  pmtest::SetDateTime(2026, 12, 24, 9, 0, 0);
  for (int i = 0; i < 2; ++i) {
    SetDay(i, "", "Light rain", 2, 4.0f, 1.0f);
    forecast.days[i].date = DateOfDayNumber(DayNumber(20261223) + i);
  }
  SetWeather(0, 90.0f, 10.0f, 40.0f, 0.0f);
  forecast.dayCount = 2;
  Fill();
  pmtest::ReleaseDateTime();
  ASSERT_EQ(pmtest::ContainerRecords(cnr).size(), 1u);
  EXPECT_EQ(pmtest::ContainerHeadings(cnr), (std::vector<std::string>{"Date", "Hi", "Lo", "Cloudy"}));
}

// The rain and wind texts, the line's chance and the weather now follow the units chosen.
TEST_F(View, RainAndWindInTheUnitsChosen) {
  struct Case {
    int32_t celsius;
    uint32_t wind, rain;
    std::string windText, rainText, nowText;
  } cases[] = {
      {1, WIND_KMH, RAIN_MM, "NW 25 km/h", "80% 4.2 mm", "Now 1.2" + kC + ", NW 18 km/h"},
      {1, WIND_MS, RAIN_INCH, "NW 7 m/s", "80% 0.17 in", "Now 1.2" + kC + ", NW 5 m/s"},
      {0, WIND_MPH, RAIN_MM, "NW 16 mph", "80% 4.2 mm", "Now 34.2" + kF + ", NW 11 mph"},
      {1, WIND_KNOTS, RAIN_MM, "NW 13 kn", "80% 4.2 mm", "Now 1.2" + kC + ", NW 10 kn"},
      {0, WIND_BEAUFORT, RAIN_INCH, "NW 4 Bft", "80% 0.17 in", "Now 34.2" + kF + ", NW 3 Bft"},
  };
  pmtest::SetDateTime(2026, 12, 24, 9, 30, 0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.windText);
    settings.celsius = c.celsius;
    settings.windUnit = c.wind;
    settings.rainUnit = c.rain;
    SetDay(0, "Mon", "Rain", 2, 4.0f, 1.0f);
    SetWeather(0, 80.0f, 4.2f, 25.0f, 315.0f);
    forecast.dayCount = 1;
    forecast.now = CurrentWeather{1, 1798102800 /* 2026-12-24 09:00 UTC */, 1.2f, NAN, 18.0f,
                                  315.0f, 90.0f, WEATHER_CODE_NONE, 1};
    Fill();
    auto recs = pmtest::ContainerRecords(cnr);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].fields[4], c.rainText);
    EXPECT_EQ(recs[0].fields[5], c.windText);
    EXPECT_EQ(pmtest::Text(WinWindowFromID(hwndMain, IDC_NOW)), c.nowText);
  }
  pmtest::ReleaseDateTime();
}

class WeatherNow : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    pmtest::Init();
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

// The line's text from what the service gave: each part that is known, its own time once it
// is more than an hour old (with its day when that is not today), nothing when none is known.
TEST_F(WeatherNow, TheLinesText) {
  const int64_t at9 = 1798102800;  // 2026-12-24 09:00 UTC, a Thursday
  const CurrentWeather full = {1, at9, 1.2f, -3.0f, 18.0f, 315.0f, 90.0f, 71, 1};
  auto with = [&](std::function<void(CurrentWeather &)> change) {
    CurrentWeather now = full;
    change(now);
    return now;
  };
  struct Case {
    const char *what;
    CurrentWeather now;
    int32_t celsius;
    int64_t seconds;
    std::string text;
  } cases[] = {
      {"all of it", full, 1, at9 + 600,
       "Now 1.2" + kC + ", feels -3.0" + kC + ", Light snow, NW 18 km/h"},
      {"in Fahrenheit", full, 0, at9, "Now 34.2" + kF + ", feels 26.6" + kF + ", Light snow, NW 18 km/h"},
      {"an hour old is not old yet", full, 1, at9 + 3600,
       "Now 1.2" + kC + ", feels -3.0" + kC + ", Light snow, NW 18 km/h"},
      {"older: its time", full, 1, at9 + 3601,
       "Now (09:00) 1.2" + kC + ", feels -3.0" + kC + ", Light snow, NW 18 km/h"},
      {"of another day: its day too", full, 1, at9 + 86400,
       "Now (Thu, Dec 24, 09:00) 1.2" + kC + ", feels -3.0" + kC + ", Light snow, NW 18 km/h"},
      {"no feels-like, no code", with([](CurrentWeather &n) { n.feelsLike = NAN; n.weatherCode = WEATHER_CODE_NONE; }),
       1, at9, "Now 1.2" + kC + ", NW 18 km/h"},
      {"a code the table lacks", with([](CurrentWeather &n) { n.weatherCode = 42; }), 1, at9,
       "Now 1.2" + kC + ", feels -3.0" + kC + ", NW 18 km/h"},
      {"no temperature", with([](CurrentWeather &n) { n.temperature = NAN; n.windSpeed = NAN; }), 1,
       at9, "Now feels -3.0" + kC + ", Light snow, NW"},
      {"not known", with([](CurrentWeather &n) { n.known = 0; }), 1, at9, ""},
      {"known, but nothing in it",
       CurrentWeather{1, at9, NAN, NAN, NAN, NAN, NAN, WEATHER_CODE_NONE, -1}, 1, at9, ""},
  };
  for (const Case &c : cases) {
    char text[STRING_SIZE];
    int n = WeatherNowText(text, sizeof text, c.now, c.celsius, WIND_KMH, c.seconds);
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(n, (int)c.text.size()) << c.what;
  }
}

// The line takes the top of the container's place while it is shown, and gives it back.
TEST_F(View, TheWeatherNowTakesTheContainersTopWhileKnown) {
  HWND line = WinWindowFromID(hwndMain, IDC_NOW);
  ASSERT_NE(line, 0u);
  SWP full;
  WinQueryWindowPos(cnr, &full);
  EXPECT_FALSE(WinIsWindowVisible(line));
  SetDay(0, "Mon", "Rain", 2, 4.0f, 1.0f);
  forecast.dayCount = 1;
  forecast.now = CurrentWeather{1, UtcNowMs() / 1000, 1.2f, -3.0f, 18.0f, 315.0f, 90.0f, 71, 1};
  for (int known : {1, 0, 1}) {
    SCOPED_TRACE(known);
    forecast.now.known = known;
    Fill();
    SWP c, l;
    WinQueryWindowPos(cnr, &c);
    WinQueryWindowPos(line, &l);
    EXPECT_EQ(c.y, full.y);
    EXPECT_EQ(c.cx, full.cx);
    if (!known) {
      EXPECT_FALSE(WinIsWindowVisible(line));
      EXPECT_EQ(c.cy, full.cy);
      continue;
    }
    EXPECT_TRUE(WinIsWindowVisible(line));
    EXPECT_EQ(pmtest::Text(line), "Now 1.2" + kC + ", feels -3.0" + kC + ", Light snow, NW 18 km/h");
    // One line, at the top, over the shorter container, which it does not overlap.
    EXPECT_EQ(l.y + l.cy, full.y + full.cy);
    EXPECT_LT(c.y + c.cy, l.y);
    EXPECT_LT(l.cy, full.cy / 4);
    auto *label = qobject_cast<QLabel *>(pmtest::Widget(line));
    ASSERT_NE(label, nullptr);
    EXPECT_LE(label->heightForWidth(label->width()), label->height()) << "the text is not cut";
    EXPECT_EQ(label->accessibleName().isEmpty() ? label->text() : label->accessibleName(),
              label->text());
  }
}

} // namespace
