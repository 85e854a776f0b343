// The event log and the pointer array behind it.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include <string>
#include <thread>
#include <vector>

#include "core/eventlog.h"
#include "os2.h"
#include "pmtest_nls.h"

namespace {

// Copies the log's lines in walking order. The visitor captures nothing and gets the vector
// through ctx; each line becomes a std::string, so the result does not depend on the log's own
// memory afterwards.
std::vector<std::string> Lines(bool backwards = false) {
  std::vector<std::string> lines;
  auto visit = [](const char *line, void *ctx) {
    static_cast<std::vector<std::string> *>(ctx)->push_back(line);
  };
  if (backwards)
    WalkEventLogBackwards(visit, &lines);
  else
    WalkEventLog(visit, &lines);
  return lines;
}

// Each test starts with a fresh log, as each run of the program does.
struct EventLog : ::testing::Test {
  void SetUp() override {
    // Cleared first, so that the check below proves CreateEventLog set the pointer and not an
    // earlier test.
    eventLog = nullptr;
    CreateEventLog();
    ASSERT_NE(eventLog, nullptr);
  }
  void TearDown() override {
    // The clock is shared by the whole process: a time fixed by one test must not reach the next,
    // least of all the one that reads the real clock.
    pmtest::ReleaseDateTime();
    eventLog = nullptr;
  }
};

TEST(PtrArray, InitSetsTheFields) {
  PtrArray a;
  ASSERT_EQ(PtrArrayInit(&a, 10), &a);
  ASSERT_NE(a.items, nullptr);
  EXPECT_EQ(a.elemSize, 4);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.capacity, 10);
  // The initial capacity is kept as the growth step too, which makes growth linear.
  EXPECT_EQ(a.growBy, 10);
  // Only the block of slots is on the heap; the PtrArray itself is the test's local variable.
  free(a.items);
}

TEST(PtrArray, GrowsLinearlyByTheInitialCapacity) {
  PtrArray a;
  PtrArrayInit(&a, 10);
  // Only the addresses matter: they are distinct, so a slot lost or swapped by a growth shows.
  static int element[31];
  for (int i = 0; i < 31; ++i) {
    EXPECT_EQ(PtrArrayAdd(&a, &element[i]), i);
    // 10 slots, then 20 at the eleventh, 30 at the twenty-first, 40 at the thirty-first.
    EXPECT_EQ(a.capacity, (i / 10 + 1) * 10) << "after element " << i;
  }
  EXPECT_EQ(PtrArrayCount(&a), 31);
  // Growth copied every slot: all elements are where they were stored.
  for (int i = 0; i < 31; ++i) EXPECT_EQ(PtrArrayGet(&a, i), &element[i]);
  EXPECT_EQ(PtrArrayGet(&a, -1), nullptr);
  // The bound is the count, not the capacity: slot 31 exists among the 40 but holds no element.
  EXPECT_EQ(PtrArrayGet(&a, 31), nullptr);
  EXPECT_EQ(PtrArrayGet(&a, INT_MIN), nullptr);
  free(a.items);
}

TEST(PtrArray, GrowthThatWouldReachTheFailureValueChangesNothing) {
  // One real slot stands behind the huge capacities below, so growth has to be refused before any
  // slot is copied.
  void *slot[1] = {nullptr};
  struct Case {
    int32_t capacity, growBy;
  } cases[] = {
      {INT_MAX - 10, 10},      // exactly 2147483647: not less than it
      {INT_MAX - 5, 10},       // overflow
      {INT_MAX - 1, INT_MAX},  // overflow far past it
  };
  for (const Case &c : cases) {
    // The count equals the capacity, so PtrArrayAdd cannot store without growing and has to pass
    // the failure on.
    PtrArray a = {slot, 4, c.capacity, c.growBy, c.capacity};
    int marker;
    EXPECT_EQ(PtrArrayGrow(&a), PTRARRAY_FAIL);
    EXPECT_EQ(PtrArrayAdd(&a, &marker), PTRARRAY_FAIL);
    EXPECT_EQ(a.items, (void **)slot);
    EXPECT_EQ(a.count, c.capacity);
    EXPECT_EQ(a.capacity, c.capacity);
  }
  PtrArray full = {slot, 4, INT_MAX, 10, INT_MAX};
  EXPECT_EQ(PtrArrayAdd(&full, slot), PTRARRAY_FAIL);
  EXPECT_EQ(full.count, INT_MAX);
}

TEST(DupString, CopiesIntoANewBlock) {
  // Null gives null, but an empty string gets a block of its own, which the caller frees like any
  // other.
  EXPECT_EQ(DupString(nullptr), nullptr);
  const char empty[] = "";
  char *e = DupString(empty);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(e, empty);
  EXPECT_STREQ(e, "");
  free(e);
  // The byte above 127 and the line feed must come through unchanged.
  const char text[] = "Rain\xe1\n";
  char *t = DupString(text);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(t, text);
  EXPECT_STREQ(t, text);
  free(t);
}

TEST_F(EventLog, CreatedWithCapacity10) {
  EXPECT_EQ(eventLog->capacity, 10);
  EXPECT_EQ(eventLog->growBy, 10);
  EXPECT_EQ(PtrArrayCount(eventLog), 0);
}

