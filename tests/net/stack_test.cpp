// The platform under the refresh: mutex semaphores, threads with stop requests, module
// loading, and the two socket modules over real loopback sockets, with bounded waits.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "net/tcpip.h"
#include "nettest.h"
#include "os2.h"
#include "platform/dos/modinit.h"
#include "platform/testseam.h"
#include "pmtest.h"

using namespace std::chrono;

namespace {

// ---- mutex semaphores ------------------------------------------------------------------

TEST(MutexSem, OwnerMayRequestAgainAndMustReleaseAsOften) {
  HMTX m = NULLHANDLE;
  ASSERT_EQ(DosCreateMutexSem(nullptr, &m, 0, FALSE), NO_ERROR);
  ASSERT_EQ(DosRequestMutexSem(m, SEM_INDEFINITE_WAIT), NO_ERROR);
  ASSERT_EQ(DosRequestMutexSem(m, SEM_IMMEDIATE_RETURN), NO_ERROR);

  APIRET other = NO_ERROR;
  std::thread([&] { other = DosRequestMutexSem(m, SEM_IMMEDIATE_RETURN); }).join();
  EXPECT_EQ(other, (APIRET)ERROR_TIMEOUT);
  std::thread([&] { other = DosReleaseMutexSem(m); }).join();
  EXPECT_EQ(other, (APIRET)ERROR_NOT_OWNER) << "only the owner releases";

  EXPECT_EQ(DosReleaseMutexSem(m), NO_ERROR);
  std::thread([&] { other = DosRequestMutexSem(m, 20); }).join();
  EXPECT_EQ(other, (APIRET)ERROR_TIMEOUT) << "still held once";
  EXPECT_EQ(DosReleaseMutexSem(m), NO_ERROR);
  std::thread([&] {
    other = DosRequestMutexSem(m, 20);
    if (other == NO_ERROR) DosReleaseMutexSem(m);
  }).join();
  EXPECT_EQ(other, NO_ERROR);
  EXPECT_EQ(DosReleaseMutexSem(m), (APIRET)ERROR_NOT_OWNER);
  EXPECT_EQ(DosCloseMutexSem(m), NO_ERROR);
}

TEST(MutexSem, AWaiterGetsItWhenTheOwnerLetsGo) {
  HMTX m = NULLHANDLE;
  ASSERT_EQ(DosCreateMutexSem(nullptr, &m, 0, TRUE), NO_ERROR); // created owned
  std::atomic<bool> got{false};
  std::thread waiter([&] {
    if (DosRequestMutexSem(m, 5000) == NO_ERROR) {
      got = true;
      DosReleaseMutexSem(m);
    }
  });
  std::this_thread::sleep_for(milliseconds(30));
  EXPECT_FALSE(got.load());
  DosReleaseMutexSem(m);
  waiter.join();
  EXPECT_TRUE(got.load());
  EXPECT_EQ(DosCloseMutexSem(m), NO_ERROR);
}

TEST(MutexSem, StaleAndForeignHandlesFailCleanly) {
  HMTX m = NULLHANDLE;
  ASSERT_EQ(DosCreateMutexSem(nullptr, &m, 0, FALSE), NO_ERROR);
  ASSERT_EQ(DosCloseMutexSem(m), NO_ERROR);
  EXPECT_EQ(DosRequestMutexSem(m, 0), (APIRET)ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosReleaseMutexSem(m), (APIRET)ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosCloseMutexSem(m), (APIRET)ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosRequestMutexSem(0x12345678, 0), (APIRET)ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosCreateMutexSem("\\SEM32\\SHARED", &m, 0, FALSE), (APIRET)ERROR_INVALID_NAME);

  // Held by another thread: it cannot be closed under that thread.
  ASSERT_EQ(DosCreateMutexSem(nullptr, &m, 0, FALSE), NO_ERROR);
  std::atomic<int> stage{0};
  std::thread holder([&] {
    DosRequestMutexSem(m, SEM_INDEFINITE_WAIT);
    stage = 1;
    while (stage.load() != 2) std::this_thread::yield();
    DosReleaseMutexSem(m);
  });
  while (stage.load() != 1) std::this_thread::yield();
  EXPECT_EQ(DosCloseMutexSem(m), (APIRET)ERROR_SEM_BUSY);
  stage = 2;
  holder.join();
  EXPECT_EQ(DosCloseMutexSem(m), NO_ERROR);
}

// ---- threads ---------------------------------------------------------------------------

std::atomic<int> threadRuns{0};
std::atomic<int> stopSeen{0};

void APIENTRY CountingThread(ULONG param) { threadRuns += (int)param; }

void APIENTRY SleepUntilStopped(ULONG) {
  DosSleep(10000); // cut short by the stop request
  stopSeen = DosThreadStopRequested() ? 1 : -1;
}

TEST(Threads, SmallIdsAWaitAndParameter) {
  threadRuns = 0;
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, CountingThread, 5, 0, 0xFFFF), NO_ERROR);
  EXPECT_GE(tid, 2u);
  EXPECT_LT(tid, 100u);
  APIRET rc = DosWaitThread(&tid, DCWW_WAIT);
  EXPECT_TRUE(rc == NO_ERROR || rc == (APIRET)ERROR_INVALID_THREADID) << rc; // may be gone
  EXPECT_EQ(threadRuns.load(), 5);
  TID gone = tid;
  EXPECT_EQ(DosWaitThread(&gone, DCWW_NOWAIT), (APIRET)ERROR_INVALID_THREADID);
  EXPECT_EQ(DosRequestThreadStop(tid), (APIRET)ERROR_INVALID_THREADID);
}

