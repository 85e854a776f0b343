// Run-time binding of the two TCP/IP modules.
#pragma once
#include <stddef.h>

#include "os2.h"

// The resolver's host entry; its fifth member is the address list.
struct hostent32 {
  char *h_name;
  char **h_aliases;
  int h_addrtype;
  int h_length;
  char **h_addr_list;
};

// The stack's 16-byte socket address: family, port and address in network byte order, and
// eight bytes of zero.
#pragma pack(push, 1)
struct sockaddr_in32 {
  USHORT sin_family;
  USHORT sin_port;
  ULONG sin_addr;
  char sin_zero[8];
};
#pragma pack(pop)
static_assert(sizeof(sockaddr_in32) == 16);

// The stack's values (the same as the host's, where a file has both in view).
#ifndef AF_INET
#define AF_INET 2
#endif
#ifndef SOCK_STREAM
#define SOCK_STREAM 1
#endif
#ifndef IPPROTO_TCP
#define IPPROTO_TCP 6
#endif
#ifndef INADDR_ANY
#define INADDR_ANY 0UL
#endif
#ifndef INADDR_NONE
#define INADDR_NONE 0xFFFFFFFFUL
#endif

struct TcpIpProcs {
  int (*sock_init)(void);
  int (*socket)(int, int, int);
  int (*bind)(int, void *, int);
  int (*connect)(int, void *, int);
  int (*send)(int, const char *, int, int);
  int (*recv)(int, char *, int, int);
  int (*soclose)(int);
  int (*sock_errno)(void);
  void *(*gethostbyname)(const char *);
  char *(*inet_ntoa)(ULONG);
  ULONG (*inet_addr)(const char *);
  ULONG (*bswap)(ULONG);
  int (*tcp_h_errno)(void);
};

// The stack as one refresh binds it: both modules and the 13 procedures. Whoever loads it
// owns it; nothing else writes it.
struct TcpIpBinding {
  HMODULE so32;
  HMODULE tcp32;
  TcpIpProcs procs;
};

// Loads both modules and looks up the procedures: 1, or 0 with the reason (no stack, or
// which procedure is missing) in `failure`, `size` bytes, and nothing left loaded. Loading it
// again while it is bound is a no-op.
int LoadTcpIp(TcpIpBinding *binding, char *failure, size_t size);
// Releases the modules if they are loaded; the procedures are then no longer to be called.
void FreeTcpIp(TcpIpBinding *binding);
