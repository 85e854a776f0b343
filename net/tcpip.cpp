// Binding the TCP/IP stack: both modules loaded and the 13 procedures looked up by name, for
// the length of one refresh.
#include <stdio.h>
#include <string.h>

#include "core/reasons.h"
#include "core/texts.h"
#include "net/tcpip.h"
#include "res/resids.h"

static const char *const procNames[13] = {
    "SOCK_INIT", "SOCKET",        "BIND",      "CONNECT",   "SEND",  "RECV",       "SOCLOSE",
    "SOCK_ERRNO", "GETHOSTBYNAME", "INET_NTOA", "INET_ADDR", "BSWAP", "TCP_H_ERRNO"};
static const char *const moduleNames[2] = {"SO32DLL", "TCP32DLL"};

// The first eight come from SO32DLL, the rest from TCP32DLL.
static int ModuleOf(int index) { return index < 8 ? 0 : 1; }

static void StoreProc(TcpIpProcs &procs, int index, PFN pfn) {
  void *p = (void *)pfn;
  switch (index) {
  case 0: procs.sock_init = (int (*)(void))p; break;
  case 1: procs.socket = (int (*)(int, int, int))p; break;
  case 2: procs.bind = (int (*)(int, void *, int))p; break;
  case 3: procs.connect = (int (*)(int, void *, int))p; break;
  case 4: procs.send = (int (*)(int, const char *, int, int))p; break;
  case 5: procs.recv = (int (*)(int, char *, int, int))p; break;
  case 6: procs.soclose = (int (*)(int))p; break;
  case 7: procs.sock_errno = (int (*)(void))p; break;
  case 8: procs.gethostbyname = (void *(*)(const char *))p; break;
  case 9: procs.inet_ntoa = (char *(*)(ULONG))p; break;
  case 10: procs.inet_addr = (ULONG(*)(const char *))p; break;
  case 11: procs.bswap = (ULONG(*)(ULONG))p; break;
  case 12: procs.tcp_h_errno = (int (*)(void))p; break;
  }
}

// The "No TCP/IP installed" line, in a buffer of any size.
static void NoStack(char *failure, size_t size) {
  char text[STRING_SIZE];
  CopyText(failure, LoadStr(IDS_NOTCPIP, text) ? text : "", size);
}

int LoadTcpIp(TcpIpBinding *binding, char *failure, size_t size) {
  char scratch[256];
  if (binding->so32 && binding->tcp32) return 1;
  memset(binding, 0, sizeof(*binding));
  if (DosLoadModule(scratch, sizeof(scratch), moduleNames[0], &binding->so32) != NO_ERROR) {
    binding->so32 = NULLHANDLE;
    NoStack(failure, size);
    return 0;
  }
  if (DosLoadModule(scratch, sizeof(scratch), moduleNames[1], &binding->tcp32) != NO_ERROR) {
    binding->tcp32 = NULLHANDLE;
    FreeTcpIp(binding);
    NoStack(failure, size);
    return 0;
  }
  int missing = -1;
  for (int i = 0; i < 13; ++i) {
    PFN pfn = nullptr;
    HMODULE module = ModuleOf(i) == 0 ? binding->so32 : binding->tcp32;
    if (DosQueryProcAddr(module, 0, procNames[i], &pfn) != NO_ERROR || !pfn) {
      missing = i;
      break;
    }
    StoreProc(binding->procs, i, pfn);
  }
  if (missing < 0) return 1;
  FreeTcpIp(binding);
  FormatFailure(failure, size, IDS_NOPROCEDURE, nullptr, procNames[missing],
                moduleNames[ModuleOf(missing)]);
  return 0;
}

void FreeTcpIp(TcpIpBinding *binding) {
  if (binding->so32) DosFreeModule(binding->so32);
  if (binding->tcp32) DosFreeModule(binding->tcp32);
  memset(binding, 0, sizeof(*binding));
}