TEST(Threads, ArgumentsAreChecked) {
  TID tid = 0;
  EXPECT_EQ(DosCreateThread(nullptr, CountingThread, 0, 0, 0xFFFF),
            (APIRET)ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosCreateThread(&tid, nullptr, 0, 0, 0xFFFF), (APIRET)ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosCreateThread(&tid, CountingThread, 0, CREATE_SUSPENDED, 0xFFFF),
            (APIRET)ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosCreateThread(&tid, CountingThread, 0, 0, 0), (APIRET)ERROR_INVALID_PARAMETER);
}

TEST(Threads, InjectedFailureReturnsTheChosenCodeOnce) {
  pmtest::FailNext("DosCreateThread", 8);
  TID tid = 0;
  EXPECT_EQ(DosCreateThread(&tid, CountingThread, 0, 0, 0xFFFF), 8u);
  EXPECT_EQ(tid, 0u);
  ASSERT_EQ(DosCreateThread(&tid, CountingThread, 0, 0, 0xFFFF), NO_ERROR);
  DosWaitThread(&tid, DCWW_WAIT);
}

TEST(Threads, StopRequestCutsASleepShort) {
  stopSeen = 0;
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, SleepUntilStopped, 0, 0, 0xFFFF), NO_ERROR);
  TID t = tid;
  EXPECT_EQ(DosWaitThread(&t, DCWW_NOWAIT), (APIRET)ERROR_THREAD_NOT_TERMINATED);
  auto start = steady_clock::now();
  EXPECT_EQ(DosRequestThreadStop(tid), NO_ERROR);
  t = tid;
  DosWaitThread(&t, DCWW_WAIT);
  EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - start).count(), 500);
  EXPECT_EQ(stopSeen.load(), 1);
  EXPECT_FALSE(DosThreadStopRequested()) << "the main thread is never asked";
}

// ---- modules ---------------------------------------------------------------------------

class Modules : public ::testing::Test {
 protected:
  void SetUp() override { dos::SetModuleDirectory(nettest::BinDir().c_str()); }
  void TearDown() override { dos::SetModuleDirectory(nullptr); }
};

