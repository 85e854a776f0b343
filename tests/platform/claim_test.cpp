// The claim on a file that keeps one process per settings file, between real processes: the
// claim of each case runs in a child of its own, as a second start of the program would.
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// A user id that no account has here.
const uid_t kOtherUser = 54321;

long long NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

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

  // The return code of fn, run in a child process (whole, through a pipe: an exit status
  // holds only its low byte); 255 when the child gave none.
  static APIRET InChild(const std::function<APIRET()> &fn) {
    int result[2];
    if (pipe(result) != 0) return 255;
    pid_t pid = fork();
    if (pid == 0) {
      close(result[0]);
      APIRET rc = fn();
      _exit(write(result[1], &rc, sizeof(rc)) == (ssize_t)sizeof(rc) ? 0 : 1);
    }
    close(result[1]);
    APIRET rc = 255;
    if (read(result[0], &rc, sizeof(rc)) != (ssize_t)sizeof(rc)) rc = 255;
    close(result[0]);
    waitpid(pid, nullptr, 0);
    return rc;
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
  // The return code of fn, run in a child process as another user with no name on this
  // machine, as `setpriv --reuid` would start it.
  static APIRET AsOtherUser(const std::function<APIRET()> &fn) {
    return InChild([&] {
      if (setgroups(0, nullptr) != 0 || setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
          setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
        return (APIRET)254;
      return fn();
    });
  }
  void Kill(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::erase(holders_, pid);
  }

  std::string dir_;
  std::vector<pid_t> holders_;
};


TEST_F(ClaimTest, OneHolderAtATimeAndNoneLeftByAKilledOne) {
  std::string file = File("tarsel.ini");
  EXPECT_EQ(DosAskClaimHolder(file.c_str(), 100), (APIRET)ERROR_FILE_NOT_FOUND)
      << "nobody has claimed it yet";

  pid_t holder = Holder(file);
  ASSERT_NE(holder, 0) << "the first claim fails";
  struct stat st;
  ASSERT_EQ(stat((file + ".lock").c_str(), &st), 0) << "no lock file beside the file";
  // Whoever can open the lock file can hold it: the user alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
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
      {"no name", [] { return std::string(); }, ERROR_INVALID_PARAMETER},
  };
  for (const Case &c : cases) {
    std::string file = c.prepare();
    EXPECT_EQ(InChild([&] { return DosClaimFile(file.c_str()); }), c.rc) << c.what;
  }
}

