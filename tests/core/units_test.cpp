// The wind and rain units and the short texts made with them.
#include <gtest/gtest.h>
#include <math.h>
#include <string>

#include "core/units.h"

namespace {

// Each limit belongs to the higher force: 0.3 m/s is 1.08 km/h and already force 1, while 1.0 km/h
// is still 0. Force 12 has no upper limit, so 300 km/h stays 12.
TEST(Units, BeaufortForceByTheWmoLimits) {
  struct Case { float kmh; int force; };
  // Each limit in m/s times 3.6, and a little under it.
  const Case cases[] = {{0.0f, 0},  {1.0f, 0},   {1.08f, 1},  {5.7f, 1},   {5.76f, 2},
                        {19.7f, 3}, {19.8f, 4},  {61.9f, 7},  {61.92f, 8}, {117.7f, 11},
                        {117.72f, 12}, {300.0f, 12}};
  for (const Case &c : cases) EXPECT_EQ(BeaufortForce(c.kmh), c.force) << c.kmh;
}

TEST(Units, WindAndRainConversions) {
  EXPECT_FLOAT_EQ(WindInUnit(36.0f, WIND_KMH), 36.0f);
  EXPECT_FLOAT_EQ(WindInUnit(36.0f, WIND_MS), 10.0f);
  EXPECT_NEAR(WindInUnit(16.09344f, WIND_MPH), 10.0f, 1e-4);
  EXPECT_NEAR(WindInUnit(18.52f, WIND_KNOTS), 10.0f, 1e-4);
  // 36 km/h is 10 m/s, between the limits of force 5 (8.0 m/s) and force 6 (10.8 m/s).
  EXPECT_FLOAT_EQ(WindInUnit(36.0f, WIND_BEAUFORT), 5.0f);
  // A unit number that is not known leaves the speed in km/h.
  EXPECT_FLOAT_EQ(WindInUnit(36.0f, 99), 36.0f);
  EXPECT_FLOAT_EQ(RainInUnit(25.4f, RAIN_INCH), 1.0f);
  EXPECT_FLOAT_EQ(RainInUnit(4.2f, RAIN_MM), 4.2f);
}

TEST(Units, CompassPoints) {
  struct Case { float degrees; int point; };
  // Each of the eight points spans 45 degrees centred on its direction, so north runs from 337.5
  // round to just under 22.5. Angles outside 0 to 360 wrap: -45 is 315, point 7, and 810 is 90,
  // point 2.
  const Case cases[] = {{0, 0},     {22.4f, 0}, {22.5f, 1}, {90, 2},   {180, 4},  {270, 6},
                        {315, 7},   {337.4f, 7}, {337.5f, 0}, {360, 0}, {-45, 7}, {720 + 90, 2}};
  for (const Case &c : cases) EXPECT_EQ(CompassPoint(c.degrees), c.point) << c.degrees;
  EXPECT_EQ(CompassPoint(NAN), -1);
  EXPECT_EQ(CompassPoint(INFINITY), -1);
}

TEST(Units, Texts) {
  char text[64];
  struct Wind { float kmh, degrees; uint32_t unit; const char *text; };
  // Speeds are rounded to whole numbers: 25 km/h is 15.5 mph, shown as 16, and 13.5 kn less a
  // trace, shown as 13. A NAN part is left out together with its space.
  const Wind winds[] = {
      {25.0f, 315.0f, WIND_KMH, "NW 25 km/h"}, {36.0f, 180.0f, WIND_MS, "S 10 m/s"},
      {25.0f, 315.0f, WIND_MPH, "NW 16 mph"},  {25.0f, 45.0f, WIND_KNOTS, "NE 13 kn"},
      {25.0f, 315.0f, WIND_BEAUFORT, "NW 4 Bft"}, {25.0f, NAN, WIND_KMH, "25 km/h"},
      {NAN, 90.0f, WIND_KMH, "E"},              {NAN, NAN, WIND_KMH, ""},
  };
  for (const Wind &w : winds) {
    int n = WindText(text, sizeof text, w.kmh, w.degrees, w.unit);
    EXPECT_STREQ(text, w.text);
    EXPECT_EQ(n, (int)strlen(w.text));
  }
  struct Rain { float chance, mm; uint32_t unit; const char *text; };
  // Zero is a value and is printed; only NAN drops a part. Inches get two decimals, as 4.2 mm is
  // 0.165 in.
  const Rain rains[] = {
      {80.0f, 4.2f, RAIN_MM, "80% 4.2 mm"}, {80.0f, 4.2f, RAIN_INCH, "80% 0.17 in"},
      {0.0f, 0.0f, RAIN_MM, "0% 0.0 mm"},   {NAN, 4.2f, RAIN_MM, "4.2 mm"},
      {35.0f, NAN, RAIN_MM, "35%"},         {NAN, NAN, RAIN_MM, ""},
  };
  for (const Rain &r : rains) {
    int n = RainText(text, sizeof text, r.chance, r.mm, r.unit);
    EXPECT_STREQ(text, r.text);
    EXPECT_EQ(n, (int)strlen(r.text));
  }
  // A buffer too small is cut and terminated, and the length says what it holds.
  char small[6];
  // The whole text has 10 characters; five and the terminator fill the buffer, and 5 is returned,
  // not the 10 snprintf would give.
  EXPECT_EQ(RainText(small, sizeof small, 80.0f, 4.2f, RAIN_MM), 5);
  EXPECT_STREQ(small, "80% 4");
}

}  // namespace
