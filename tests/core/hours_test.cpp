// Past hours drop off: the first hour not yet past, on an ordinary day, on the days summer
// time begins (23 hours: the clock skips 02:00) and ends (25 hours: it shows 02:00 twice),
// across midnight and with wttr.in's three-hourly entries; and today among the days.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "core/forecast.h"

namespace {

Hour At(uint32_t date, int hour) {
  Hour h;
  memset(&h, 0, sizeof(h));
  h.date = date;
  h.minute = (int16_t)(hour * 60);
  h.temperature = (float)hour;
  return h;
}

// The hours of a day as a reader gives them, by the clock on the wall.
std::vector<Hour> Day(uint32_t date, std::vector<int> clockHours) {
  std::vector<Hour> hours;
  for (int hour : clockHours) hours.push_back(At(date, hour));
  return hours;
}

std::vector<int> Range(int from, int to, int step = 1) {
  std::vector<int> v;
  for (int h = from; h <= to; h += step) v.push_back(h);
  return v;
}

TEST(Hours, FirstCurrentHour) {
  const uint32_t day = 20260329;
  std::vector<int> shorter = {0, 1};          // summer time begins: 01:00, then 03:00
  for (int h : Range(3, 23)) shorter.push_back(h);
  std::vector<int> longer = {0, 1, 2, 2};     // summer time ends: 02:00 twice
  for (int h : Range(3, 23)) longer.push_back(h);
  std::vector<Hour> twoDays = Day(20261231, Range(22, 23));
  for (const Hour &h : Day(20270101, Range(0, 2))) twoDays.push_back(h);

  struct Case {
    const char *name;
    std::vector<Hour> hours;
    uint32_t today;
    int nowMinute;
    int first;
  };
  const Case cases[] = {
      {"before the first hour", Day(day, Range(0, 23)), day, 0, 0},
      {"the hour that holds now stays", Day(day, Range(0, 23)), day, 14 * 60 + 59, 14},
      {"a new hour drops the last one", Day(day, Range(0, 23)), day, 15 * 60, 15},
      {"the last minute of the day", Day(day, Range(0, 23)), day, 23 * 60 + 59, 23},
      {"the next day: all past", Day(day, Range(0, 23)), day + 1, 0, 24},
      {"a day before the hours: none past", Day(day, Range(0, 23)), day - 1, 23 * 60, 0},
      {"today not known", Day(day, Range(0, 23)), 0, 15 * 60, 0},
      {"23-hour day, 01:59", Day(day, shorter), day, 1 * 60 + 59, 1},
      {"23-hour day, 03:00 after 01:59", Day(day, shorter), day, 3 * 60, 2},
      {"23-hour day, 23:30", Day(day, shorter), day, 23 * 60 + 30, 22},
      {"25-hour day, 02:30: both 02:00 stay", Day(20261025, longer), 20261025, 2 * 60 + 30, 2},
      {"25-hour day, 03:00: both 02:00 go", Day(20261025, longer), 20261025, 3 * 60, 4},
      {"25-hour day, 23:00", Day(20261025, longer), 20261025, 23 * 60, 24},
      {"across midnight, 23:30", twoDays, 20261231, 23 * 60 + 30, 1},
      {"across midnight, 00:10", twoDays, 20270101, 10, 2},
      {"three-hourly, 10:30", Day(day, Range(0, 21, 3)), day, 10 * 60 + 30, 4},
      {"three-hourly, 09:59", Day(day, Range(0, 21, 3)), day, 9 * 60 + 59, 3},
      {"no hours", {}, day, 600, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FirstCurrentHour(c.hours.data(), (int)c.hours.size(), c.today, c.nowMinute), c.first)
        << c.name;
}

TEST(Hours, DropPastHoursMovesTheRestUp) {
  static Forecast f;
  ClearForecast(&f);
  std::vector<Hour> hours = Day(20260329, Range(0, 23));
  memcpy(f.hours, hours.data(), sizeof(Hour) * hours.size());
  f.hourCount = (int)hours.size();
  DropPastHours(&f, 20260329, 20 * 60 + 5);
  ASSERT_EQ(f.hourCount, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.hours[i].minute, (20 + i) * 60) << i;
  // The slots left behind are empty, as a cleared forecast's are.
  EXPECT_EQ(f.hours[4].date, 0u);
  DropPastHours(&f, 20260330, 0);
  EXPECT_EQ(f.hourCount, 0);
  EXPECT_EQ(f.hours[0].date, 0u);
}

} // namespace

// Today among the days, as the popup menu's Day details and the panel's icon find it: past
// days are skipped by the first day's date, a forecast without dates starts today.
TEST(Days, TodayIndex) {
  struct Case { int dayCount; uint32_t firstDay; uint32_t today; int index; };
  const Case cases[] = {
      {0, 20270104, 20270104, -1},  // no days
      {5, 20270104, 20270104, 0},   // the first is today
      {5, 20270102, 20270104, 2},   // two past
      {5, 20261231, 20270104, 4},   // across the year's end
      {5, 20261230, 20270104, -1},  // every one past
      {5, 0, 20270104, 0},          // dates unknown: the first is taken for today
      {5, 20270104, 0, 0},          // the clock unknown
      {5, 20270110, 20270104, 0},   // a forecast from the future starts at its first day
  };
  for (const Case &c : cases) {
    Forecast *f = new Forecast;
    ClearForecast(f);
    f->dayCount = c.dayCount;
    f->days[0].date = c.firstDay;
    EXPECT_EQ(TodayIndex(f, c.today), c.index) << c.firstDay << " " << c.today;
    delete f;
  }
}