TEST_F(Modules, LoadLookUpAndFree) {
  char failed[256] = "x";
  HMODULE so = NULLHANDLE;
  ASSERT_EQ(DosLoadModule(failed, sizeof(failed), "so32dll", &so), NO_ERROR) << "case-blind";
  EXPECT_NE(so, NULLHANDLE);
  PFN pfn = nullptr;
  EXPECT_EQ(DosQueryProcAddr(so, 0, "SOCK_ERRNO", &pfn), NO_ERROR);
  EXPECT_NE(pfn, nullptr);
  EXPECT_EQ(DosQueryProcAddr(so, 0, "GETHOSTBYNAME", &pfn), (APIRET)ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(pfn, nullptr);
  // The host's own socket call is reachable through the module's dependencies; it is still
  // not an export of the module.
  EXPECT_EQ(DosQueryProcAddr(so, 0, "socket", &pfn), (APIRET)ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(DosQueryProcAddr(so, 3, nullptr, &pfn), (APIRET)ERROR_INVALID_ORDINAL);
  EXPECT_EQ(DosFreeModule(so), NO_ERROR);
  EXPECT_EQ(DosFreeModule(so), (APIRET)ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosQueryProcAddr(so, 0, "SOCKET", &pfn), (APIRET)ERROR_INVALID_HANDLE);
}

TEST_F(Modules, MissingOrPathLikeNamesFail) {
  struct Case {
    const char *name;
    APIRET rc;
  } cases[] = {
      {"NOSUCHDLL", ERROR_FILE_NOT_FOUND},
      {"../bin/SO32DLL", ERROR_INVALID_NAME},
      {"/tmp/SO32DLL", ERROR_INVALID_NAME},
      {"SO32DLL.so", ERROR_INVALID_NAME},
      {"", ERROR_INVALID_NAME},
  };
  for (const Case &c : cases) {
    char failed[256] = "";
    HMODULE h = 77;
    EXPECT_EQ(DosLoadModule(failed, sizeof(failed), c.name, &h), c.rc) << c.name;
    EXPECT_EQ(h, NULLHANDLE) << c.name;
    if (c.rc == ERROR_FILE_NOT_FOUND) {
      EXPECT_STREQ(failed, c.name);
    }
  }
  nettest::TempDir empty;
  dos::SetModuleDirectory(empty.path().c_str());
  HMODULE h = NULLHANDLE;
  char failed[8];
  EXPECT_EQ(DosLoadModule(failed, sizeof(failed), "TCP32DLL", &h), (APIRET)ERROR_FILE_NOT_FOUND);
  EXPECT_STREQ(failed, "TCP32DL") << "the failing name, cut to the buffer";
}

TEST_F(Modules, VariantLacksExactlyItsExport) {
  dos::SetModuleDirectory(nettest::VariantDir("BSWAP").c_str());
  HMODULE tcp = NULLHANDLE;
  ASSERT_EQ(DosLoadModule(nullptr, 0, "TCP32DLL", &tcp), NO_ERROR);
  PFN pfn = nullptr;
  EXPECT_EQ(DosQueryProcAddr(tcp, 0, "BSWAP", &pfn), (APIRET)ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(DosQueryProcAddr(tcp, 0, "INET_ADDR", &pfn), NO_ERROR);
  DosFreeModule(tcp);
}

// ---- the socket modules ------------------------------------------------------------------

// The stack as each test binds it, and its procedures by the name the tests use.
TcpIpBinding binding;
const TcpIpProcs &tcpIpProcs = binding.procs;

class Stack : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::SetModuleDirectory(nettest::BinDir().c_str());
    char failure[256] = "";
    ASSERT_EQ(LoadTcpIp(&binding, failure, sizeof(failure)), 1) << failure;
  }
  void TearDown() override {
    FreeTcpIp(&binding);
    dos::SetModuleDirectory(nullptr);
  }
};

TEST_F(Stack, AddressUtilities) {
  struct Case {
    const char *text;
    ULONG address; // network order, as bytes 127.0.0.1 -> 0x0100007f here
  } cases[] = {
      {"127.0.0.1", 0x0100007Fu},
      {"10.1.2.3", 0x0302010Au},
      {"255.255.255.255", 0xFFFFFFFFu},
      {"localhost", 0xFFFFFFFFu},
      {"127.0.0.1:8080", 0xFFFFFFFFu},
      {"", 0xFFFFFFFFu},
  };
  for (const Case &c : cases) EXPECT_EQ(tcpIpProcs.inet_addr(c.text), c.address) << c.text;
  EXPECT_STREQ(tcpIpProcs.inet_ntoa(0x0302010Au), "10.1.2.3");
  EXPECT_EQ(tcpIpProcs.bswap(80), 0x5000u);
  EXPECT_EQ(tcpIpProcs.bswap(8080), 0x901Fu);
  EXPECT_EQ(tcpIpProcs.bswap(0x1234), 0x3412u);
}

TEST_F(Stack, HostEntryCarriesTheAddressListFifth) {
  hostent32 *h = (hostent32 *)tcpIpProcs.gethostbyname("localhost");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->h_addrtype, 2);
  EXPECT_EQ(h->h_length, 4);
  ASSERT_NE(h->h_addr_list[0], nullptr);
  ULONG a;
  memcpy(&a, h->h_addr_list[0], 4);
  EXPECT_STREQ(tcpIpProcs.inet_ntoa(a), "127.0.0.1");
  EXPECT_EQ(h->h_addr_list[1], nullptr);

  EXPECT_EQ(tcpIpProcs.gethostbyname("127.0.0.1:8080"), nullptr);
  int code = tcpIpProcs.tcp_h_errno();
  EXPECT_GE(code, 1);
  EXPECT_LE(code, 4);
}

