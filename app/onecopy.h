// One copy of the program per settings file.
#pragma once

enum OneCopyOutcome {
  ONECOPY_RUN,       // this process is the copy for its settings file (or none can be claimed)
  ONECOPY_FORWARDED, // a copy already runs on the file and has been asked to come forward
  ONECOPY_REFUSED    // a copy holds the file but cannot be asked; this one must not run
};

// Claims settingsPath for this process. When another copy holds it, asks that copy to bring
// its window forward instead, and says so on the standard error when it cannot be asked.
// A copy that is just closing lets go of the file in a moment, so the claim is tried again
// while the time lasts.
OneCopyOutcome ClaimOrForward(void);
