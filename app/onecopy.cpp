// Two copies on one settings file would each write their own record back when they close, and
// the one closed last would undo every change made in the other. So the first copy claims the
// file, and a later start on the same file hands over to it: the running window comes
// forward and the later start ends without touching the file. Copies with different settings
// files (two portable folders, two users) never meet. A lock that cannot be trusted (a link,
// a pipe, another user's file) could let a second copy in, so the start refuses it and says
// why rather than run beside another copy.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/onecopy.h"
#include "app/tarsel.h"
#include "core/eventlog.h"
#include "core/reasons.h"
#include "core/settings.h"
#include "core/texts.h"
#include "res/resids.h"

namespace {

// How long a later start waits for the running copy to answer, or to let go of the file.
const ULONG handOverMs = 10000;
const ULONG retryMs = 100;

ULONG MsCount() {
  ULONG ms = 0;
  DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof(ms));
  return ms;
}

// One line on the standard error, "tarsel: " and then string `id` (whose first conversion is
// the settings file's name), in the user's language and the terminal's character set. The
// name is shown as the user's shell writes it, slashes between folders; its bytes are the
// host's own, as the terminal reads them. `rc` and `words` follow it where the text has them.
void Refuse(ULONG id, APIRET rc = NO_ERROR, const char *words = "") {
  char *name = DupString(settingsPath);
  if (!name) return;
  for (char *p = name; *p; ++p)
    if (*p == '\\') *p = '/';
  char format[1024], termWords[1024];
  LoadTermStr(id, format, sizeof format);
  if (DosTranslateForTerminal(words, sizeof termWords, termWords) != NO_ERROR) termWords[0] = '\0';
  fputs("tarsel: ", stderr);
  fprintf(stderr, format, name, (unsigned long)rc, termWords);
  fputc('\n', stderr);
  free(name);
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
      Refuse(IDS_LOCK_UNTRUSTED, rc, ReturnCodeWords(rc));
      return ONECOPY_REFUSED;
    }
    // Claimed, or no claim can be made there (then the program runs as it always has).
    if (rc != ERROR_SHARING_VIOLATION) return ONECOPY_RUN;
    ULONG spent = MsCount() - start;
    rc = DosAskClaimHolder(settingsPath, spent < handOverMs ? handOverMs - spent : 0);
    if (rc == NO_ERROR) return ONECOPY_FORWARDED;
    if (rc == ERROR_ACCESS_DENIED) {
      Refuse(IDS_IN_USE_BY_OTHER_USER);
      return ONECOPY_REFUSED;
    }
    if (MsCount() - start >= handOverMs) {
      Refuse(IDS_COPY_DOES_NOT_ANSWER);
      return ONECOPY_REFUSED;
    }
    DosSleep(retryMs);
  }
}
