// The claim on a file that keeps one process per settings file, between real processes: the
// claim of each case runs in a child of its own, as a second start of the program would.
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os2.h"
#include "tests/tempdir.h"

namespace {

class ClaimTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    dir_ = temp_.path();
  }
  void TearDown() override {
    for (pid_t p : holders_) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
  }
  testtmp::TempDir temp_{"tarsel-claim"}; // removed with its contents after TearDown
  std::string File(const char *name) const { return dir_ + "/" + name; }

  // The return code of fn, run in a child process.
  static APIRET InChild(const std::function<APIRET()> &fn) {
    pid_t pid = fork();
    if (pid == 0) _exit((int)fn());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? (APIRET)WEXITSTATUS(status) : 255;
  }

  // A child that claims `file` and then holds it without answering requests, until it is
  // killed. Returns its pid once the claim is made (0 if it failed).
  pid_t Holder(const std::string &file) {
    int ready[2];
    if (pipe(ready) != 0) return 0;
    pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      char rc = (char)DosClaimFile(file.c_str());
      if (write(ready[1], &rc, 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    char rc = 1;
    bool got = read(ready[0], &rc, 1) == 1;
    close(ready[0]);
    holders_.push_back(pid);
    return got && rc == NO_ERROR ? pid : 0;
  }
  void Kill(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::erase(holders_, pid);
  }

  std::string dir_;
  std::vector<pid_t> holders_;
};

long long NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

TEST_F(ClaimTest, OneHolderAtATimeAndNoneLeftByAKilledOne) {
  std::string file = File("tarsel.ini");
  EXPECT_EQ(DosAskClaimHolder(file.c_str(), 100), (APIRET)ERROR_FILE_NOT_FOUND)
      << "nobody has claimed it yet";

  pid_t holder = Holder(file);
  ASSERT_NE(holder, 0) << "the first claim fails";
  struct stat st;
  ASSERT_EQ(stat((file + ".lock").c_str(), &st), 0) << "no lock file beside the file";
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "another user must be able to find it held";
  EXPECT_EQ(InChild([&] { return DosClaimFile(file.c_str()); }), (APIRET)ERROR_SHARING_VIOLATION);
  // Claiming again in the process that holds it is no conflict.
  EXPECT_EQ(InChild([&] {
              APIRET first = DosClaimFile(File("other.ini").c_str());
              return first != NO_ERROR ? first : DosClaimFile(File("other.ini").c_str());
            }),
            (APIRET)NO_ERROR);

  // Killed outright: the lock file stays, the claim goes with the process.
  Kill(holder);
  EXPECT_EQ(stat((file + ".lock").c_str(), &st), 0);
  EXPECT_EQ(DosAskClaimHolder(file.c_str(), 100), (APIRET)ERROR_FILE_NOT_FOUND)
      << "a dead holder still listens";
  EXPECT_EQ(InChild([&] { return DosClaimFile(file.c_str()); }), (APIRET)NO_ERROR);
}

TEST_F(ClaimTest, AHolderThatDoesNotAnswerTimesOutTheRequest) {
  std::string file = File("tarsel.ini");
  ASSERT_NE(Holder(file), 0);
  // Bound as soon as it claims, the holder's socket takes the request; it never answers, as
  // a copy that has not yet opened its window would not.
  long long start = NowMs();
  EXPECT_EQ(DosAskClaimHolder(file.c_str(), 300), (APIRET)ERROR_TIMEOUT);
  long long took = NowMs() - start;
  EXPECT_GE(took, 290);
  EXPECT_LT(took, 3000);
}

TEST_F(ClaimTest, PlacesWhereNoClaimCanBeMade) {
  struct Case {
    const char *what;
    std::function<std::string()> prepare; // gives the file to claim
    APIRET rc;
  } cases[] = {
      {"a folder that is not there", [&] { return File("missing/tarsel.ini"); },
       ERROR_PATH_NOT_FOUND},
      {"a lock file that is a link, which is not followed",
       [&] {
         EXPECT_EQ(symlink(File("elsewhere").c_str(), File("linked.ini.lock").c_str()), 0);
         return File("linked.ini");
       },
       ERROR_OPEN_FAILED},
      {"a lock file that is a folder",
       [&] {
         EXPECT_EQ(mkdir(File("folder.ini.lock").c_str(), 0700), 0);
         return File("folder.ini");
       },
       ERROR_OPEN_FAILED},
      {"no name", [] { return std::string(); }, ERROR_INVALID_PARAMETER},
  };
  for (const Case &c : cases) {
    std::string file = c.prepare();
    EXPECT_EQ(InChild([&] { return DosClaimFile(file.c_str()); }), c.rc) << c.what;
  }
  struct stat st;
  EXPECT_NE(lstat(File("elsewhere").c_str(), &st), 0) << "the link's target was made";
}

} // namespace