TEST_F(Stack, RefusedConnectionGivesTheHostErrno) {
  int s = tcpIpProcs.socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_GE(s, 0);
  sockaddr_in32 sa;
  memset(&sa, 0, sizeof(sa));
  sa.sin_family = AF_INET;
  sa.sin_port = (USHORT)tcpIpProcs.bswap((ULONG)nettest::ClosedPort());
  sa.sin_addr = tcpIpProcs.inet_addr("127.0.0.1");
  EXPECT_LT(tcpIpProcs.connect(s, &sa, sizeof(sa)), 0);
  EXPECT_EQ(tcpIpProcs.sock_errno(), 111) << "ECONNREFUSED";
  EXPECT_LT(tcpIpProcs.bind(s, &sa, 12), 0) << "the address record is 16 bytes";
  EXPECT_EQ(tcpIpProcs.sock_errno(), 22);
  tcpIpProcs.soclose(s);
}

// A thread blocked in RECV on a server that never answers comes back at once when asked to
// stop, with -1 and EINTR.
struct BlockedRecv {
  int port;
  int result = 0;
  int error = 0;
  std::atomic<bool> inRecv{false};
};
BlockedRecv *blocked;

void APIENTRY RecvFromHangingServer(ULONG) {
  int s = tcpIpProcs.socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in32 sa;
  memset(&sa, 0, sizeof(sa));
  sa.sin_family = AF_INET;
  sa.sin_port = (USHORT)tcpIpProcs.bswap((ULONG)blocked->port);
  sa.sin_addr = tcpIpProcs.inet_addr("127.0.0.1");
  if (tcpIpProcs.connect(s, &sa, sizeof(sa)) == 0) {
    const char req[] = "GET /hang HTTP/1.0\r\n\r\n";
    tcpIpProcs.send(s, req, sizeof(req) - 1, 0);
    char buf[2048];
    blocked->inRecv = true;
    blocked->result = tcpIpProcs.recv(s, buf, sizeof(buf), 0);
    blocked->error = tcpIpProcs.sock_errno();
  }
  tcpIpProcs.soclose(s);
}

TEST_F(Stack, StopRequestWakesABlockedRecv) {
  nettest::PageServer server;
  ASSERT_TRUE(server.Start());
  BlockedRecv state;
  state.port = server.port();
  blocked = &state;
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, RecvFromHangingServer, 0, 0, 0xFFFF), NO_ERROR);
  while (!state.inRecv.load()) std::this_thread::sleep_for(milliseconds(5));
  std::this_thread::sleep_for(milliseconds(50)); // well inside the call
  TID t = tid;
  ASSERT_EQ(DosWaitThread(&t, DCWW_NOWAIT), (APIRET)ERROR_THREAD_NOT_TERMINATED);
  auto start = steady_clock::now();
  DosRequestThreadStop(tid);
  t = tid;
  DosWaitThread(&t, DCWW_WAIT);
  EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - start).count(), 200);
  EXPECT_EQ(state.result, -1);
  EXPECT_EQ(state.error, 4) << "EINTR";
}

