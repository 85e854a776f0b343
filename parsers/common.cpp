// What the parsers share beyond reading: loading their marker strings and the report of one
// that cannot be loaded.
#include "parsers/parsercommon.h"

#include "app/settings.h"
#include "app/tarsel.h"

void ReportMissingString(void) {
  LockSettings();
  LoadStr(33, settings.statusText);
  settings.lastRefreshFailed = 1;
  UnlockSettings();
}

bool LoadMarkers(ULONG firstId, int count, char (*buffers)[256]) {
  for (int i = 0; i < count; ++i)
    if (!LoadStr(firstId + (ULONG)i, buffers[i])) return false;
  return true;
}
