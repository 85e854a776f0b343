// Run-time binding of the two TCP/IP modules.
#pragma once
#include "../app/settings.h"

struct hostent32;   // the resolver's host entry; its fifth member is the address list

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
int LoadTcpIp(SettingsRecord &rec);
void FreeTcpIp(void);
