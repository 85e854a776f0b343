// The words of a WMO weather code, as the weather now and the hours are named.
#include <gtest/gtest.h>
#include <string.h>

#include "core/forecast.h"
#include "core/weathercodes.h"

namespace {

TEST(WeatherCodes, WordsOfEachCodeAndNoneForTheRest) {
  struct Case { int32_t code; const char *words; };
  const Case cases[] = {
      {0, "Clear, sunny"},   {3, "Overcast, cloudy"}, {53, "Drizzling rain"},
      {71, "Light snow"},    {99, "Storm, heavy hail"},
      // Codes the WMO table leaves out, and no code at all.
      {4, ""},  {100, ""},  {-5, ""},  {WEATHER_CODE_NONE, ""},
  };
  char text[64];
  for (const Case &c : cases) {
    EXPECT_EQ(WeatherCodeText(text, sizeof text, c.code), (int)strlen(c.words)) << c.code;
    EXPECT_STREQ(text, c.words) << c.code;
  }
  char small[6];
  EXPECT_EQ(WeatherCodeText(small, sizeof small, 71), 5);
  EXPECT_STREQ(small, "Light");
}

}  // namespace
