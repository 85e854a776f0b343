// Run-time binding of the two TCP/IP modules.
#pragma once
#include "core/settings.h" // STATUS_TEXT_SIZE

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

extern TcpIpProcs tcpIpProcs;
// Loads the two modules and their procedures once; 1 when they are there, else 0 with the
// reason in statusText, a buffer of STATUS_TEXT_SIZE bytes.
int LoadTcpIp(char *statusText);
void FreeTcpIp(void);
