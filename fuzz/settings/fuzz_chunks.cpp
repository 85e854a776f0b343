// Any bytes after the record read as a chain of chunks without harm: the options and the
// forecast's values that come out are in their ranges, and writing them and reading the
// result gives the same values and, written again, the same bytes.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "core/dates.h"
#include "core/settings.h"
#include "core/settingsfile.h"
#include "core/units.h"
#include "res/resids.h"

// Each input goes through a round trip: it is read into one chain, held to its bounds by Check,
// written by Write, read back into a second chain and written once more. The two chains are then
// compared by value and the two outputs byte by byte. A broken expectation ends in abort(), which
// the fuzzer reports as a crash. Check has to come before the comparison, since it bounds the
// counts that later give memcmp its lengths.
static bool Figure(float v, Quantity quantity) { return isnan(v) || PlausibleValue(v, quantity); }
static bool Code(int32_t code) { return code == WEATHER_CODE_NONE || (code >= 0 && code <= 99); }
// -1 stands apart from the range, which runs to 1499 (24 * 60 + 59), 59 minutes past 1440.
static bool Minute(int16_t minute) { return minute == -1 || (minute >= 0 && minute <= 1499); }

static void Check(const ChunkChain &c) {
  const SettingsOptions &o = c.options;
  if (o.windUnit >= WIND_UNIT_COUNT || o.rainUnit >= RAIN_UNIT_COUNT) abort();
  if ((o.showInPanel != 0 && o.showInPanel != 1) || (o.closeToPanel != 0 && o.closeToPanel != 1))
    abort();
  if (o.rainHours > RAIN_HOURS_MAX || o.rainChance < 1 || o.rainChance > 100) abort();
  const ForecastWeather &w = c.weather;
  if (!c.weatherUsed && (w.dayCount || w.hourCount || w.now.known)) abort();
  // The count is bounded before the loop below uses it to index days.
  if (w.dayCount < 0 || w.dayCount > FORECAST_DAYS) abort();
  if (w.hourCount < 0 || w.hourCount > FORECAST_HOURS) abort();
  for (int i = 0; i < w.dayCount; ++i) {
    const WeatherDay &d = w.days[i];
    if (!Code(d.weatherCode) || !Minute(d.sunrise) || !Minute(d.sunset)) abort();
    if (d.conditionWords != 0 &&
        (d.conditionWords < IDS_CONDITION_FIRST || d.conditionWords > IDS_CONDITION_LAST))
      abort();
    // NaN passes Figure, so a figure may be missing but not out of range.
    if (!Figure(d.precipitation, QUANTITY_AMOUNT) || !Figure(d.precipitationChance, QUANTITY_PERCENT) ||
        !Figure(d.windSpeed, QUANTITY_SPEED) || !Figure(d.windDirection, QUANTITY_DEGREES))
      abort();
  }
  // The lowest value lets the first hour pass the order test, whatever its date.
  int64_t last = INT64_MIN;
  for (int i = 0; i < w.hourCount; ++i) {
    const WeatherHour &h = w.hours[i];
    if (!ValidDate(h.date) || h.minute < 0 || h.minute > 1499 || !Code(h.weatherCode)) abort();
    // Minutes past 1440 run into the next day: day 10 at 1440 equals day 11 at 0 and passes, but
    // day 10 at 1499 (15899) followed by day 11 at 0 (15840) aborts.
    int64_t at = (int64_t)DayNumber(h.date) * 1440 + h.minute;
    if (at < last) abort(); // the hours are in time order
    last = at;
    if (!Figure(h.temperature, QUANTITY_TEMPERATURE) || !Figure(h.precipitation, QUANTITY_AMOUNT) ||
        !Figure(h.precipitationChance, QUANTITY_PERCENT) || !Figure(h.windSpeed, QUANTITY_SPEED) ||
        !Figure(h.windDirection, QUANTITY_DEGREES))
      abort();
  }
  const WeatherNow &n = w.now;
  if (n.known > 1 || (n.known && (n.time <= 0 || n.isDay < -1 || n.isDay > 1 ||
                                  !Code(n.weatherCode) || !Figure(n.humidity, QUANTITY_PERCENT) ||
                                  !Figure(n.temperature, QUANTITY_TEMPERATURE))))
    abort();
}

static std::vector<unsigned char> Write(const ChunkChain &c) {
  std::vector<unsigned char> out(ChunkChainSize(&c.options, &c.weather, &c.kept));
  if (WriteChunkChain(&c.extension, &c.options, &c.weather, &c.kept, out.data()) != out.size())
    abort();
  return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static ChunkChain chain, again;
  static const unsigned char none = 0;
  // An empty input may come with a null pointer, so the reader gets a valid address with size 0
  // instead.
  if (!ReadChunkChain(size ? data : &none, size, &chain)) abort();
  Check(chain);
  std::vector<unsigned char> written = Write(chain);
  if (!ReadChunkChain(written.data(), written.size(), &again)) abort();
  // What a save wrote is read whole, with the same values, bit for bit.
  if (again.droppedBytes || again.keptCount != chain.keptCount) abort();
  // Comparing bytes lets a NaN match itself, which == would refuse.
  if (memcmp(&again.options, &chain.options, sizeof(chain.options)) != 0) abort();
  const ForecastWeather &a = again.weather, &b = chain.weather;
  // Equal counts are settled first, so both arrays are compared over the same length; entries past
  // the count are ignored.
  if (a.dayCount != b.dayCount || a.hourCount != b.hourCount ||
      memcmp(a.days, b.days, sizeof(WeatherDay) * (size_t)a.dayCount) != 0 ||
      memcmp(a.hours, b.hours, sizeof(WeatherHour) * (size_t)a.hourCount) != 0 ||
      memcmp(&a.now, &b.now, sizeof(a.now)) != 0)
    abort();
  // The kept chunks were compared by number alone; their contents are covered here, through the
  // bytes written.
  std::vector<unsigned char> rewritten = Write(again);
  if (rewritten != written) abort();
  FreeKeptChunks(&chain.kept);
  FreeKeptChunks(&again.kept);
  return 0;
}