// A thread's bounds on its waits: a wait without progress ends with ETIMEDOUT, and once the
// thread's total time is up every call fails at once, bytes waiting or not. Other threads
// keep waiting as long as they like.
TEST_F(Stack, WaitLimitsOfTheCallingThread) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in host;
  memset(&host, 0, sizeof(host));
  host.sin_family = AF_INET;
  host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, (struct sockaddr *)&host, sizeof(host)), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t len = sizeof(host);
  getsockname(listener, (struct sockaddr *)&host, &len);

  // Connects through the module; the peer's end is accepted here.
  auto open = [&](int *peer) {
    int s = tcpIpProcs.socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in32 sa;
    memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_port = host.sin_port;
    sa.sin_addr = host.sin_addr.s_addr;
    EXPECT_EQ(tcpIpProcs.connect(s, &sa, sizeof(sa)), 0);
    *peer = accept(listener, nullptr, nullptr);
    return s;
  };
  auto elapsedMs = [](steady_clock::time_point since) {
    return duration_cast<milliseconds>(steady_clock::now() - since).count();
  };

  std::thread([&] {
    EXPECT_EQ(DosSetThreadWaitLimits(0, 1000), (APIRET)ERROR_INVALID_PARAMETER);
    char buf[64];
    int peer;
    int s = open(&peer);
    ASSERT_EQ(DosSetThreadWaitLimits(100, SEM_INDEFINITE_WAIT), NO_ERROR);
    auto start = steady_clock::now();
    EXPECT_EQ(tcpIpProcs.recv(s, buf, sizeof(buf), 0), -1);
    EXPECT_EQ(tcpIpProcs.sock_errno(), 110) << "ETIMEDOUT";
    EXPECT_GE(elapsedMs(start), 95);
    EXPECT_LT(elapsedMs(start), 1000);
    ASSERT_EQ(write(peer, "ab", 2), 2);
    EXPECT_EQ(tcpIpProcs.recv(s, buf, sizeof(buf), 0), 2) << "a new wait, a new bound";

    ASSERT_EQ(DosSetThreadWaitLimits(5000, 150), NO_ERROR);
    start = steady_clock::now();
    EXPECT_EQ(tcpIpProcs.recv(s, buf, sizeof(buf), 0), -1);
    EXPECT_EQ(tcpIpProcs.sock_errno(), 110);
    EXPECT_LT(elapsedMs(start), 1000) << "the total bound, not the one per wait";
    ASSERT_EQ(write(peer, "cd", 2), 2);
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(tcpIpProcs.recv(s, buf, sizeof(buf), 0), -1) << "bytes are there, time is not";
    EXPECT_EQ(tcpIpProcs.send(s, "x", 1, 0), -1);
    EXPECT_EQ(tcpIpProcs.sock_errno(), 110);
    EXPECT_EQ(tcpIpProcs.gethostbyname("localhost"), nullptr);
    EXPECT_EQ(tcpIpProcs.tcp_h_errno(), 2) << "TRY_AGAIN";

    // Lifted again, the call simply takes what has come.
    ASSERT_EQ(DosSetThreadWaitLimits(SEM_INDEFINITE_WAIT, SEM_INDEFINITE_WAIT), NO_ERROR);
    EXPECT_EQ(tcpIpProcs.recv(s, buf, sizeof(buf), 0), 2);
    tcpIpProcs.soclose(s);
    close(peer);
  }).join();

  // This thread set nothing: its receive waits for the bytes that come after 200 ms.
  int peer;
  int s = open(&peer);
  std::thread late([&] {
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(write(peer, "ef", 2), 2);
  });
  char buf[64];
  EXPECT_EQ(tcpIpProcs.recv(s, buf, sizeof(buf), 0), 2);
  late.join();
  tcpIpProcs.soclose(s);
  close(peer);
  close(listener);
}

} // namespace
