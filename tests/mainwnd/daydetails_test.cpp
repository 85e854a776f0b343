// A day's hours: the line of each hour in the user's units and words, the dialog's contents
// for a day with hours and for one without, and the ways the main window opens it (Enter on a
// day, a double click, the popup menu's last item over a day or over none), with Escape
// closing it.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <math.h>

#include <functional>

#include "mainfixture.h"
#include "app/daydetails.h"
#include "core/dates.h"
#include "core/units.h"

namespace {

Hour MakeHour(uint32_t date, int minute, float t, float chance, float mm, float wind, float dir,
              int32_t code) {
  return Hour{date, (int16_t)minute, t, mm, chance, wind, dir, code};
}

TEST(HourLines, EachKnownPartInTheUsersUnits) {
  ShownUnits c = {1, WIND_KMH, RAIN_MM, "\xF8" "C"};
  ShownUnits f = {0, WIND_MPH, RAIN_INCH, "\xF8" "F"};
  struct Case {
    const char *what;
    Hour hour;
    const ShownUnits &units;
    const char *line;
  } cases[] = {
      {"everything known", MakeHour(20270104, 9 * 60, 1.5f, 40, 0.3f, 12, 270, 71), c,
       "09:00 1.5\xF8" "C, 40%, 0.3 mm, W 12 km/h, Light snow"},
      {"in Fahrenheit, mph and inches", MakeHour(20270104, 21 * 60, 0.0f, 5, 2.54f, 16.09f, 45, 3), f,
       "21:00 32.0\xF8" "F, 5%, 0.10 in, NE 10 mph, Overcast, cloudy"},
      {"only the temperature", MakeHour(20270104, 0, -3.25f, NAN, NAN, NAN, NAN, WEATHER_CODE_NONE), c,
       "00:00 -3.2\xF8" "C"},
      {"no temperature, a code the services do not define", MakeHour(20270104, 30, NAN, 0, 0, 0, NAN, 42), c,
       "00:30 0%, 0.0 mm, 0 km/h"},
      {"nothing known", MakeHour(20270104, 23 * 60, NAN, NAN, NAN, NAN, NAN, WEATHER_CODE_NONE), c,
       "23:00"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    char line[STRING_SIZE];
    int n = HourLine(line, sizeof line, k.hour, k.units);
    EXPECT_STREQ(line, k.line);
    EXPECT_EQ(n, (int)strlen(k.line));
  }
  // A short buffer is cut, never overrun.
  char small[12];
  HourLine(small, sizeof small, cases[0].hour, c);
  EXPECT_STREQ(small, "09:00 1.5\xF8" "C");
}

uint32_t DayAfter(uint32_t date, int days) { return DateOfDayNumber(DayNumber(date) + days); }

// What the dialog showed while it ran.
struct Seen {
  bool opened = false;
  std::string title, sunrise, sunset;
  std::vector<std::string> lines;
  bool graphShown = false, listShown = false, noHoursShown = false;
  LONG points = -1;
  HWND owner = NULLHANDLE;
  bool ownerEnabled = true;
};

HWND FindDayDetails() {
  for (QWidget *w : QApplication::topLevelWidgets()) {
    HWND h = pmtest::FromWidget(w);
    if (h && w->isVisible() && pmtest::IdOf(h) == IDD_DAYDETAILS) return h;
  }
  return NULLHANDLE;
}

Seen Read(HWND dlg) {
  Seen s;
  s.opened = true;
  s.title = pmtest::Text(dlg);
  s.sunrise = pmtest::Text(WinWindowFromID(dlg, IDC_SUNRISE));
  s.sunset = pmtest::Text(WinWindowFromID(dlg, IDC_SUNSET));
  HWND list = WinWindowFromID(dlg, IDC_HOURLIST);
  int count = SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char line[STRING_SIZE];
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof line), MPFROMP(line));
    s.lines.push_back(line);
  }
  s.graphShown = pmtest::Visible(WinWindowFromID(dlg, IDC_HOURGRAPH));
  s.listShown = pmtest::Visible(list);
  s.noHoursShown = pmtest::Visible(WinWindowFromID(dlg, IDC_NOHOURS));
  s.points = LONGFROMMR(WinSendDlgItemMsg(dlg, IDC_HOURGRAPH, HGM_QUERYPOINTCOUNT, 0, 0));
  s.owner = WinQueryWindow(dlg, QW_OWNER);
  return s;
}

