// The services' rain, wind, sunrise and sunset, hours and weather now, read from replies in
// the services' own shapes: a 16-day Open-Meteo reply with its hours and the weather now, one
// in °F, mp/h and inch, one with the daily block only, one that asks for no more than the
// days, and wttr.in replies whose hours differ or do not. Then the small cases: units, nulls,
// times.
#include <json-c/json.h>
#include <math.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "pagetest.h"
#include "parsers/servicemore.h"
#include "parsers/services.h"

namespace {

std::string Fixture(const char *name) {
  const char *dir = getenv("TARSEL_FIXTURES");
  std::string path = std::string(dir ? dir : "fixtures") + "/services/" + name;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return "";
  std::string bytes;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  fclose(f);
  return bytes;
}

std::string BodyOf(const std::string &reply) {
  size_t end = reply.find("\r\n\r\n");
  return end == std::string::npos ? reply : reply.substr(end + 4);
}

enum Service { OPEN_METEO, WTTR_IN };

// The reply's days as its day reader gives them, then the rest by its reader of the rest.
std::unique_ptr<Forecast> ReadAll(Service service, const std::string &body) {
  auto forecast = std::make_unique<Forecast>();
  ClearForecast(forecast.get());
  json_object *root = json_tokener_parse(body.c_str());
  if (!root) return forecast;
  Day *days = forecast->days;
  forecast->dayCount =
      service == OPEN_METEO ? ReadOpenMeteoDays(root, days) : ReadWttrInDays(root, days);
  if (service == OPEN_METEO) ReadOpenMeteoMore(root, forecast.get());
  else ReadWttrInMore(root, forecast.get());
  json_object_put(root);
  return forecast;
}

// NAN for "not known" in the tables below.
const float X = NAN;

void ExpectFigure(float actual, float expected, const char *what) {
  if (isnan(expected)) EXPECT_TRUE(isnan(actual)) << what << " is not known, not " << actual;
  else EXPECT_NEAR(actual, expected, 0.01) << what;
}

struct DayValues {
  int index;
  float precipitation, chance, windSpeed, windDirection;
  int sunrise, sunset;
};

struct HourValues {
  int index;
  uint32_t date;
  int minute;
  float temperature, chance, precipitation;
  int code;
  float windSpeed, windDirection;
};

struct NowValues {
  int known;
  int64_t time;
  float temperature, feelsLike, windSpeed, windDirection, humidity;
  int code, isDay;
};

struct ReplyCase {
  const char *fixture;
  Service service;
  int dayCount, hourCount;
  std::vector<std::pair<uint32_t, int>> hoursOfDate; // a date and how many hours it has
  std::vector<DayValues> days;
  std::vector<HourValues> hours;
  NowValues now;
};

// Shorthands for the units: the figures below are those of the fixture, in its units.
float F(double fahrenheit) { return FahrenheitToCelsius(fahrenheit); }
float Mph(double v) { return (float)(v * 1.609344); }
float Inch(double v) { return (float)(v * 25.4); }
float Knots(double v) { return (float)(v * 1.852); }

const ReplyCase kReplies[] = {
    // 16 days from Sunday 22 March 2026 in Berlin, of which ten are read: their 239 hours,
    // the 29th with 23 (summer time starts, 02:00 is missing). The rain's chance ends after
    // the eighth day (null), as a longer horizon than its model's does.
    {"openmeteo-berlin-16days.http", OPEN_METEO, 10, 239,
     {{20260322, 24}, {20260328, 24}, {20260329, 23}, {20260330, 24}, {20260331, 24},
      {20260401, 0}},
     {{0, 3.1f, 86, 28.1f, 264, 6 * 60 + 10, 18 * 60 + 40},
      {1, 6.5f, 97, 11.5f, 181, 6 * 60 + 17, 18 * 60 + 43},
      {9, 1.6f, X, 23.8f, 63, 6 * 60 + 13, 18 * 60 + 7}},
     {{0, 20260322, 0, 4.0f, 1, 0.0f, 63, 27.8f, 239},
      {1, 20260322, 60, 3.2f, 86, 1.4f, 61, 24.7f, 238},
      {169, 20260329, 60, 3.2f, X, X, -2, X, X},  // 01:00, then straight to 03:00
      {170, 20260329, 180, 2.9f, X, X, -2, X, X},
      {238, 20260331, 23 * 60, 4.6f, X, 0.0f, 95, 21.7f, 35}},
     {1, 1774185300, 9.4f, 6.1f, 18.7f, 293, 71, 61, 1}},
    // A week in °F, mp/h and inch from 22 October 2026: the 25th has 25 hours (summer time
    // ends, 02:00 comes twice), and the last hours of the horizon are all null.
    {"openmeteo-berlin-imperial.http", OPEN_METEO, 7, 169,
     {{20261024, 24}, {20261025, 25}, {20261026, 24}},
     {{0, Inch(0.122), 86, Mph(17.4), 264, 6 * 60 + 10, 18 * 60 + 40},
      {6, Inch(0.142), X, Mph(18.5), 128, 6 * 60 + 52, 18 * 60 + 58}},
     {{1, 20261022, 60, F(37.8), 86, Inch(0.055), 61, Mph(15.4), 238},
      {74, 20261025, 120, F(37.1), X, X, -2, X, X},
      {75, 20261025, 120, F(36.5), X, X, -2, X, X},
      {76, 20261025, 180, F(36.9), X, X, -2, X, X},
      {168, 20261028, 23 * 60, X, X, X, WEATHER_CODE_NONE, X, X}},
     {1, 1792671300, F(48.9), F(43.0), Mph(11.6), 293, 71, 61, 1}},
    // The daily block alone, wind in knots: the days' values, and no hours or weather now.
    {"openmeteo-berlin-daily.http", OPEN_METEO, 10, 0, {},
     {{0, 3.1f, 86, Knots(15.2), 264, 6 * 60 + 10, 18 * 60 + 40},
      {9, 1.8f, 71, Knots(12.9), 63, 6 * 60 + 13, 18 * 60 + 7}},
     {},
     {0, 0, X, X, X, X, X, WEATHER_CODE_NONE, -1}},
    // A reply that asks for the condition, high and low only: nothing more is known.
    {"openmeteo-berlin.http", OPEN_METEO, 10, 0, {},
     {{0, X, X, X, X, -1, -1}, {9, X, X, X, X, -1, -1}},
     {},
     {0, 0, X, X, X, X, X, WEATHER_CODE_NONE, -1}},
    // Three days in Oslo whose hours differ (the service's own weather codes, 113 to 353, are
    // kept as the WMO codes of the same weather): each day's chance is the highest of rain or snow
    // in any hour, its amount their sum (0 mm is a value), its wind the strongest with that
    // hour's direction.
    {"wttrin-oslo.http", WTTR_IN, 3, 24,
     {{20270104, 8}, {20270105, 8}, {20270106, 8}},
     {{0, 6.7f, 69, 27, 259, 9 * 60 + 19, 15 * 60 + 24},
      {1, 6.6f, 84, 26, 312, 9 * 60 + 18, 15 * 60 + 26},
      {2, 0.0f, 92, 25, 5, 9 * 60 + 17, 15 * 60 + 28}},
     {{0, 20270104, 0, -6, 67, 0.1f, 0, 5, 0},
      {1, 20270104, 180, -1, 38, 1.1f, 2, 18, 37},
      {9, 20270105, 180, -6, 48, 1.0f, 80, 7, 127},
      {23, 20270106, 21 * 60, 1, 31, 0.0f, 95, 5, 79}},
     {1, 1799050800, -4, -9, 17, 340, 79, 71, -1}},
    // Moscow: every hour alike; the weather now without its wind's direction.
    {"wttrin-moscow.http", WTTR_IN, 3, 24, {{20201224, 8}},
     {{0, 0.8f, 40, 11, 220, 9 * 60, 15 * 60 + 58}},
     {{4, 20201224, 12 * 60, -2, 40, 0.1f, 75, 11, 220}},
     {1, 1608794040, -2, -6, 11, X, 86, 3, -1}},
};

void PrintTo(const ReplyCase &c, std::ostream *out) { *out << c.fixture; }

class ServiceMore : public testing::TestWithParam<ReplyCase> {};

TEST_P(ServiceMore, ReadsTheReply) {
  const ReplyCase &c = GetParam();
  std::string reply = Fixture(c.fixture);
  ASSERT_FALSE(reply.empty()) << c.fixture;
  auto f = ReadAll(c.service, BodyOf(reply));
  ASSERT_EQ(f->dayCount, c.dayCount);
  ASSERT_EQ(f->hourCount, c.hourCount);

  for (auto [date, count] : c.hoursOfDate) {
    int n = 0;
    for (int i = 0; i < f->hourCount; ++i) n += f->hours[i].date == date;
    EXPECT_EQ(n, count) << "hours of " << date;
  }
  // The hours run in time order, every one of them on a day that was read.
  for (int i = 1; i < f->hourCount; ++i) {
    const Hour &a = f->hours[i - 1], &b = f->hours[i];
    EXPECT_TRUE(a.date < b.date || (a.date == b.date && a.minute <= b.minute)) << i;
  }
  for (const DayValues &e : c.days) {
    SCOPED_TRACE("day " + std::to_string(e.index));
    const Day &d = f->days[e.index];
    ExpectFigure(d.precipitation, e.precipitation, "precipitation");
    ExpectFigure(d.precipitationChance, e.chance, "chance");
    ExpectFigure(d.windSpeed, e.windSpeed, "wind speed");
    ExpectFigure(d.windDirection, e.windDirection, "wind direction");
    EXPECT_EQ(d.sunrise, e.sunrise);
    EXPECT_EQ(d.sunset, e.sunset);
  }
  for (const HourValues &e : c.hours) {
    SCOPED_TRACE("hour " + std::to_string(e.index));
    const Hour &h = f->hours[e.index];
    EXPECT_EQ(h.date, e.date);
    EXPECT_EQ(h.minute, e.minute);
    ExpectFigure(h.temperature, e.temperature, "temperature");
    if (e.code == -2) continue; // only the time and the temperature listed
    ExpectFigure(h.precipitationChance, e.chance, "chance");
    ExpectFigure(h.precipitation, e.precipitation, "precipitation");
    EXPECT_EQ(h.weatherCode, e.code);
    ExpectFigure(h.windSpeed, e.windSpeed, "wind speed");
    ExpectFigure(h.windDirection, e.windDirection, "wind direction");
  }
  const CurrentWeather &now = f->now;
  EXPECT_EQ(now.known, c.now.known);
  EXPECT_EQ(now.time, c.now.time);
  ExpectFigure(now.temperature, c.now.temperature, "temperature now");
  ExpectFigure(now.feelsLike, c.now.feelsLike, "feels like");
  ExpectFigure(now.windSpeed, c.now.windSpeed, "wind now");
  ExpectFigure(now.windDirection, c.now.windDirection, "wind direction now");
  ExpectFigure(now.humidity, c.now.humidity, "humidity");
  EXPECT_EQ(now.weatherCode, c.now.code);
  EXPECT_EQ(now.isDay, c.now.isDay);
}

INSTANTIATE_TEST_SUITE_P(Replies, ServiceMore, testing::ValuesIn(kReplies),
                         [](const testing::TestParamInfo<ReplyCase> &info) {
                           std::string name = info.param.fixture;
                           name = name.substr(0, name.find('.'));
                           for (char &ch : name)
                             if (!isalnum((unsigned char)ch)) ch = '_';
                           return name;
                         });

// A small Open-Meteo reply: two days, with `more` inside the object.
std::string OpenMeteo(const std::string &more) {
  return "{\"utc_offset_seconds\":3600,\"daily\":{\"time\":[\"2027-01-04\",\"2027-01-05\"],"
         "\"temperature_2m_max\":[3,4],\"temperature_2m_min\":[-1,0]," + more;
}

// The figures the units and values of a reply give for day 0's wind, its rain, and the first
// hour's temperature.
TEST(ServiceMoreValues, UnitsNullsAndRanges) {
  struct Case {
    const char *what;
    std::string body;
    float wind, rain, temperature;
  } cases[] = {
      {"m/s", OpenMeteo("\"wind_speed_10m_max\":[10,5],\"precipitation_sum\":[1,2]},"
                        "\"daily_units\":{\"wind_speed_10m_max\":\"m/s\"}}"),
       36, 1, X},
      {"a unit not known to the program is no figure",
       OpenMeteo("\"wind_speed_10m_max\":[10,5],\"precipitation_sum\":[1,2]},"
                 "\"daily_units\":{\"wind_speed_10m_max\":\"bft\",\"precipitation_sum\":\"cm\"}}"),
       X, X, X},
      {"null and a text are not 0",
       OpenMeteo("\"wind_speed_10m_max\":[null,5],\"precipitation_sum\":[\"1\",2]}}"), X, X, X},
      {"figures out of range", OpenMeteo("\"wind_speed_10m_max\":[-3,5],\"precipitation_sum\":"
                                         "[1e300,2]},\"hourly\":{\"time\":[\"2027-01-04T00:00\"],"
                                         "\"temperature_2m\":[900]}}"),
       X, X, X},
      {"arrays shorter than the days", OpenMeteo("\"wind_speed_10m_max\":[],"
                                                 "\"precipitation_sum\":5},\"hourly\":{\"time\":"
                                                 "[\"2027-01-04T00:00\"],\"temperature_2m\":[]}}"),
       X, X, X},
      {"unixtime hours are local by the reply's offset",
       OpenMeteo("\"wind_speed_10m_max\":[1,5]},\"hourly\":{\"time\":[1799017200],"
                 "\"temperature_2m\":[-2.5]},\"hourly_units\":{\"temperature_2m\":\"\xc2\xb0" "C\"}}"),
       1, X, -2.5f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto f = ReadAll(OPEN_METEO, c.body);
    ASSERT_EQ(f->dayCount, 2);
    ExpectFigure(f->days[0].windSpeed, c.wind, "wind");
    ExpectFigure(f->days[0].precipitation, c.rain, "rain");
    if (!isnan(c.temperature) || f->hourCount) {
      ASSERT_EQ(f->hourCount, 1);
      ExpectFigure(f->hours[0].temperature, c.temperature, "temperature");
    }
  }
  // 1799017200 is 2027-01-03 23:00 UTC: midnight of the first day at +1 hour.
  auto f = ReadAll(OPEN_METEO, cases[5].body);
  EXPECT_EQ(f->hours[0].date, 20270104u);
  EXPECT_EQ(f->hours[0].minute, 0);
}

// Hours outside the days read are not kept, and a reply's hours past FORECAST_HOURS stop
// there rather than overrun.
TEST(ServiceMoreValues, HoursStayWithinTheDaysAndTheirRoom) {
  std::string times, temps;
  for (int d = 0; d < 12; ++d)
    for (int h = 0; h < 26; ++h) {
      char t[40];
      snprintf(t, sizeof t, "%s\"2027-01-%02dT%02d:00\"", times.empty() ? "" : ",", 3 + d,
               h % 24);
      times += t;
      temps += (temps.empty() ? "" : ",") + std::to_string(d);
    }
  std::string days, highs;
  for (int d = 0; d < 11; ++d) {
    char t[20];
    snprintf(t, sizeof t, "%s\"2027-01-%02d\"", d ? "," : "", 4 + d);
    days += t;
    highs += (d ? "," : "") + std::string("1");
  }
  std::string body = "{\"daily\":{\"time\":[" + days + "],\"temperature_2m_max\":[" + highs +
                     "],\"temperature_2m_min\":[" + highs + "]},\"hourly\":{\"time\":[" + times +
                     "],\"temperature_2m\":[" + temps + "]}}";
  auto f = ReadAll(OPEN_METEO, body);
  ASSERT_EQ(f->dayCount, 10);
  ASSERT_EQ(f->hourCount, FORECAST_HOURS);
  EXPECT_EQ(f->hours[0].date, 20270104u) << "the hours of the day before the first are dropped";
  EXPECT_EQ(f->hours[FORECAST_HOURS - 1].date, 20270113u);
}

TEST(ServiceMoreValues, Times) {
  struct Twelve {
    const char *text;
    int minute;
  } twelve[] = {{"07:45 AM", 7 * 60 + 45}, {"12:05 AM", 5},   {"12:30 PM", 12 * 60 + 30},
                {"11:59 PM", 1439},        {"No sunrise", -1}, {"13:00 PM", -1},
                {"07:45", -1},             {"07:45 XM", -1},   {"", -1}};
  for (const Twelve &t : twelve) EXPECT_EQ(ReadTwelveHourTime(t.text), t.minute) << t.text;

  struct Local {
    const char *text;
    bool ok;
    uint32_t date;
    int minute;
  } local[] = {{"2026-03-29T03:00", true, 20260329, 180},
               {"2026-03-29 23:59:30", true, 20260329, 1439},
               {"2026-02-30T03:00", false, 0, 0},
               {"2026-03-29T24:00", false, 0, 0},
               {"2026-03-29", false, 0, 0}};
  for (const Local &t : local) {
    uint32_t date = 0;
    int minute = 0;
    EXPECT_EQ(ReadLocalDateTime(t.text, &date, &minute), t.ok) << t.text;
    if (!t.ok) continue;
    EXPECT_EQ(date, t.date) << t.text;
    EXPECT_EQ(minute, t.minute) << t.text;
  }
}

// wttr.in's weather now is dated by its local time less the offset to the UTC time of day it
// also gives, across midnight too; sunrise and sunset that the polar night lacks are not known.
TEST(ServiceMoreValues, WttrInNowAndPolarNight) {
  auto Body = [](const char *local, const char *utc, const char *sunrise) {
    return std::string("{\"current_condition\":[{\"temp_C\":\"-20\",\"localObsDateTime\":\"") +
           local + "\",\"observation_time\":\"" + utc +
           "\"}],\"weather\":[{\"date\":\"2027-01-04\",\"maxtempC\":\"-18\",\"mintempC\":\"-25\","
           "\"astronomy\":[{\"sunrise\":\"" + sunrise + "\",\"sunset\":\"No sunset\"}],"
           "\"hourly\":[{\"time\":\"0\",\"tempC\":\"-22\"}]}]}";
  };
  struct Case {
    const char *local, *utc;
    int64_t time;
  } cases[] = {
      {"2027-01-04 12:20 AM", "11:20 PM", 1799018400},  // 2027-01-03 23:20 UTC, at +1 hour
      {"2027-01-03 11:50 PM", "05:20 AM", 1799040000},  // 2027-01-04 05:20 UTC, at -5:30
      {"2027-01-04 09:20 AM", "", 0},                   // no UTC time: not dated
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.local);
    auto f = ReadAll(WTTR_IN, Body(c.local, c.utc, "No sunrise"));
    ASSERT_EQ(f->dayCount, 1);
    EXPECT_EQ(f->now.known, 1);
    EXPECT_EQ(f->now.time, c.time);
    EXPECT_FLOAT_EQ(f->now.temperature, -20);
    EXPECT_TRUE(isnan(f->now.windSpeed));
    EXPECT_EQ(f->days[0].sunrise, -1);
    EXPECT_EQ(f->days[0].sunset, -1);
    // An hour that gives only its temperature: no rain, so the day's are not known either.
    ASSERT_EQ(f->hourCount, 1);
    EXPECT_TRUE(isnan(f->days[0].precipitation));
    EXPECT_TRUE(isnan(f->days[0].precipitationChance));
  }
}

} // namespace
