// Binding the TCP/IP stack: both modules loaded and the 13 procedures looked up by name, for
// the length of one refresh.
#include <stdio.h>
#include <string.h>

#include "core/reasons.h"
#include "core/texts.h"
#include "net/tcpip.h"
#include "res/resids.h"

TcpIpProcs tcpIpProcs;

static HMODULE so32Module;
static HMODULE tcp32Module;

static const char *const procNames[13] = {
    "SOCK_INIT", "SOCKET",        "BIND",      "CONNECT",   "SEND",  "RECV",       "SOCLOSE",
    "SOCK_ERRNO", "GETHOSTBYNAME", "INET_NTOA", "INET_ADDR", "BSWAP", "TCP_H_ERRNO"};
static const char *const moduleNames[2] = {"SO32DLL", "TCP32DLL"};

// The first eight come from SO32DLL, the rest from TCP32DLL.
static int ModuleOf(int index) { return index < 8 ? 0 : 1; }

static void StoreProc(int index, PFN pfn) {
  void *p = (void *)pfn;
  switch (index) {
  case 0: tcpIpProcs.sock_init = (int (*)(void))p; break;
  case 1: tcpIpProcs.socket = (int (*)(int, int, int))p; break;
  case 2: tcpIpProcs.bind = (int (*)(int, void *, int))p; break;
  case 3: tcpIpProcs.connect = (int (*)(int, void *, int))p; break;
  case 4: tcpIpProcs.send = (int (*)(int, const char *, int, int))p; break;
  case 5: tcpIpProcs.recv = (int (*)(int, char *, int, int))p; break;
  case 6: tcpIpProcs.soclose = (int (*)(int))p; break;
  case 7: tcpIpProcs.sock_errno = (int (*)(void))p; break;
  case 8: tcpIpProcs.gethostbyname = (void *(*)(const char *))p; break;
  case 9: tcpIpProcs.inet_ntoa = (char *(*)(ULONG))p; break;
  case 10: tcpIpProcs.inet_addr = (ULONG(*)(const char *))p; break;
  case 11: tcpIpProcs.bswap = (ULONG(*)(ULONG))p; break;
  case 12: tcpIpProcs.tcp_h_errno = (int (*)(void))p; break;
  }
}

int LoadTcpIp(char *statusText) {
  char scratch[256];
  if (so32Module && tcp32Module) return 1;
  if (DosLoadModule(scratch, sizeof(scratch), moduleNames[0], &so32Module) != NO_ERROR) {
    so32Module = NULLHANDLE;
    LoadStr(IDS_NOTCPIP, statusText);
    return 0;
  }
  if (DosLoadModule(scratch, sizeof(scratch), moduleNames[1], &tcp32Module) != NO_ERROR) {
    tcp32Module = NULLHANDLE;
    LoadStr(IDS_NOTCPIP, statusText);
    return 0;
  }
  int missing = -1;
  for (int i = 0; i < 13; ++i) {
    PFN pfn = nullptr;
    HMODULE module = ModuleOf(i) == 0 ? so32Module : tcp32Module;
    if (DosQueryProcAddr(module, 0, procNames[i], &pfn) != NO_ERROR || !pfn) {
      missing = i;
      break;
    }
    StoreProc(i, pfn);
  }
  if (missing < 0) return 1;
  FreeTcpIp();
  FormatFailure(statusText, STATUS_TEXT_SIZE, IDS_NOPROCEDURE, nullptr,
                procNames[missing], moduleNames[ModuleOf(missing)]);
  return 0;
}

void FreeTcpIp(void) {
  if (so32Module) DosFreeModule(so32Module);
  if (tcp32Module) DosFreeModule(tcp32Module);
  so32Module = NULLHANDLE;
  tcp32Module = NULLHANDLE;
}
