// TCP32DLL: the resolver and the address utilities over the host's.
//
// A name look-up runs on a helper thread of its own, and the calling thread waits for its
// answer beside its wake descriptor: a thread that is asked to stop during a look-up, or
// whose bound on waits runs out (DosSetThreadWaitLimits), gets its answer, a failure with
// TRY_AGAIN, at once, and the helper finishes on its own and drops what it found.
// (Modules stay mapped once loaded, so a helper never outlives its code.)
#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>

#include "modcommon.h"

namespace {

thread_local int lastHostError = 0;

// The record handed out by GETHOSTBYNAME lives per thread until that thread's next look-up,
// like the original's per-thread buffer.
struct HostRecord {
  struct hostent entry;
  char *aliases[1];
  char *addresses[2];
  struct in_addr address;
  char name[256];
};
[[maybe_unused]] thread_local HostRecord hostRecord;
thread_local char addressText[16];

[[maybe_unused]] int HostErrorOf(int gaiError) {
  switch (gaiError) {
  case EAI_NONAME: return HOST_NOT_FOUND;
  case EAI_AGAIN: return TRY_AGAIN;
#ifdef EAI_NODATA
  case EAI_NODATA: return NO_DATA;
#endif
#ifdef EAI_ADDRFAMILY
  case EAI_ADDRFAMILY: return NO_DATA;
#endif
  default: return NO_RECOVERY;
  }
}

// Shared by the caller and the helper; whichever lets go last frees it.
struct Lookup {
  std::atomic<int> refs{2};
  int doneFd = -1;
  char name[256];
  int gaiError = 0;
  struct in_addr address;
  char canonical[256];
};

[[maybe_unused]] void Release(Lookup *l) {
  if (l->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    close(l->doneFd);
    delete l;
  }
}

[[maybe_unused]] void Resolve(Lookup *l) {
  struct addrinfo hints;
  memset(&hints, 0, sizeof(hints));
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  struct addrinfo *result = nullptr;
  l->gaiError = getaddrinfo(l->name, nullptr, &hints, &result);
  if (l->gaiError == 0 && !result) l->gaiError = EAI_NODATA;
  if (l->gaiError == 0) {
    l->address = ((const struct sockaddr_in *)result->ai_addr)->sin_addr;
    const char *canon = result->ai_canonname ? result->ai_canonname : l->name;
    snprintf(l->canonical, sizeof(l->canonical), "%s", canon);
  }
  if (result) freeaddrinfo(result);
}

[[maybe_unused]] void *ResolverThread(void *arg) {
  Lookup *l = static_cast<Lookup *>(arg);
  Resolve(l);
  uint64_t one = 1;
  ssize_t n = write(l->doneFd, &one, sizeof(one));
  (void)n;
  Release(l);
  return nullptr;
}

} // namespace

MODULE_EXPORT void PlatformModuleInit(const PlatformModuleHooks *hooks) {
  tcpipmod::TakeHooks(hooks);
}

#ifndef OMIT_GETHOSTBYNAME
MODULE_EXPORT void *GETHOSTBYNAME(const char *name) {
#ifdef RESOLVER_DOWN
  // A stack whose resolver cannot reach any name server: for the tests that show which
  // addresses are used without a look-up.
  (void)name;
  lastHostError = NO_RECOVERY;
  return nullptr;
#endif
  if (!name || !*name || strlen(name) >= sizeof(hostRecord.name)) {
    lastHostError = HOST_NOT_FOUND;
    return nullptr;
  }
  if (tcpipmod::StopRequested() || tcpipmod::WaitLimitMs() == 0) {
    lastHostError = TRY_AGAIN;
    return nullptr;
  }
  Lookup *l = new (std::nothrow) Lookup();
  if (!l) {
    lastHostError = NO_RECOVERY;
    return nullptr;
  }
  strcpy(l->name, name);
  l->doneFd = eventfd(0, EFD_CLOEXEC);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t helper;
  bool started = l->doneFd >= 0 && pthread_create(&helper, &attr, ResolverThread, l) == 0;
  pthread_attr_destroy(&attr);
  if (!started) {
    // No helper to be had: look the name up here, as a plain resolver would.
    l->refs.store(1);
    Resolve(l);
  } else {
    int wake = tcpipmod::WakeFd();
    tcpipmod::WaitClock clock;
    for (;;) {
      struct pollfd p[2] = {{l->doneFd, POLLIN, 0}, {wake, POLLIN, 0}};
      int r = poll(p, wake >= 0 ? 2 : 1, clock.Left());
      if (r < 0 && errno == EINTR) continue;
      if (r > 0 && (p[0].revents & POLLIN)) {
        uint64_t count;
        ssize_t n = read(l->doneFd, &count, sizeof(count)); // pairs with the helper's write
        (void)n;
        break;
      }
      // Asked to stop, out of time, or the wait itself failed: the helper is left to finish
      // alone.
      Release(l);
      lastHostError = TRY_AGAIN;
      return nullptr;
    }
  }
  if (l->gaiError != 0) {
    lastHostError = HostErrorOf(l->gaiError);
    Release(l);
    return nullptr;
  }
  HostRecord &r = hostRecord;
  memset(&r, 0, sizeof(r));
  memcpy(r.name, l->canonical, sizeof(r.name));
  r.name[sizeof(r.name) - 1] = '\0';
  r.address = l->address;
  Release(l);
  r.aliases[0] = nullptr;
  r.addresses[0] = (char *)&r.address;
  r.addresses[1] = nullptr;
  r.entry.h_name = r.name;
  r.entry.h_aliases = r.aliases;
  r.entry.h_addrtype = AF_INET;
  r.entry.h_length = 4;
  r.entry.h_addr_list = r.addresses;
  lastHostError = 0;
  return &r.entry;
}
#endif

#ifndef OMIT_INET_NTOA
MODULE_EXPORT char *INET_NTOA(uint32_t address) {
  struct in_addr a;
  a.s_addr = address;
  if (!inet_ntop(AF_INET, &a, addressText, sizeof(addressText))) addressText[0] = '\0';
  return addressText;
}
#endif

#ifndef OMIT_INET_ADDR
MODULE_EXPORT uint32_t INET_ADDR(const char *text) {
  if (!text) return 0xFFFFFFFFu;
  return inet_addr(text);
}
#endif

#ifndef OMIT_BSWAP
MODULE_EXPORT uint32_t BSWAP(uint32_t value) {
  return ((value & 0xFFu) << 8) | ((value >> 8) & 0xFFu);
}
#endif

#ifndef OMIT_TCP_H_ERRNO
MODULE_EXPORT int TCP_H_ERRNO(void) { return lastHostError; }
#endif
