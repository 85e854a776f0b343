// TCP32DLL: the resolver and the address utilities over the host's.
//
// Name look-ups go through the host resolver asynchronously (getaddrinfo_a), so a thread
// that is asked to stop during a look-up gets its answer, a failure, at once: the request is
// cancelled, or, when the resolver is already working on it, left to finish on its own.
#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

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

struct Lookup {
  struct gaicb cb;
  struct addrinfo hints;
  char name[256];
};

[[maybe_unused]] void Release(Lookup *l) {
  if (l->cb.ar_result) freeaddrinfo(l->cb.ar_result);
  delete l;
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
  if (tcpipmod::StopRequested()) {
    lastHostError = TRY_AGAIN;
    return nullptr;
  }
  Lookup *l = new Lookup();
  strcpy(l->name, name);
  l->hints.ai_family = AF_INET;
  l->hints.ai_socktype = SOCK_STREAM;
  l->hints.ai_flags = AI_CANONNAME;
  l->cb.ar_name = l->name;
  l->cb.ar_request = &l->hints;
  struct gaicb *list[1] = {&l->cb};
  int rc = getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr);
  if (rc != 0) {
    delete l;
    lastHostError = HostErrorOf(rc);
    return nullptr;
  }
  // Short slices keep a stop request answered within a few tens of milliseconds.
  for (;;) {
    rc = gai_error(&l->cb);
    if (rc != EAI_INPROGRESS) break;
    if (tcpipmod::StopRequested()) {
      if (gai_cancel(&l->cb) == EAI_CANCELED || gai_error(&l->cb) != EAI_INPROGRESS) Release(l);
      // Otherwise the resolver still owns the request; it is left to it, a small, bounded
      // loss on the way out of a closing program.
      lastHostError = TRY_AGAIN;
      return nullptr;
    }
    struct timespec slice = {0, 20 * 1000 * 1000};
    const struct gaicb *waitList[1] = {&l->cb};
    gai_suspend(waitList, 1, &slice);
  }
  if (rc != 0 || !l->cb.ar_result) {
    lastHostError = rc != 0 ? HostErrorOf(rc) : NO_DATA;
    Release(l);
    return nullptr;
  }
  HostRecord &r = hostRecord;
  memset(&r, 0, sizeof(r));
  const struct addrinfo *ai = l->cb.ar_result;
  const char *canon = ai->ai_canonname ? ai->ai_canonname : name;
  strncpy(r.name, canon, sizeof(r.name) - 1);
  r.address = ((const struct sockaddr_in *)ai->ai_addr)->sin_addr;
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