class DayDetails : public MainWindow {
protected:
  // Two service days from today: today without hours (the hours of a day drop off as they
  // pass, so a test of today's would hang on the clock), tomorrow with three hours, its
  // sunrise and sunset; the forecast's hours go on into a third day that is not in it.
  void OpenWithHours() {
    Open(MakeRecord(0, IDM_VIEW_DETAIL, 0, 1));
    today = LocalToday();
    ASSERT_NE(today, 0u);
    LockSettings();
    ClearForecast(&forecast);
    forecast.dayCount = 2;
    for (int i = 0; i < 2; ++i) {
      Day &d = forecast.days[i];
      d.date = DayAfter(today, i);
      d.high = 5;
      d.low = -2;
      d.weatherCode = 71;
      strcpy(d.condition, "Light snow");
    }
    forecast.days[1].sunrise = 7 * 60 + 12;
    forecast.days[1].sunset = 16 * 60 + 40;
    uint32_t tomorrow = DayAfter(today, 1);
    forecast.hours[0] = MakeHour(tomorrow, 9 * 60, 1.5f, 40, 0.3f, 12, 270, 71);
    forecast.hours[1] = MakeHour(tomorrow, 10 * 60, 2.0f, 20, 0, 8, 0, 3);
    forecast.hours[2] = MakeHour(tomorrow, 11 * 60, NAN, NAN, NAN, NAN, NAN, WEATHER_CODE_NONE);
    forecast.hours[3] = MakeHour(DayAfter(today, 2), 0, 9, 9, 9, 9, 9, 0);
    forecast.hourCount = 4;
    UnlockSettings();
    WinPostMsg(hwndMain, UM_SHOW_FORECAST, 0, 0);
    pmtest::RunUntilIdle();
    ASSERT_EQ(pmtest::ContainerRecords(cnr).size(), 2u);
  }

  // Runs `open`, which should bring up a day's hours; reads the dialog while it runs and
  // closes it with Escape from its list, as a user would.
  Seen WhileOpen(const std::function<void()> &open) {
    Seen seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      HWND dlg = FindDayDetails();
      if (!dlg || seen.opened) return;
      seen = Read(dlg);
      seen.ownerEnabled = pmtest::Enabled(hwndMain);
      pmtest::Key(WinWindowFromID(dlg, IDC_HOURLIST), Qt::Key_Escape);
    });
    poll.start();
    open();
    pmtest::RunUntil([](void *) { return FindDayDetails() == NULLHANDLE; }, nullptr, 3000);
    pmtest::RunUntilIdle();
    poll.stop();
    return seen;
  }

  std::string DayLabel(int offset) {
    char label[STRING_SIZE];
    FormatDayLabel(DayAfter(today, offset), label, sizeof label);
    return label;
  }

  uint32_t today = 0;
};

const std::vector<std::string> kTomorrowsLines = {
    "09:00 1.5\xF8" "C, 40%, 0.3 mm, W 12 km/h, Light snow",
    "10:00 2.0\xF8" "C, 20%, 0.0 mm, N 8 km/h, Overcast, cloudy",
    "11:00",
};

