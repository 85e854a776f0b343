// The page server's Open-Meteo and wttr.in answers, read by the program's own readers: they
// give what the query asks for and nothing else, their hours differ from one another, and
// each day's rain, chance and wind agree with its hours.
#include <gtest/gtest.h>
#include <json-c/json.h>
#include <math.h>

#include <memory>
#include <set>
#include <string>

#include "parsers/servicemore.h"
#include "parsers/services.h"
#include "services.h"

namespace {

// Queries made from these variable lists go straight to pagesrv::ServiceReply as a function call,
// and the JSON body that comes back is parsed into a Forecast by the reader that fits its shape.
// Answer holds that path for both services; OpenMeteo puts a fixed place and ten days around the
// variables under test. Today fixes the clock, so dates, hour indexes and the epoch time of the
// current weather can be stated exactly. The first test keeps the full answer as the measure for
// the later, altered queries.
const char kDaily[] = "daily=weather_code,temperature_2m_max,temperature_2m_min,precipitation_sum,"
                      "precipitation_probability_max,wind_speed_10m_max,"
                      "wind_direction_10m_dominant,sunrise,sunset";
const char kHourly[] = "hourly=temperature_2m,precipitation_probability,precipitation,"
                       "weather_code,wind_speed_10m,wind_direction_10m";
const char kCurrent[] = "current=temperature_2m,apparent_temperature,weather_code,wind_speed_10m,"
                        "wind_direction_10m,relative_humidity_2m,is_day";

// Monday 4 January 2027, 08:50 at one hour east of UTC.
struct tm Today() {
  struct tm t = {};
  // tm_year counts from 1900 and tm_mon from 0, so 127 and 0 are January 2027. The weekday and day
  // of the year stay zero from the initialiser and do not match this date.
  t.tm_year = 127;
  t.tm_mon = 0;
  t.tm_mday = 4;
  t.tm_hour = 8;
  t.tm_min = 50;
  t.tm_gmtoff = 3600;
  return t;
}

std::unique_ptr<Forecast> Answer(const std::string &host, const std::string &path,
                                 const std::string &query) {
  auto forecast = std::make_unique<Forecast>();
  ClearForecast(forecast.get());
  pagesrv::ServiceAnswer answer;
  struct tm today = Today();
  EXPECT_TRUE(pagesrv::ServiceReply({host, path, query}, today, 7, &answer));
  EXPECT_EQ(answer.status, "200 OK") << answer.body;
  json_object *root = json_tokener_parse(answer.body.c_str());
  // ASSERT needs a function returning void, so this one uses EXPECT and returns the forecast
  // without days; the callers' ASSERT_EQ on dayCount then stops the test.
  EXPECT_TRUE(root) << answer.body;
  if (!root) return forecast;
  Day *days = forecast->days;
  // The reader is chosen by the shape of the body, not by the host asked.
  if (IsOpenMeteoForecast(root)) {
    forecast->dayCount = ReadOpenMeteoDays(root, days);
    ReadOpenMeteoMore(root, forecast.get());
  } else {
    forecast->dayCount = ReadWttrInDays(root, days);
    ReadWttrInMore(root, forecast.get());
  }
  // Frees the whole JSON tree, so it must come after both readers are done with root.
  json_object_put(root);
  return forecast;
}

std::unique_ptr<Forecast> OpenMeteo(const std::string &blocks) {
  // blocks stands between two "&" and so brings none at its ends; further parameters, such as
  // units, can be joined to it with "&".
  return Answer("api.open-meteo.com", "/v1/forecast",
                "latitude=52.52&longitude=13.41&" + blocks + "&timezone=auto&forecast_days=10");
}

// The hours of day `date`, and that they differ: several temperatures and winds among them.
void ExpectDayAgreesWithItsHours(const Forecast &f, int i, int hoursADay) {
  const Day &day = f.days[i];
  uint32_t date = 0;
  int n = 0;
  float amount = 0, chance = 0, wind = 0;
  std::set<float> temperatures, winds;
  for (int k = 0; k < f.hourCount; ++k) {
    const Hour &h = f.hours[k];
    // Only the date is looked up by position: day 2 of wttr.in takes it from hours[16]. The hours
    // are then matched by date, so one filed under a wrong day shows in n.
    if (h.date != f.hours[i * hoursADay].date) continue;
    date = h.date;
    ++n;
    amount += h.precipitation;
    chance = std::max(chance, h.precipitationChance);
    wind = std::max(wind, h.windSpeed);
    temperatures.insert(h.temperature);
    winds.insert(h.windSpeed);
    // A figure rounded to a whole degree can be 0.5 off the hour it came from, hence 0.6. An hour
    // with NaN fails both comparisons.
    EXPECT_GE(h.temperature, day.low - 0.6f) << date;
    EXPECT_LE(h.temperature, day.high + 0.6f) << date;
  }
  EXPECT_EQ(n, hoursADay) << date;
  EXPECT_GE(temperatures.size(), 3u) << date << ": the hours differ";
  EXPECT_GE(winds.size(), 3u) << date;
  EXPECT_FLOAT_EQ(day.precipitationChance, chance) << date;
  EXPECT_NEAR(day.windSpeed, wind, 0.6) << date;
  // Rounding errors add up over a sum, so the allowance grows with the hours: 0.24 for 24 of them,
  // 0.08 for eight.
  EXPECT_NEAR(day.precipitation, amount, 0.01 * n) << date;
  EXPECT_GE(day.sunrise, 0);
  EXPECT_GT(day.sunset, day.sunrise);
}

TEST(PageServerServices, OpenMeteoGivesWhatIsAskedFor) {
  auto all = OpenMeteo(std::string(kDaily) + "&" + kHourly + "&" + kCurrent);
  // Fatal, because the code below indexes up to days[9] and hours[239].
  ASSERT_EQ(all->dayCount, 10);
  ASSERT_EQ(all->hourCount, 240);
  for (int i = 0; i < 10; ++i) ExpectDayAgreesWithItsHours(*all, i, 24);
  EXPECT_EQ(all->hours[0].date, 20270104u);
  EXPECT_EQ(all->hours[239].minute, 23 * 60);
  std::set<int> rainyDays;
  for (int i = 0; i < 10; ++i)
    if (all->days[i].precipitation > 0) rainyDays.insert(i);
  EXPECT_GE(rainyDays.size(), 2u) << "some days bring rain";
  EXPECT_LT(rainyDays.size(), 10u) << "and some none";
  // The weather now is that of 08:45 local, 07:45 UTC, and of the hour's own figures.
  const CurrentWeather &now = all->now;
  EXPECT_EQ(now.known, 1);
  EXPECT_EQ(now.time, 1799048700);
  // The hours start at local midnight, so index 8 is the hour from 08:00 that holds 08:45.
  EXPECT_FLOAT_EQ(now.temperature, all->hours[8].temperature);
  EXPECT_LT(now.feelsLike, now.temperature);
  EXPECT_FLOAT_EQ(now.windSpeed, all->hours[8].windSpeed);
  EXPECT_GE(now.humidity, 0);
  EXPECT_LE(now.humidity, 100);
  EXPECT_NE(now.weatherCode, WEATHER_CODE_NONE);
  EXPECT_EQ(now.isDay, 1);

  // Other units, read back into the program's, are the same weather.
  auto other = OpenMeteo(std::string(kDaily) + "&" + kHourly +
                         "&wind_speed_unit=mph&precipitation_unit=inch&temperature_unit=fahrenheit");
  ASSERT_EQ(other->hourCount, 240);
  // 7 shares no factor with 24, so the samples move through all times of day instead of repeating
  // a few.
  for (int k = 0; k < 240; k += 7) {
    EXPECT_NEAR(other->hours[k].windSpeed, all->hours[k].windSpeed, 0.1) << k;
    EXPECT_NEAR(other->hours[k].precipitation, all->hours[k].precipitation, 0.02) << k;
    EXPECT_NEAR(other->hours[k].temperature, all->hours[k].temperature, 0.06) << k;
  }

  // A query without the hours or the weather now gets neither; one with only the first
  // daily values gets no rain or wind.
  auto daily = OpenMeteo(kDaily);
  EXPECT_EQ(daily->dayCount, 10);
  EXPECT_EQ(daily->hourCount, 0);
  EXPECT_EQ(daily->now.known, 0);
  EXPECT_FLOAT_EQ(daily->days[3].windSpeed, all->days[3].windSpeed);
  auto less = OpenMeteo("daily=weather_code,temperature_2m_max,temperature_2m_min");
  EXPECT_EQ(less->dayCount, 10);
  // NaN equals nothing, itself included, so a missing float needs isnan; the integer sunrise uses
  // -1 instead.
  EXPECT_TRUE(isnan(less->days[0].precipitation));
  EXPECT_TRUE(isnan(less->days[0].windSpeed));
  EXPECT_EQ(less->days[0].sunrise, -1);
}

TEST(PageServerServices, OpenMeteoRefusesAVariableItDoesNotKnow) {
  pagesrv::ServiceAnswer answer;
  struct tm today = Today();
  // True means that the request was answered, even with a refusal; the outcome is in status. The
  // other two variables are used by the query lists above, which leaves snow_depth as the cause.
  ASSERT_TRUE(pagesrv::ServiceReply(
      {"api.open-meteo.com", "/v1/forecast",
       "latitude=52.52&longitude=13.41&daily=weather_code&hourly=temperature_2m,snow_depth"},
      today, 7, &answer));
  EXPECT_EQ(answer.status, "400 Bad Request");
  EXPECT_NE(answer.body.find("snow_depth"), std::string::npos) << answer.body;
}

TEST(PageServerServices, WttrInHoursDifferAndMakeTheDays) {
  auto f = Answer("wttr.in", "/Moscow", "format=j1");
  // Three days of eight hours make the 24 below.
  ASSERT_EQ(f->dayCount, 3);
  ASSERT_EQ(f->hourCount, 24);
  for (int i = 0; i < 3; ++i) ExpectDayAgreesWithItsHours(*f, i, 8);
  EXPECT_EQ(f->now.known, 1);
  EXPECT_EQ(f->now.time, 1799048700) << "08:45 local, 07:45 UTC";
  EXPECT_FALSE(isnan(f->now.windDirection));
  EXPECT_FALSE(isnan(f->now.humidity));
}

} // namespace
