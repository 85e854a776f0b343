// Two copies on one settings file would each write their own record back when they close, and
// the one closed last would undo every change made in the other. So the first copy claims the
// file, and a later start on the same file hands over to it: the running window comes
// forward and the later start ends without touching the file. Copies with different settings
// files (two portable folders, two users) never meet.
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "app/onecopy.h"
#include "app/tarsel.h"
#include "core/settings.h"

namespace {

// How long a later start waits for the running copy to answer, or to let go of the file.
const long handOverMs = 10000;
const ULONG retryMs = 100;

long long NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// The settings file's name as the user's shell writes it, slashes between folders.
void PrintSettingsName(FILE *out) {
  for (const char *p = settingsPath; *p; ++p) fputc(*p == '\\' ? '/' : *p, out);
}

} // namespace

OneCopyOutcome ClaimOrForward(void) {
  long long deadline = NowMs() + handOverMs;
  for (;;) {
    // Claimed, or no claim can be made there (then the program runs as it always has).
    if (ClaimSettingsFile() != ERROR_SHARING_VIOLATION) return ONECOPY_RUN;
    long long left = deadline - NowMs();
    APIRET rc = DosAskClaimHolder(settingsPath, left > 0 ? (ULONG)left : 0);
    if (rc == NO_ERROR) return ONECOPY_FORWARDED;
    if (rc == ERROR_ACCESS_DENIED) {
      fputs("tarsel: ", stderr);
      PrintSettingsName(stderr);
      fputs(" is in use by a copy of Tarsel that runs as another user\n", stderr);
      return ONECOPY_REFUSED;
    }
    if (NowMs() >= deadline) {
      fputs("tarsel: another copy of Tarsel is using ", stderr);
      PrintSettingsName(stderr);
      fputs(" and does not answer\n", stderr);
      return ONECOPY_REFUSED;
    }
    DosSleep(retryMs);
  }
}
