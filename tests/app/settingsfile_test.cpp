// The settings file's bytes: the record stays what the program has always written, and the
// chain of chunks after it keeps what it does not know and drops what is damaged.
#include <gtest/gtest.h>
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
#include "net/reply.h"
#include "parsers/services.h"
#include "pmtest.h"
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
    EXPECT_EQ(Write(Read(file)), file);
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
  } cases[] = {
      {"openmeteo.ini", "services/openmeteo-berlin.http", 1, 0, 1766577000, 30, "Done.", 0, true},
      {"wttrin.ini", "services/wttrin-moscow.http", 2, 866, 1766577001, 0, "Error.", 1, false},
      {"source1.ini", "pages/source1-example.html", 1, 0, 1766577002, 0, "Done.", 0, false},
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
    EXPECT_EQ(Write(m), Fixture(std::string("settings/") + c.file));
  }
}

// Models to bytes and back: every field the file has comes back; a service's dated days
// come back dated and without a label of their own, the password and the weather codes not
// at all (the file has no place for them).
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
  for (Day &d : expected.forecast.days)
    if (d.date) d.weatherCode = WEATHER_CODE_NONE;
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

// The CRC the README names: the one of zip and PNG.
TEST(SettingsCrc, IsTheStandardCrc32) { EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u); }

} // namespace