TEST_F(EventLog, LineFormat) {
  struct Case {
    USHORT year;
    UCHAR month, day, h, m, s;
    const char *text;
    const char *line;
  } cases[] = {
      {2000, 3, 5, 9, 7, 2, "DosCreateThread() error: rc = 8",
       "05/03/2000 09:07:02: DosCreateThread() error: rc = 8\n"},
      {1999, 12, 31, 23, 59, 59, "GET http://example.test/a", "31/12/1999 23:59:59: GET http://example.test/a\n"},
      {987, 1, 1, 0, 0, 0, "", "01/01/987 00:00:00: \n"},
  };
  for (const Case &c : cases) {
    pmtest::SetDateTime(c.year, c.month, c.day, c.h, c.m, c.s);
    LogEvent(c.text);
  }
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(lines[i], cases[i].line);
  // The entries themselves are what the Log page reads.
  LogEntry *oldest = (LogEntry *)PtrArrayGet(eventLog, 0);
  ASSERT_NE(oldest, nullptr);
  EXPECT_STREQ(oldest->text, cases[0].line);
}

TEST_F(EventLog, ATextTooLongForTheLineIsCutAndTheLineKeepsItsLineFeed) {
  pmtest::SetDateTime(2000, 3, 5, 9, 7, 2);
  // The stamp with its colon and space takes 21 characters and the line feed one, so 233
  // characters of text make a line of 255, or 256 bytes with the terminator. The 234th character
  // is the first to be cut.
  std::string fits(233, 'a'), over(234, 'b'), far(1000, 'c');
  LogEvent(fits.c_str());
  LogEvent(over.c_str());
  LogEvent(far.c_str());
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "05/03/2000 09:07:02: " + fits + "\n");
  EXPECT_EQ(lines[1], "05/03/2000 09:07:02: " + std::string(233, 'b') + "\n");
  EXPECT_EQ(lines[2], "05/03/2000 09:07:02: " + std::string(233, 'c') + "\n");
  for (const std::string &l : lines) EXPECT_EQ(l.size(), 255u);
}

TEST_F(EventLog, WalksOldestFirstOrNewestFirst) {
  pmtest::SetDateTime(2001, 2, 3, 4, 5, 6);
  for (int i = 0; i < 25; ++i) LogEvent(("event " + std::to_string(i)).c_str());
  // The log starts with 10 slots and grows by 10, so 25 entries take two growths: 10, 20, 30.
  EXPECT_EQ(eventLog->capacity, 30);
  std::vector<std::string> forward = Lines(), backward = Lines(true);
  ASSERT_EQ(forward.size(), 25u);
  ASSERT_EQ(backward.size(), 25u);
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(forward[i], "03/02/2001 04:05:06: event " + std::to_string(i) + "\n");
    EXPECT_EQ(backward[24 - i], forward[i]);
  }
}

// A plain TEST under a suite name of its own, because the fixture would create the log and
// googletest does not let TEST and TEST_F share a suite. LogEvent must not create a log by itself.
TEST(EventLogAbsent, WithoutTheLogNothingIsLoggedAndNothingWalked) {
  eventLog = nullptr;
  LogEvent("lost");
  EXPECT_EQ(eventLog, nullptr);
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(Lines(true).empty());
}

TEST_F(EventLog, RealClockStampsTodaysDate) {
  // The date is read before and after logging, so that a midnight between the two still leaves one
  // that matches the line. The time of day is not compared.
  DATETIME before;
  ASSERT_EQ(DosGetDateTime(&before), (APIRET)NO_ERROR);
  LogEvent("now");
  DATETIME after;
  ASSERT_EQ(DosGetDateTime(&after), (APIRET)NO_ERROR);
  char a[32], b[32];
  snprintf(a, sizeof a, "%02d/%02d/%d ", before.day, before.month, before.year);
  snprintf(b, sizeof b, "%02d/%02d/%d ", after.day, after.month, after.year);
  std::string line = Lines().at(0);
  // rfind from position 0 finds the text only at the very start of the line, so this tests the
  // prefix.
  EXPECT_TRUE(line.rfind(a, 0) == 0 || line.rfind(b, 0) == 0) << line;
  EXPECT_GE(before.month, 1);
  EXPECT_LE(before.month, 12);
  EXPECT_LE(before.hours, 23);
}

TEST_F(EventLog, ReadersNeverSeeABlockThatAGrowthReplaces) {
  // The worker logs while the Log page walks; every walk sees whole lines, in order, and
  // never fewer than the walk before.
  pmtest::SetDateTime(2000, 3, 5, 9, 7, 2);
  // A multiple of the growth step, so the array ends exactly full and the capacity can be compared
  // with the total below. From 10 slots to 3000 the block grows 299 times while the walks go on.
  const int total = 3000;
  std::thread writer([] {
    for (int i = 0; i < total; ++i) LogEvent(("e" + std::to_string(i)).c_str());
  });
  size_t seen = 0;
  bool ordered = true;
  // Runs until one walk has seen the last entry, so the number of walks depends on how the two
  // threads are scheduled.
  while (seen < (size_t)total) {
    std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), seen);
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] != "05/03/2000 09:07:02: e" + std::to_string(i) + "\n") ordered = false;
    // The next walk may find more lines than this but not fewer, since entries are only added.
    seen = lines.size();
  }
  writer.join();
  EXPECT_TRUE(ordered);
  EXPECT_EQ(PtrArrayCount(eventLog), total);
  EXPECT_EQ(eventLog->capacity, total);
}

} // namespace