// A lock file that is not the user's own plain file would let a second copy run on the same
// settings file: each is refused with its reason, without waiting, and left as it is.
TEST_F(ClaimTest, ALockFileThatCannotBeTrustedIsRefused) {
  struct Case {
    const char *what;
    std::function<void(const std::string &lock)> prepare;
    APIRET rc;
  } cases[] = {
      {"a symbolic link, which is not followed",
       [&](const std::string &lock) {
         ASSERT_EQ(symlink(File("elsewhere").c_str(), lock.c_str()), 0);
       },
       ERROR_IS_LINK},
      {"a link to a lock file of the user's",
       [&](const std::string &lock) {
         ASSERT_EQ(close(open(File("real.lock").c_str(), O_CREAT | O_WRONLY, 0600)), 0);
         ASSERT_EQ(symlink(File("real.lock").c_str(), lock.c_str()), 0);
       },
       ERROR_IS_LINK},
      {"a second name of another file",
       [&](const std::string &lock) {
         ASSERT_EQ(close(open(File("other.lock").c_str(), O_CREAT | O_WRONLY, 0600)), 0);
         ASSERT_EQ(link(File("other.lock").c_str(), lock.c_str()), 0);
       },
       ERROR_IS_LINK},
      {"a folder", [](const std::string &lock) { ASSERT_EQ(mkdir(lock.c_str(), 0700), 0); },
       ERROR_NOT_REGULAR_FILE},
      // Opened for reading alone, a pipe would wait for a writer for ever.
      {"a pipe", [](const std::string &lock) { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); },
       ERROR_NOT_REGULAR_FILE},
      {"another user's file",
       [](const std::string &lock) {
         ASSERT_EQ(close(open(lock.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
         ASSERT_EQ(chown(lock.c_str(), kOtherUser, kOtherUser), 0);
       },
       ERROR_NOT_FILE_OWNER},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.rc == ERROR_NOT_FILE_OWNER && geteuid() != 0) continue; // chown needs root
    std::string file = File(("case" + std::to_string(n++) + ".ini").c_str());
    std::string lock = file + ".lock";
    c.prepare(lock);
    struct stat before;
    ASSERT_EQ(lstat(lock.c_str(), &before), 0);
    long long start = NowMs();
    EXPECT_EQ(InChild([&] { return DosClaimFile(file.c_str()); }), c.rc);
    EXPECT_LT(NowMs() - start, 2000);
    struct stat after;
    ASSERT_EQ(lstat(lock.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size) << "nothing was written into it";
  }
  struct stat st;
  EXPECT_NE(lstat(File("elsewhere").c_str(), &st), 0) << "the link's target was made";
}

// A lock file an earlier version made for all to read is the user's own still: it is made
// owner-only and claimed.
TEST_F(ClaimTest, ALockFileOthersCouldReadIsMadeOwnerOnly) {
  std::string file = File("tarsel.ini");
  ASSERT_EQ(close(open((file + ".lock").c_str(), O_CREAT | O_WRONLY, 0644)), 0);
  ASSERT_EQ(chmod((file + ".lock").c_str(), 0644), 0);
  ASSERT_NE(Holder(file), 0);
  struct stat st;
  ASSERT_EQ(stat((file + ".lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(DosAskClaimHolder(file.c_str(), 200), (APIRET)ERROR_TIMEOUT)
      << "its holder is found through it";
}

// Another local user, who shares the portable folder: it can neither hold the user's lock nor
// take the name of the holder's socket first, so the user's copies meet each other alone.
TEST_F(ClaimTest, AnotherUserCanNeitherHoldTheLockNorTakeTheName) {
  if (geteuid() != 0) GTEST_SKIP() << "another user is played by root's child changing its ids";
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  std::string file = File("tarsel.ini");

  // The other user comes first: it may make a lock file of its own, but it is then its own,
  // and the user's start refuses it rather than run beside the other.
  std::string early = File("early.ini");
  EXPECT_EQ(AsOtherUser([&] { return DosClaimFile(early.c_str()); }), (APIRET)NO_ERROR);
  EXPECT_EQ(InChild([&] { return DosClaimFile(early.c_str()); }), (APIRET)ERROR_NOT_FILE_OWNER);

  // The user's holder: its lock file cannot be opened by the other user, so it cannot be held.
  pid_t holder = Holder(file);
  ASSERT_NE(holder, 0);
  EXPECT_EQ(AsOtherUser([&] { return DosClaimFile(file.c_str()); }), (APIRET)ERROR_NOT_FILE_OWNER);
  EXPECT_EQ(AsOtherUser([&] {
              int fd = open((file + ".lock").c_str(), O_RDONLY);
              return (APIRET)(fd < 0 && errno == EACCES ? 0 : 1);
            }),
            0u);

  // The other user binds what names it can think of: the holder's is none of them. A request
  // reaches the holder (which never answers here), not an impostor of another user.
  struct stat st;
  ASSERT_EQ(stat((file + ".lock").c_str(), &st), 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t squatter = fork();
  if (squatter == 0) {
    close(ready[0]);
    if (setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
        setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
      _exit(1);
    char names[3][100];
    snprintf(names[0], sizeof names[0], "os2-claim/%llx/%llx", (unsigned long long)st.st_dev,
             (unsigned long long)st.st_ino);
    snprintf(names[1], sizeof names[1], "os2-claim/0/");
    snprintf(names[2], sizeof names[2], "os2-claim/0");
    for (const char *name : names) {
      int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr = {};
      addr.sun_family = AF_UNIX;
      memcpy(addr.sun_path + 1, name, strlen(name));
      if (bind(fd, (sockaddr *)&addr, (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + strlen(name))) != 0 ||
          listen(fd, 8) != 0)
        _exit(1);
    }
    if (write(ready[1], "x", 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char b;
  ASSERT_EQ(read(ready[0], &b, 1), 1) << "the other user could not bind its names";
  close(ready[0]);
  holders_.push_back(squatter);
  EXPECT_EQ(InChild([&] { return DosAskClaimHolder(file.c_str(), 300); }), (APIRET)ERROR_TIMEOUT);

  // Started after the other user has bound its names, a holder is found all the same.
  Kill(holder);
  ASSERT_NE(Holder(file), 0);
  EXPECT_EQ(InChild([&] { return DosAskClaimHolder(file.c_str(), 300); }), (APIRET)ERROR_TIMEOUT);
}

} // namespace
