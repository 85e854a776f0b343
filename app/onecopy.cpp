// Two copies on one settings file would each write their own record back when they close, and
// the one closed last would undo every change made in the other. So the first copy claims the
// file, and a later start on the same file hands over to it: the running window comes
// forward and the later start ends without touching the file. Copies with different settings
// files (two portable folders, two users) never meet. A lock that cannot be trusted (a link,
// a pipe, another user's file) could let a second copy in, so the start refuses it and says
// why rather than run beside another copy.
#include <stdio.h>
#include <string.h>

#include "app/onecopy.h"
#include "app/tarsel.h"
#include "core/reasons.h"
#include "core/settings.h"

namespace {

// How long a later start waits for the running copy to answer, or to let go of the file.
const ULONG handOverMs = 10000;
const ULONG retryMs = 100;

ULONG MsCount() {
  ULONG ms = 0;
  DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof(ms));
  return ms;
}

// The settings file's name as the user's shell writes it, slashes between folders.
void PrintSettingsName(FILE *out) {
  for (const char *p = settingsPath; *p; ++p) fputc(*p == '\\' ? '/' : *p, out);
}

// The claim's codes for a lock file that is there but is not one the program can trust.
bool Untrusted(APIRET rc) {
  return rc == ERROR_IS_LINK || rc == ERROR_NOT_REGULAR_FILE || rc == ERROR_NOT_FILE_OWNER ||
         rc == ERROR_ACCESS_DENIED;
}

} // namespace

OneCopyOutcome ClaimOrForward(void) {
  ULONG start = MsCount();
  for (;;) {
    APIRET rc = ClaimSettingsFile();
    if (Untrusted(rc)) {
      fputs("tarsel: the lock file ", stderr);
      PrintSettingsName(stderr);
      fprintf(stderr, ".lock cannot be trusted (rc = %lu, %s), so Tarsel does not start\n",
              (unsigned long)rc, ReturnCodeWords(rc));
      return ONECOPY_REFUSED;
    }
    // Claimed, or no claim can be made there (then the program runs as it always has).
    if (rc != ERROR_SHARING_VIOLATION) return ONECOPY_RUN;
    ULONG spent = MsCount() - start;
    rc = DosAskClaimHolder(settingsPath, spent < handOverMs ? handOverMs - spent : 0);
    if (rc == NO_ERROR) return ONECOPY_FORWARDED;
    if (rc == ERROR_ACCESS_DENIED) {
      fputs("tarsel: ", stderr);
      PrintSettingsName(stderr);
      fputs(" is in use by a copy of Tarsel that runs as another user\n", stderr);
      return ONECOPY_REFUSED;
    }
    if (MsCount() - start >= handOverMs) {
      fputs("tarsel: another copy of Tarsel is using ", stderr);
      PrintSettingsName(stderr);
      fputs(" and does not answer\n", stderr);
      return ONECOPY_REFUSED;
    }
    DosSleep(retryMs);
  }
}
