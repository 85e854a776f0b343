// Run-time binding of the TLS module, TLS32DLL, for the refreshes of https sources only.
#pragma once
#include "os2.h"
#include "tls32.h"

struct TlsProcs {
  PFN_TLS_OPEN open;
  PFN_TLS_HANDSHAKE handshake;
  PFN_TLS_SEND send;
  PFN_TLS_RECV recv;
  PFN_TLS_ERROR error;
  PFN_TLS_CLOSE close;
};

// The module as one refresh binds it. Whoever loads it owns it; nothing else writes it.
struct TlsBinding {
  HMODULE module;
  TlsProcs procs;
};

// Loads the module and binds its procedures, once per refresh that needs TLS: 1, or 0 with
// the reason (no module, or which procedure is missing) in `failure`, `size` bytes, and
// nothing left loaded. Loading it again while it is bound is a no-op.
int LoadTls(TlsBinding *binding, char *failure, unsigned long size);
// Releases the module if it is loaded; every run calls it at its end.
void FreeTls(TlsBinding *binding);
