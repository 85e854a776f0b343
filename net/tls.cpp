// Binding the TLS module: loaded like the socket modules, from the program's module folder,
// and only by a refresh that meets an https URL, so neither start-up nor an http refresh
// maps a TLS library.
#include "net/tls.h"

#include <stdio.h>
#include <string.h>

#include "core/reasons.h"
#include "core/texts.h"
#include "res/resids.h"

static const char tlsModuleName[] = "TLS32DLL";
static const char *const tlsProcNames[] = {"TLS_OPEN", "TLS_HANDSHAKE", "TLS_SEND",
                                           "TLS_RECV", "TLS_ERROR",     "TLS_CLOSE"};

int LoadTls(TlsBinding *binding, char *failure, unsigned long size) {
  if (binding->module) return 1;
  memset(binding, 0, sizeof(*binding));
  char scratch[256];
  if (DosLoadModule(scratch, sizeof(scratch), tlsModuleName, &binding->module) != NO_ERROR) {
    binding->module = NULLHANDLE;
    FormatFailure(failure, size, IDS_NOTLS, nullptr);
    return 0;
  }
  PFN found[6];
  for (int i = 0; i < 6; ++i) {
    found[i] = nullptr;
    if (DosQueryProcAddr(binding->module, 0, tlsProcNames[i], &found[i]) != NO_ERROR ||
        !found[i]) {
      FreeTls(binding);
      FormatFailure(failure, size, IDS_NOPROCEDURE, nullptr, tlsProcNames[i], tlsModuleName);
      return 0;
    }
  }
  TlsProcs &tlsProcs = binding->procs;
  tlsProcs.open = (PFN_TLS_OPEN)(void *)found[0];
  tlsProcs.handshake = (PFN_TLS_HANDSHAKE)(void *)found[1];
  tlsProcs.send = (PFN_TLS_SEND)(void *)found[2];
  tlsProcs.recv = (PFN_TLS_RECV)(void *)found[3];
  tlsProcs.error = (PFN_TLS_ERROR)(void *)found[4];
  tlsProcs.close = (PFN_TLS_CLOSE)(void *)found[5];
  return 1;
}

void FreeTls(TlsBinding *binding) {
  if (binding->module) DosFreeModule(binding->module);
  memset(binding, 0, sizeof(*binding));
}
