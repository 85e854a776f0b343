// The settings file's bytes: the record stays what the program has always written, and the
// chain of chunks after it keeps what it does not know and drops what is damaged.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/classify.h"
#include "core/dates.h"
#include "core/settings.h"
#include "core/settingsfile.h"
#include "core/units.h"
#include "net/reply.h"
#include "parsers/services.h"
#include "platform/nls/nls.h"
#include "platform/testseam.h"
#include "pmtest.h"
#include "pmtest_nls.h"
#include "res/resids.h"
#include "tests/settingsimage.h"

namespace {

std::string Fixture(const std::string &name) {
  const char *dir = getenv("TARSEL_FIXTURES");
  EXPECT_NE(dir, nullptr) << "TARSEL_FIXTURES is not set";
  std::ifstream in(std::string(dir ? dir : ".") + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

SettingsContents Read(const std::string &bytes) {
  SettingsContents c;
  ReadSettingsBytes(bytes.data(), bytes.size(), &c);
  return c;
}

std::string Write(SettingsContents c) {
  std::string bytes = testsettings::Bytes(c);
  FreeKeptChunks(&c.kept);
  return bytes;
}

// A chunk: tag, version, length, the payload, and its CRC.
std::string Chunk(const char *tag, uint16_t version, const std::string &payload) {
  std::string c(tag, 4);
  uint16_t length = (uint16_t)(payload.size() + 4);
  c.append((const char *)&version, 2);
  c.append((const char *)&length, 2);
  c += payload;
  uint32_t crc = Crc32(c.data(), c.size());
  c.append((const char *)&crc, 4);
  return c;
}

// TRSX version 1 of these fields, as the program writes it.
std::string Trsx(int64_t lastRefresh, uint32_t firstDay, uint32_t interval) {
  std::string p;
  p.append((const char *)&lastRefresh, 8);
  p.append((const char *)&firstDay, 4);
  p.append((const char *)&interval, 4);
  return Chunk("TRSX", 1, p);
}

class SettingsBytes : public ::testing::Test {
protected:
  void SetUp() override { pmtest::Init(); }
};

// Files the program wrote before its settings were models in memory: each reads and writes
// back to the same bytes.
TEST_F(SettingsBytes, FilesOfTheEarlierProgramComeBackByteForByte) {
  for (const char *name : {"full.ini", "openmeteo.ini", "wttrin.ini", "source1.ini"}) {
    SCOPED_TRACE(name);
    std::string file = Fixture(std::string("settings/") + name);
    ASSERT_EQ(file.size(), SETTINGS_FILE_SIZE);
    SettingsContents c = Read(file);
    // Without TRSO and TRSW: the options' defaults, no hours, no weather now, and of each day
    // nothing known beyond what the record holds.
    EXPECT_EQ(+c.settings.windUnit, 0u);
    EXPECT_EQ(+c.settings.rainUnit, 0u);
    EXPECT_EQ(+c.settings.showInPanel, 0);
    EXPECT_EQ(+c.settings.closeToPanel, 0);
    EXPECT_EQ(+c.settings.rainHours, 0u);
    EXPECT_EQ(+c.settings.rainChance, (uint32_t)DEFAULT_RAIN_CHANCE);
    EXPECT_EQ(c.forecast.hourCount, 0);
    EXPECT_EQ(c.forecast.now.known, 0);
    for (const Day &d : c.forecast.days) {
      EXPECT_EQ(d.weatherCode, WEATHER_CODE_NONE);
      EXPECT_EQ(d.conditionWords, 0);
      EXPECT_TRUE(isnan(d.precipitation) && isnan(d.windSpeed));
      EXPECT_EQ(d.sunrise, -1);
    }
    EXPECT_EQ(Write(c), file);
  }
}

// The same replies as the earlier program read for those files, read and classified now,
// give the same record and TRSX: a service's days carry their date and code, and the record
// still names them in English's short form with the icon their words had.
TEST_F(SettingsBytes, TodaysReadersGiveTheRecordTheEarlierProgramWrote) {
  struct Case {
    const char *file, *reply;
    int source;
    uint32_t pageCodepage;
    int64_t fetched;
    uint32_t interval;
    const char *status;
    int failed;
    bool proxy;
    bool service; // its days carry more than the record holds: TRSW follows TRSX
  } cases[] = {
      {"openmeteo.ini", "services/openmeteo-berlin.http", 1, 0, 1766577000, 30, "Done.", 0, true, true},
      {"wttrin.ini", "services/wttrin-moscow.http", 2, 866, 1766577001, 0, "Error.", 1, false, true},
      {"source1.ini", "pages/source1-example.html", 1, 0, 1766577002, 0, "Done.", 0, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    SettingsContents m = testsettings::Defaults();
    if (c.proxy) {
      m.settings.source = 1;
      strcpy(m.settings.proxyHost, "127.0.0.1");
    }
    m.settings.charsetCodepage = c.pageCodepage;
    m.settings.refreshInterval = c.interval;
    std::string reply = Fixture(c.reply);
    FILE *page = fmemopen(reply.data(), reply.size(), "r");
    ASSERT_NE(page, nullptr);
    ReplyReader header;
    ReplyReadSavedHeader(page, &header);
    ParseOutcome outcome = ReadForecastReply(page, &header, c.source, &m.forecast);
    fclose(page);
    ASSERT_GT(outcome.dayCount, 0);
    m.forecast.dayCount = outcome.dayCount;
    ASSERT_EQ(TranslateDays(&m.forecast, m.settings.charsetCodepage), 0u);
    ClassifyDays(&m.forecast);
    m.forecast.fetched = c.fetched;
    strcpy(m.status.text, c.status);
    m.status.failed = c.failed;
    std::string bytes = Write(m), fixture = Fixture(std::string("settings/") + c.file);
    EXPECT_EQ(bytes.substr(0, fixture.size()), fixture);
    EXPECT_EQ(bytes.substr(fixture.size(), 4), c.service ? "TRSW" : "");
  }
}

// Models to bytes and back: every field the file has comes back; a service's dated days
// come back dated and without a label of their own, the password not at all.
TEST_F(SettingsBytes, ModelsRoundTrip) {
  SettingsContents m = testsettings::Defaults();
  m.settings.source = 2;
  m.settings.showIcon = 1;
  m.settings.celsius = 0;
  m.settings.windowX = -20;
  m.settings.refreshInterval = 1440;
  strcpy(m.settings.proxyHost, "proxy.example");
  strcpy(m.settings.proxyPassword, "secret");
  m.forecast.fetched = 1766577000;
  m.forecast.dayCount = 3;
  for (int i = 0; i < 3; ++i) {
    Day &d = m.forecast.days[i];
    d.date = DateOfDayNumber(DayNumber(20261231) + i);
    d.weatherCode = 61;
    snprintf(d.condition, sizeof d.condition, "Light rain");
    d.conditionClass = CONDITION_RAIN;
    d.high = 4.5f + i;
    d.low = -1.25f;
  }
  strcpy(m.status.text, "Done.");
  std::string bytes = Write(m);
  SettingsRecord rec;
  memcpy(&rec, bytes.data(), sizeof rec);
  EXPECT_STREQ(rec.forecast.days[0].dayName, "Thu, Dec 31");
  EXPECT_STREQ(rec.forecast.days[1].dayName, "Fri, Jan 1");
  EXPECT_STREQ(rec.forecast.days[3].dayName, "") << "a slot past the count is no day";
  EXPECT_EQ(rec.proxyPassword[0], '\0');

  SettingsContents back = Read(bytes);
  SettingsContents expected = m;
  memset(expected.settings.proxyPassword, 0, sizeof expected.settings.proxyPassword);
  EXPECT_EQ(memcmp(&back.settings, &expected.settings, sizeof back.settings), 0);
  EXPECT_EQ(back.forecast.dayCount, 3);
  EXPECT_EQ(back.forecast.fetched, 1766577000);
  EXPECT_EQ(memcmp(back.forecast.days, expected.forecast.days, 3 * sizeof(Day)), 0);
  EXPECT_STREQ(back.status.text, "Done.");
  EXPECT_EQ(back.kept.size, 0u);
  EXPECT_EQ(Write(back), bytes) << "and once more to the same bytes";
}

// A page's own name for a dated day stays what it was, and so do a later day the file left
// without a label and the bytes after a label's end.
TEST_F(SettingsBytes, LabelsTheDateDoesNotMakeAreKept) {
  SettingsRecord rec;
  memset(&rec, 0, sizeof rec);
  rec.forecast.dayCount = 3;
  strcpy(rec.forecast.days[0].dayName, "Today");
  strcpy(rec.forecast.days[2].dayName, "Sat, Jan 2");
  rec.forecast.days[2].dayName[12] = 'x'; // after the terminator
  std::string file((const char *)&rec, sizeof rec);
  file += Trsx(0, 20251231, 0);
  SettingsContents c = Read(file);
  EXPECT_STREQ(c.forecast.days[0].label, "Today");
  EXPECT_EQ(c.forecast.days[0].date, 20251231u);
  EXPECT_EQ(c.forecast.days[1].date, 0u);
  EXPECT_STREQ(c.forecast.days[2].label, "Sat, Jan 2") << "a byte after it makes it the file's";
  EXPECT_EQ(Write(c), file);
}

// The chain after the record, case by case: what is used, what is kept, what a save writes.
TEST_F(SettingsBytes, ChainKeepsWhatItDoesNotKnowAndDropsWhatIsDamaged) {
  const std::string record = testsettings::Bytes(testsettings::Defaults()).substr(0, 1678);
  const std::string trsx = Trsx(1766577000, 20261224, 15);
  const std::string none = Trsx(0, 0, 0);
  const std::string unknown = Chunk("WIND", 1, std::string("\x00\x01\x02\xff", 4));
  const std::string empty = Chunk("ZERO", 3, "");
  const std::string later = Chunk("TRSX", 2, std::string(40, '\x07'));
  std::string badCrc = Chunk("HOUR", 1, "twenty-four");
  badCrc[10] ^= 0x20;
  std::string pastEnd = Chunk("LONG", 1, "abc");
  pastEnd[6] = 9; // its length claims two bytes more than there are
  std::string tooShort = Chunk("TINY", 1, "");
  tooShort[6] = 3; // less than the CRC
  std::string wildTrsx = Trsx(0, 0, 5000); // sound, but an interval past the limit
  std::string damagedTrsx = trsx;
  damagedTrsx[9] ^= 0x55;
  struct Case {
    const char *what;
    std::string chain;
    bool used;       // TRSX's fields are read
    std::string out; // the chain a save writes
    size_t kept;
    size_t dropped;
  } cases[] = {
      {"the record alone", "", false, none, 0, 0},
      {"TRSX", trsx, true, trsx, 0, 0},
      {"TRSX and a chunk of another tag", trsx + unknown, true, trsx + unknown, 1, 0},
      {"another tag first", unknown + empty + trsx, true, trsx + unknown + empty, 2, 0},
      {"a later TRSX alone", later, false, none + later, 1, 0},
      {"a damaged CRC drops it and what follows", trsx + unknown + badCrc + empty, true,
       trsx + unknown, 1, badCrc.size() + empty.size()},
      {"a length past the end", trsx + pastEnd, true, trsx, 0, pastEnd.size()},
      {"a length shorter than the CRC", unknown + tooShort + trsx, false, none + unknown, 1,
       tooShort.size() + trsx.size()},
      {"a few bytes that are no header", trsx + "\x01\x02\x03", true, trsx, 0, 3},
      {"a damaged TRSX", damagedTrsx, false, none, 0, trsx.size()},
      {"TRSX with a wild value, then more", wildTrsx + unknown, false, none + unknown, 1, 0},
      {"a second TRSX", trsx + Trsx(1, 20000101, 1), true, trsx, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ChunkChain chain;
    ASSERT_EQ(ReadChunkChain((const unsigned char *)c.chain.data(), c.chain.size(), &chain), 1);
    EXPECT_EQ(chain.extensionUsed != 0, c.used);
    EXPECT_EQ(chain.keptCount, c.kept);
    EXPECT_EQ(chain.droppedBytes, c.dropped);
    FreeKeptChunks(&chain.kept);
    SettingsContents m = Read(record + c.chain);
    EXPECT_EQ(m.forecast.fetched, c.used ? 1766577000 : 0);
    EXPECT_EQ(m.settings.refreshInterval, c.used ? 15u : 0u);
    EXPECT_EQ(m.forecast.days[0].date, c.used ? 20261224u : 0u);
    EXPECT_EQ(Write(m), record + c.out);
  }
}

// ---- the options and the forecast's values: TRSO and TRSW ---------------------------------

// A whole forecast as a service gives it: ten dated days with every value (some not known),
// 250 hours, the weather now; and every option away from its default.
SettingsContents FullWeather() {
  SettingsContents m = testsettings::Defaults();
  m.settings.windUnit = WIND_BEAUFORT;
  m.settings.rainUnit = RAIN_INCH;
  m.settings.showInPanel = 1;
  m.settings.closeToPanel = 1;
  m.settings.rainHours = RAIN_HOURS_MAX;
  m.settings.rainChance = 35;
  Forecast &f = m.forecast;
  f.fetched = 1766577000;
  f.dayCount = FORECAST_DAYS;
  const int32_t first = DayNumber(20261231);
  for (int i = 0; i < FORECAST_DAYS; ++i) {
    Day &d = f.days[i];
    d.date = DateOfDayNumber(first + i);
    d.weatherCode = 61;
    EXPECT_TRUE(ConditionFromWords(&d, IDS_COND_LIGHTRAIN));
    d.conditionClass = CONDITION_RAIN;
    d.high = 4.5f + i;
    d.low = -1.25f;
    d.precipitation = i == 3 ? NAN : 0.5f * i; // day 0: no rain, which is a value
    d.precipitationChance = 10.0f * i;
    d.windSpeed = i == 4 ? NAN : 12.5f + i;
    d.windDirection = 359.5f - i;
    d.sunrise = (int16_t)(i == 5 ? -1 : 480 + i);
    d.sunset = (int16_t)(1000 - i);
  }
  f.hourCount = FORECAST_HOURS;
  for (int i = 0; i < FORECAST_HOURS; ++i) {
    Hour &h = f.hours[i];
    h.date = DateOfDayNumber(first + i / 24);
    h.minute = (int16_t)(i % 24 * 60);
    h.temperature = i == 7 ? NAN : -5.0f + 0.1f * i;
    h.precipitation = 0.25f * (i % 5);
    h.precipitationChance = i == 8 ? NAN : (float)(i % 101);
    h.windSpeed = 3.0f + i % 40;
    h.windDirection = (float)(i % 361);
    h.weatherCode = i == 9 ? WEATHER_CODE_NONE : i % 100;
  }
  f.now.known = 1;
  f.now.time = 1766577000 - 600;
  f.now.temperature = 3.25f;
  f.now.feelsLike = NAN;
  f.now.windSpeed = 18.0f;
  f.now.windDirection = 225.0f;
  f.now.humidity = 81.0f;
  f.now.weatherCode = 3;
  f.now.isDay = 0;
  strcpy(m.status.text, "Done.");
  return m;
}

// The chunks' tags after the record, in their order.
std::string Tags(const std::string &file) {
  std::string tags;
  for (size_t at = SETTINGS_RECORD_SIZE; at + sizeof(ChunkHeader) <= file.size();) {
    ChunkHeader h;
    memcpy(&h, file.data() + at, sizeof h);
    tags += (tags.empty() ? "" : " ") + std::string(h.tag, 4);
    at += sizeof h + h.length;
  }
  return tags;
}

void ExpectSameWeather(const SettingsContents &a, const SettingsContents &b) {
  EXPECT_EQ(memcmp(&a.settings, &b.settings, sizeof a.settings), 0) << "the settings";
  EXPECT_EQ(a.forecast.dayCount, b.forecast.dayCount);
  // Bit for bit, so a NAN is NAN again.
  EXPECT_EQ(memcmp(a.forecast.days, b.forecast.days, sizeof a.forecast.days), 0) << "the days";
  ASSERT_EQ(a.forecast.hourCount, b.forecast.hourCount);
  EXPECT_EQ(memcmp(a.forecast.hours, b.forecast.hours, sizeof(Hour) * (size_t)a.forecast.hourCount), 0)
      << "the hours";
  EXPECT_EQ(memcmp(&a.forecast.now, &b.forecast.now, sizeof a.forecast.now), 0) << "the now";
}

TEST_F(SettingsBytes, OptionsAndTheForecastsValuesRoundTrip) {
  SettingsContents m = FullWeather();
  std::string bytes = Write(m);
  EXPECT_EQ(Tags(bytes), "TRSX TRSO TRSW");
  EXPECT_EQ(bytes.size(), SETTINGS_FILE_SIZE + sizeof(OptionsBlock) + sizeof(ChunkHeader) +
                              WEATHER_BLOCK_LENGTH(FORECAST_DAYS, FORECAST_HOURS));
  SettingsContents back = Read(bytes);
  ExpectSameWeather(back, m);
  EXPECT_EQ(Write(back), bytes) << "and once more to the same bytes";

  // The record and TRSX are those of the same forecast without the chunks' values: a reader
  // of the record sees nothing new.
  SettingsContents plain = m;
  plain.settings.windUnit = plain.settings.rainUnit = 0;
  plain.settings.showInPanel = plain.settings.closeToPanel = 0;
  plain.settings.rainHours = 0;
  plain.settings.rainChance = DEFAULT_RAIN_CHANCE;
  for (Day &d : plain.forecast.days) {
    Day cleared;
    ClearDay(&cleared);
    d.weatherCode = cleared.weatherCode;
    d.conditionWords = 0;
    d.precipitation = d.precipitationChance = d.windSpeed = d.windDirection = NAN;
    d.sunrise = d.sunset = -1;
  }
  plain.forecast.hourCount = 0;
  plain.forecast.now.known = 0;
  std::string plainBytes = Write(plain);
  EXPECT_EQ(plainBytes.size(), SETTINGS_FILE_SIZE) << "nothing to write: no TRSO, no TRSW";
  EXPECT_EQ(bytes.substr(0, SETTINGS_FILE_SIZE), plainBytes);

  // Each chunk stands alone: the weather now alone, one option alone.
  SettingsContents nowOnly = plain;
  nowOnly.forecast.now = m.forecast.now;
  std::string nowBytes = Write(nowOnly);
  EXPECT_EQ(Tags(nowBytes), "TRSX TRSW");
  ExpectSameWeather(Read(nowBytes), nowOnly);
  SettingsContents unitOnly = plain;
  unitOnly.settings.rainUnit = RAIN_INCH;
  std::string unitBytes = Write(unitOnly);
  EXPECT_EQ(Tags(unitBytes), "TRSX TRSO");
  EXPECT_EQ(+Read(unitBytes).settings.rainUnit, (uint32_t)RAIN_INCH);
}

// TRSW of these parts, sealed as the program seals a chunk; `length` other than 0 is written
// in place of the true one.
std::string Trsw(const WeatherHead &head, const std::vector<WeatherDay> &days,
                 const std::vector<WeatherHour> &hours) {
  std::string p((const char *)&head, sizeof head);
  for (const WeatherDay &d : days) p.append((const char *)&d, sizeof d);
  for (const WeatherHour &h : hours) p.append((const char *)&h, sizeof h);
  return Chunk("TRSW", 1, p);
}

WeatherDay SoundDay() {
  WeatherDay d = {61, IDS_COND_LIGHTRAIN, 1.5f, 80.0f, 20.0f, 270.0f, 480, 1000};
  return d;
}
WeatherHour SoundHour(uint32_t date, int16_t minute) {
  WeatherHour h = {date, minute, 5.0f, 0.5f, 60.0f, 10.0f, 90.0f, 61};
  return h;
}
WeatherHead Head(int days, int hours, bool now) {
  WeatherHead head;
  memset(&head, 0, sizeof head);
  head.dayCount = (uint16_t)days;
  head.hourCount = (uint16_t)hours;
  if (now) {
    head.now = {1, 1, 1766577000, 2.0f, 0.5f, 15.0f, 200.0f, 90.0f, 3};
  }
  return head;
}

// A chunk of the program's own that is damaged is dropped with all after it; one that is
// sound but cannot be used gives its defaults. Either way the record's days are as stored.
TEST_F(SettingsBytes, DamagedWeatherAndOptionsChunks) {
  const std::string record = testsettings::Bytes(FullWeather()).substr(0, SETTINGS_FILE_SIZE);
  const std::string trsw = Trsw(Head(2, 3, true), {SoundDay(), SoundDay()},
                                {SoundHour(20261231, 0), SoundHour(20261231, 60),
                                 SoundHour(20261231, 120)});
  SettingsOptions options;
  DefaultOptions(&options);
  options.rainHours = 6;
  unsigned char trsoBytes[sizeof(OptionsBlock) + SETTINGS_BLOCK_SIZE];
  SettingsExtension none = {0, 0, 0};
  size_t n = WriteChunkChain(&none, &options, nullptr, nullptr, trsoBytes);
  const std::string trso((const char *)trsoBytes + SETTINGS_BLOCK_SIZE, n - SETTINGS_BLOCK_SIZE);
  ASSERT_EQ(trso.substr(0, 4), "TRSO");
  std::string badCrc = trsw;
  badCrc[20] ^= 0x01;
  std::string pastEnd = trsw.substr(0, trsw.size() - 1);
  std::string tooLong = Trsw(Head(2, 3, true), {SoundDay(), SoundDay()},
                             {SoundHour(20261231, 0), SoundHour(20261231, 60)}); // 2 of 3 hours
  std::string hoursPast = Trsw(Head(0, FORECAST_HOURS + 1, false), {},
                               std::vector<WeatherHour>(FORECAST_HOURS + 1, SoundHour(20261231, 0)));
  std::string daysPast = Trsw(Head(FORECAST_DAYS + 1, 0, false),
                              std::vector<WeatherDay>(FORECAST_DAYS + 1, SoundDay()), {});
  std::string shortHead = Chunk("TRSW", 1, "abc");
  std::string shortTrso = Chunk("TRSO", 1, std::string("\x01\x01\x01", 3));
  struct Case {
    const char *what;
    std::string chain;
    bool weather, options;
    size_t dropped;
  } cases[] = {
      {"sound", trso + trsw, true, true, 0},
      {"TRSW's CRC fails: it and TRSO after it go", badCrc + trso, false, false, badCrc.size() + trso.size()},
      {"TRSW runs past the end", trso + pastEnd, false, true, pastEnd.size()},
      {"a length the counts do not make", tooLong + trso, false, true, 0},
      {"more hours than a forecast keeps", hoursPast, false, false, 0},
      {"more days than a forecast keeps", daysPast, false, false, 0},
      {"shorter than its counts", shortHead + trso, false, true, 0},
      {"TRSO of another length", shortTrso + trsw, true, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = record.substr(0, SETTINGS_FILE_SIZE) + c.chain;
    ChunkChain chain;
    ASSERT_EQ(ReadChunkChain((const unsigned char *)c.chain.data(), c.chain.size(), &chain), 1);
    EXPECT_EQ(chain.weatherUsed != 0, c.weather);
    EXPECT_EQ(chain.optionsUsed != 0, c.options);
    EXPECT_EQ(chain.droppedBytes, c.dropped);
    EXPECT_EQ(chain.keptCount, 0u) << "the program's own chunks are never kept";
    FreeKeptChunks(&chain.kept);
    SettingsContents m = Read(record + c.chain);
    EXPECT_EQ(m.forecast.dayCount, FORECAST_DAYS);
    EXPECT_FLOAT_EQ(m.forecast.days[1].high, 5.5f) << "the record's days stand";
    EXPECT_EQ(m.forecast.hourCount, c.weather ? 3 : 0);
    EXPECT_EQ(m.forecast.now.known, c.weather ? 1 : 0);
    EXPECT_EQ(m.forecast.days[0].weatherCode, c.weather ? 61 : WEATHER_CODE_NONE);
    EXPECT_EQ(isnan(m.forecast.days[0].precipitation), !c.weather);
    EXPECT_EQ(+m.settings.rainHours, c.options ? 6u : 0u);
    EXPECT_EQ(+m.settings.rainChance, (uint32_t)DEFAULT_RAIN_CHANCE);
    // The save writes sound chunks anew, of what was used.
    SettingsContents again = Read(Write(m));
    EXPECT_EQ(again.forecast.hourCount, m.forecast.hourCount);
    EXPECT_EQ(+again.settings.rainHours, +m.settings.rainHours);
  }
}

// Values out of their ranges are read as not known, or as the option's default; an hour
// without a real date and minute, or before the one ahead of it, is left out.
TEST_F(SettingsBytes, ValuesOutOfRangeAreNotTrusted) {
  const std::string record = testsettings::Bytes(FullWeather()).substr(0, SETTINGS_RECORD_SIZE);
  const std::string trsx = Trsx(1766577000, 20261231, 0);
  WeatherDay wild = {150, 42, -1.0f, 120.0f, INFINITY, 361.0f, 1500, -2};
  WeatherDay nan = SoundDay();
  nan.precipitation = NAN;
  WeatherHead head = Head(2, 7, true);
  head.now.isDay = 5;
  head.now.humidity = -1.0f;
  head.now.weatherCode = 100;
  std::vector<WeatherHour> hours = {
      SoundHour(20261231, 0),    SoundHour(20261231, 1500), // minute past the longest day
      SoundHour(20261331, 60),   SoundHour(0, 60),          // no real date
      SoundHour(20261231, 120),  SoundHour(20261231, 60),   // back before the one ahead
      SoundHour(20270101, 1499),
  };
  hours[0].temperature = 200.0f;
  hours[0].weatherCode = -5;
  hours[6].precipitationChance = NAN;
  SettingsContents m = Read(record + trsx + Trsw(head, {wild, nan}, hours));
  const Day &d = m.forecast.days[0];
  EXPECT_EQ(d.weatherCode, WEATHER_CODE_NONE);
  EXPECT_EQ(d.conditionWords, 0) << "an id that is no condition's";
  EXPECT_STREQ(d.condition, FullWeather().forecast.days[0].condition) << "the record's text stays";
  EXPECT_TRUE(isnan(d.precipitation));
  EXPECT_TRUE(isnan(d.precipitationChance));
  EXPECT_TRUE(isnan(d.windSpeed));
  EXPECT_TRUE(isnan(d.windDirection));
  EXPECT_EQ(d.sunrise, -1);
  EXPECT_EQ(d.sunset, -1);
  EXPECT_TRUE(isnan(m.forecast.days[1].precipitation));
  EXPECT_FLOAT_EQ(m.forecast.days[1].precipitationChance, 80.0f);
  ASSERT_EQ(m.forecast.hourCount, 3);
  EXPECT_EQ(m.forecast.hours[0].minute, 0);
  EXPECT_TRUE(isnan(m.forecast.hours[0].temperature));
  EXPECT_EQ(m.forecast.hours[0].weatherCode, WEATHER_CODE_NONE);
  EXPECT_EQ(m.forecast.hours[1].minute, 120);
  EXPECT_EQ(m.forecast.hours[2].date, 20270101u);
  EXPECT_EQ(m.forecast.hours[2].minute, 1499);
  EXPECT_TRUE(isnan(m.forecast.hours[2].precipitationChance));
  EXPECT_EQ(m.forecast.now.known, 1);
  EXPECT_EQ(m.forecast.now.isDay, -1);
  EXPECT_TRUE(isnan(m.forecast.now.humidity));
  EXPECT_EQ(m.forecast.now.weatherCode, WEATHER_CODE_NONE);
  EXPECT_FLOAT_EQ(m.forecast.now.windDirection, 200.0f);

  // The weather now without a time is not known.
  WeatherHead timeless = Head(0, 0, true);
  timeless.now.time = 0;
  EXPECT_EQ(Read(record + trsx + Trsw(timeless, {}, {})).forecast.now.known, 0);

  // The options, each on its own.
  struct Option {
    const char *what;
    size_t field; // in OptionsBlock
    uint8_t value;
    uint32_t Settings::*member;
    uint32_t read;
  } cases[] = {
      {"wind unit past the last", offsetof(OptionsBlock, windUnit), WIND_UNIT_COUNT, &Settings::windUnit, WIND_KMH},
      {"wind unit", offsetof(OptionsBlock, windUnit), WIND_KNOTS, &Settings::windUnit, WIND_KNOTS},
      {"rain unit past the last", offsetof(OptionsBlock, rainUnit), RAIN_UNIT_COUNT, &Settings::rainUnit, RAIN_MM},
      {"rain hours past 12", offsetof(OptionsBlock, rainHours), RAIN_HOURS_MAX + 1, &Settings::rainHours, 0},
      {"rain hours 12", offsetof(OptionsBlock, rainHours), RAIN_HOURS_MAX, &Settings::rainHours, RAIN_HOURS_MAX},
      {"a chance of 0", offsetof(OptionsBlock, rainChance), 0, &Settings::rainChance, DEFAULT_RAIN_CHANCE},
      {"a chance of 101", offsetof(OptionsBlock, rainChance), 101, &Settings::rainChance, DEFAULT_RAIN_CHANCE},
      {"a chance of 100", offsetof(OptionsBlock, rainChance), 100, &Settings::rainChance, 100},
  };
  for (const Option &c : cases) {
    SCOPED_TRACE(c.what);
    std::string payload(OPTIONS_BLOCK_LENGTH - CHUNK_CRC_SIZE, '\0');
    payload[offsetof(OptionsBlock, rainChance) - sizeof(ChunkHeader)] = DEFAULT_RAIN_CHANCE;
    payload[c.field - sizeof(ChunkHeader)] = (char)c.value;
    SettingsContents o = Read(record + trsx + Chunk("TRSO", 1, payload));
    EXPECT_EQ(o.settings.*c.member, c.read);
  }
  std::string flags(OPTIONS_BLOCK_LENGTH - CHUNK_CRC_SIZE, '\0');
  flags[offsetof(OptionsBlock, showInPanel) - sizeof(ChunkHeader)] = 7;
  flags[offsetof(OptionsBlock, closeToPanel) - sizeof(ChunkHeader)] = (char)0xFF;
  SettingsContents o = Read(record + trsx + Chunk("TRSO", 1, flags));
  EXPECT_EQ(+o.settings.showInPanel, 1);
  EXPECT_EQ(+o.settings.closeToPanel, 1);
}

// A service's day that was stored in one language comes back in the language of this run,
// from the words its service's code named: wttr.in's 119 is "Cloudy", not the words of the
// WMO code 3 it shares with 122 ("Overcast, cloudy"). A page's own text stays as it was.
TEST_F(SettingsBytes, ConditionsInTheLanguageOfTheLoad) {
  const char *bin = getenv("TARSEL_BIN");
  std::string locale = std::string(bin ? bin : TARSEL_BIN_DIR) + "/locale";
  SettingsContents m = FullWeather();
  m.forecast.dayCount = 3;
  ASSERT_TRUE(ConditionFromWords(&m.forecast.days[0], IDS_COND_CLOUDY));
  m.forecast.days[0].weatherCode = 3;
  ASSERT_TRUE(ConditionFromWords(&m.forecast.days[1], IDS_COND_OVERCASTCLOUDY));
  m.forecast.days[1].weatherCode = 3;
  Day &page = m.forecast.days[2];
  page.weatherCode = WEATHER_CODE_NONE;
  page.conditionWords = 0;
  memset(page.condition, 0, sizeof page.condition);
  strcpy(page.condition, "Scattered Flurries");
  const std::string english = Write(m);
  struct Case {
    const char *language;
    const char *cloudy, *overcast; // UTF-8
  } cases[] = {
      {"de", "Bewölkt", "Bedeckt, bewölkt"},
      {"ru", "Облачно", "Пасмурно"},
      {"", "Cloudy", "Overcast, cloudy"},
  };
  for (const Case &c : cases) {
    std::string language = c.language;
    SCOPED_TRACE(language.empty() ? "English" : language);
    ASSERT_EQ(cat::UseCatalogForTesting(locale, language), !language.empty());
    ASSERT_TRUE(pmtest::SetProcessCodePage(language.empty() ? 850 : nls::CodePageForLocale(c.language)));
    std::string cloudy, overcast;
    ASSERT_TRUE(nls::Utf8ToCodePage(nls::ProcessCodePage(), c.cloudy, strlen(c.cloudy), &cloudy, nullptr));
    ASSERT_TRUE(nls::Utf8ToCodePage(nls::ProcessCodePage(), c.overcast, strlen(c.overcast), &overcast, nullptr));
    SettingsContents back = Read(english);
    EXPECT_EQ(std::string(back.forecast.days[0].condition), cloudy);
    EXPECT_EQ(std::string(back.forecast.days[1].condition), overcast);
    EXPECT_STREQ(back.forecast.days[2].condition, "Scattered Flurries");
    EXPECT_EQ(back.forecast.days[0].conditionClass, m.forecast.days[0].conditionClass);
    // Saved in this language, and loaded again in English, it is English once more.
    std::string saved = Write(back);
    cat::UseCatalogForTesting(locale, "");
    pmtest::SetProcessCodePage(0);
    EXPECT_EQ(Write(Read(saved)), english);
  }
}

// The CRC the README names: the one of zip and PNG.
TEST(SettingsCrc, IsTheStandardCrc32) { EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u); }

} // namespace