TEST_F(DayDetails, ADayWithHoursAndOneWithout) {
  OpenWithHours();
  struct Case {
    int day;
    std::vector<std::string> lines;
    const char *sunrise, *sunset;
  } cases[] = {
      {1, kTomorrowsLines, "07:12", "16:40"},
      {0, {}, "-", "-"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("day " + std::to_string(c.day));
    DayHours hours;
    ASSERT_TRUE(ReadDayHours(c.day, &hours));
    HWND dlg = LoadDayDetails(hwndMain, hours);
    ASSERT_NE(dlg, NULLHANDLE);
    WinShowWindow(dlg, TRUE);
    pmtest::RunUntilIdle();
    Seen s = Read(dlg);
    EXPECT_EQ(s.title, "Day details: " + DayLabel(c.day));
    EXPECT_EQ(s.lines, c.lines);
    EXPECT_EQ(s.sunrise, c.sunrise);
    EXPECT_EQ(s.sunset, c.sunset);
    bool hoursKnown = !c.lines.empty();
    EXPECT_EQ(s.graphShown, hoursKnown);
    EXPECT_EQ(s.listShown, hoursKnown);
    EXPECT_EQ(s.noHoursShown, !hoursKnown);
    EXPECT_EQ(s.points, (LONG)c.lines.size());
    EXPECT_EQ(s.owner, hwndMain);
    if (hoursKnown) {
      EXPECT_EQ(pmtest::FocusWindow(), WinWindowFromID(dlg, IDC_HOURLIST)) << "the list has the focus";
    } else {
      EXPECT_EQ(pmtest::FocusWindow(), WinWindowFromID(dlg, DID_OK)) << "Close has the focus";
    }
    pmtest::Screenshot(dlg, c.day == 1 ? "day-details" : "day-details-no-hours");
    WinDestroyWindow(dlg);
  }
  DayHours none;
  EXPECT_FALSE(ReadDayHours(2, &none)) << "no third day";
  EXPECT_FALSE(ReadDayHours(-1, &none));
}

TEST_F(DayDetails, EnterOrADoubleClickOnADayOpensItsHours) {
  OpenWithHours();
  Seen enter = WhileOpen([&] {
    pmtest::ContainerKey(cnr, Qt::Key_Home);
    pmtest::ContainerKey(cnr, Qt::Key_Down);
    pmtest::ContainerKey(cnr, Qt::Key_Return);
    pmtest::RunUntilIdle(500);
  });
  ASSERT_TRUE(enter.opened) << "Enter on the second day opened nothing";
  EXPECT_EQ(enter.title, "Day details: " + DayLabel(1));
  EXPECT_EQ(enter.lines, kTomorrowsLines);
  EXPECT_FALSE(enter.ownerEnabled) << "the main window waits while the hours are open";
  EXPECT_TRUE(pmtest::Enabled(hwndMain));
  EXPECT_EQ(FindDayDetails(), NULLHANDLE) << "Escape closed it";

  Seen twice = WhileOpen([&] {
    ASSERT_TRUE(pmtest::ContainerDoubleClick(cnr, 0));
    pmtest::RunUntilIdle(500);
  });
  ASSERT_TRUE(twice.opened) << "a double click on the first day opened nothing";
  EXPECT_EQ(twice.title, "Day details: " + DayLabel(0));
  EXPECT_TRUE(twice.noHoursShown);
  EXPECT_TRUE(pmtest::TakeMessageBoxes().empty());
}

TEST_F(DayDetails, ThePopupMenusLastItemOpensTheDayItWasAskedForOver) {
  OpenWithHours();
  pmtest::CapturePopups(true);
  struct Case {
    const char *what;
    int row;        // the record right-clicked; -1 for empty space
    int day;        // the day whose hours open
  } cases[] = {
      {"over the second day", 1, 1},
      {"over no day: today", -1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    pmtest::TakePopups();
    PointerOverContainer();
    ASSERT_TRUE(pmtest::ContainerRightClick(cnr, c.row));
    pmtest::RunUntilIdle();
    auto calls = pmtest::TakePopups();
    ASSERT_EQ(calls.size(), 1u);
    auto items = pmtest::MenuItems(calls[0].menu);
    ASSERT_FALSE(items.empty());
    // The last of the top level, after everything users know from before.
    const pmtest::MenuItemInfo *last = nullptr;
    for (const auto &item : items)
      if (item.depth == 0) last = &item;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->id, IDM_DAYDETAILS);
    EXPECT_EQ(last->text, "~Day details");
    EXPECT_FALSE(last->attr & MIA_DISABLED);
    Seen s = WhileOpen([&] {
      ASSERT_TRUE(pmtest::MenuPick(calls[0].menu, IDM_DAYDETAILS));
      pmtest::RunUntilIdle(500);
    });
    ASSERT_TRUE(s.opened);
    EXPECT_EQ(s.title, "Day details: " + DayLabel(c.day));
  }
}

TEST_F(DayDetails, WithoutDaysTheItemIsDisabled) {
  Open(MakeRecord(0, IDM_VIEW_DETAIL, 0, 1));
  HWND menu = LoadMainMenu(hwndMain, FALSE);
  ASSERT_NE(menu, NULLHANDLE);
  bool found = false;
  for (const auto &item : pmtest::MenuItems(menu))
    if (item.id == IDM_DAYDETAILS) {
      found = true;
      EXPECT_TRUE(item.attr & MIA_DISABLED);
    }
  EXPECT_TRUE(found);
  WinDestroyWindow(menu);
  // Asked for all the same (a stale pick), it opens nothing.
  Seen s = WhileOpen([&] { Command(IDM_DAYDETAILS); });
  EXPECT_FALSE(s.opened);
}

} // namespace
