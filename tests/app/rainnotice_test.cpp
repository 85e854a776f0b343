// The rain notice's rule: which hour ahead is told of, and that a spell is told of once.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/rainnotice.h"
#include "core/texts.h"

namespace {

const uint32_t kToday = 20270104, kTomorrow = 20270105;

// Hours of `date` from `firstHour` on, one an hour, with these chances (negative: unknown).
std::vector<Hour> Hours(uint32_t date, int firstHour, std::vector<int> chances) {
  std::vector<Hour> hours;
  for (size_t i = 0; i < chances.size(); ++i) {
    Hour h;
    memset(&h, 0, sizeof(h));
    int hour = firstHour + (int)i;
    h.date = hour >= 24 ? kTomorrow : date;
    h.minute = (int16_t)((hour % 24) * 60);
    h.precipitationChance = chances[i] < 0 ? NAN : (float)chances[i];
    hours.push_back(h);
  }
  return hours;
}

TEST(RainNotice, FirstRainyHourWithinTheHoursAhead) {
  struct Case {
    const char *what;
    int nowMinute, ahead, least;
    std::vector<int> chances; // hours from 12:00 today
    int found, hour, chance;
  } cases[] = {
      {"off", 12 * 60, 0, 50, {90, 90}, 0, 0, 0},
      {"rain in the hour that holds now", 12 * 60 + 30, 3, 50, {80, 0, 0}, 1, 12, 80},
      {"the first hour at the chance", 12 * 60, 6, 60, {10, 59, 60, 95}, 1, 14, 60},
      {"past the hours ahead", 12 * 60, 2, 50, {0, 0, 90}, 0, 0, 0},
      {"the last hour inside", 12 * 60, 3, 50, {0, 0, 90}, 1, 14, 90},
      {"an hour already over", 14 * 60, 3, 50, {90, 0, 0, 0}, 0, 0, 0},
      {"unknown chances are no rain", 12 * 60, 4, 1, {-1, -1, 5}, 1, 14, 5},
      {"across midnight", 23 * 60, 3, 50, std::vector<int>(12, 0), 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Hour> hours = Hours(kToday, 12, c.chances);
    RainSpell s = FirstRainyHour(hours.data(), (int)hours.size(), kToday, c.nowMinute, c.ahead, c.least);
    EXPECT_EQ(s.found, c.found);
    if (!c.found) continue;
    EXPECT_EQ(s.date, kToday);
    EXPECT_EQ(s.minute, c.hour * 60);
    EXPECT_EQ(s.chance, c.chance);
  }
  // After midnight the next day's hours count.
  std::vector<Hour> late = Hours(kToday, 22, {0, 0, 0, 75});
  RainSpell s = FirstRainyHour(late.data(), (int)late.size(), kToday, 23 * 60 + 10, 3, 50);
  ASSERT_TRUE(s.found);
  EXPECT_EQ(s.date, kTomorrow);
  EXPECT_EQ(s.minute, 60);
}

// One refresh after another, each with its own forecast and time: a spell is told of once as
// it comes nearer and lengthens, and a spell after a dry hour is told of again.
TEST(RainNotice, OneNoticePerSpell) {
  struct Refresh {
    int nowHour;
    std::vector<int> chances; // from 12:00
    bool told;
  } refreshes[] = {
      {12, {0, 0, 0, 0, 0, 0}, false},          // dry ahead
      {12, {0, 0, 80, 80, 0, 0}, true},         // rain from 14:00
      {13, {0, 0, 80, 80, 0, 0}, false},        // the same spell, nearer
      {13, {0, 0, 70, 80, 90, 0}, false},       // it lengthens
      {14, {0, 0, 90, 90, 90, 0, 0, 80}, false},// a second spell, but the first is still ahead
      {17, {0, 0, 90, 90, 90, 0, 0, 80}, true}, // now the second is first: a dry hour between
      {18, {0, 0, 0, 0, 0, 0, 0, 0, 0}, false}, // it went away
      {18, {0, 0, 0, 0, 0, 0, 0, 85, 0}, true}, // and came back: a new spell
  };
  RainWatch watch = {0, 0};
  int step = 0;
  for (const Refresh &r : refreshes) {
    SCOPED_TRACE("refresh " + std::to_string(++step));
    std::vector<Hour> hours = Hours(kToday, 12, r.chances);
    RainSpell s = FirstRainyHour(hours.data(), (int)hours.size(), kToday, r.nowHour * 60, 6, 60);
    EXPECT_EQ(RainNoticeDue(&watch, &s, hours.data(), (int)hours.size(), 60) != 0, r.told);
  }
}

TEST(RainNotice, TheNoticeText) {
  RainSpell s = {1, kToday, 15 * 60, 80};
  char text[STRING_SIZE];
  ASSERT_TRUE(FormatRainNotice(&s, text, sizeof(text)));
  EXPECT_STREQ(text, "Rain likely from 15:00 (80%)");
  s.found = 0;
  EXPECT_FALSE(FormatRainNotice(&s, text, sizeof(text)));
}

} // namespace
