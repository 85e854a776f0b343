// The one helper that makes every failure line: the format from the string table, its
// arguments, then what the code means in words, all within the caller's buffer.
#include <gtest/gtest.h>

#include <string.h>

#include "core/reasons.h"
#include "pmtest.h"
#include "res/resids.h"

namespace {

TEST(FailureLine, FormatThenArgumentsThenWords) {
  char line[256];
  struct Case {
    const char *want;
    int (*make)(char *, size_t);
  } cases[] = {
      {"connect() error: rc = 111 (connection refused)",
       [](char *l, size_t n) {
         return FormatFailure(l, n, IDS_CONNECTERROR, "connection refused", 111);
       }},
      {"DosCreateThread() error: rc = 4294967295 (not enough memory)",
       [](char *l, size_t n) {
         return FormatFailure(l, n, IDS_CREATETHREAD, "not enough memory", 4294967295UL);
       }},
      {"Settings not saved to /home/u/tarsel.ini: rc = 5",
       [](char *l, size_t n) {
         return FormatFailure(l, n, IDS_SAVEFAILED, nullptr, "/home/u/tarsel.ini", 5UL);
       }},
      {"Unable to find RECV procedure in SO32DLL.Dll",
       [](char *l, size_t n) {
         return FormatFailure(l, n, IDS_NOPROCEDURE, nullptr, "RECV", "SO32DLL");
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.want);
    memset(line, 'x', sizeof line);
    EXPECT_EQ(c.make(line, sizeof line), 1);
    EXPECT_STREQ(line, c.want);
  }
}

TEST(FailureLine, FormatThatCannotBeLoadedLeavesOnlyTheWords) {
  char line[64];
  pmtest::ClearFailures();
  pmtest::FailNext("WinLoadString:15");
  memset(line, 'x', sizeof line);
  EXPECT_EQ(FormatFailure(line, sizeof line, IDS_CONNECTERROR, "connection refused", 111), 0);
  EXPECT_STREQ(line, " (connection refused)");
  pmtest::FailNext("WinLoadString:15");
  EXPECT_EQ(FormatFailure(line, sizeof line, IDS_CONNECTERROR, nullptr, 111), 0);
  EXPECT_STREQ(line, "");
  pmtest::ClearFailures();
}

TEST(FailureLine, LongLineIsCutToItsBufferAndEnded) {
  char line[24];
  memset(line, 'x', sizeof line);
  FormatFailure(line, sizeof line, IDS_CONNECTERROR, "connection refused", 111);
  EXPECT_EQ(strlen(line), sizeof line - 1);
  EXPECT_STREQ(line, "connect() error: rc = 1");
}

} // namespace
