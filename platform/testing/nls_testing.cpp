// The clock and the process code page, pinned by tests.
#include <string.h>

#include "testseam.h"
#include "nls/nls.h"
#include "pmtest_nls.h"

namespace pmtest {

void SetDateTime(USHORT year, UCHAR month, UCHAR day, UCHAR hours, UCHAR minutes,
                 UCHAR seconds) {
  DATETIME dt;
  memset(&dt, 0, sizeof dt);
  dt.year = year;
  dt.month = month;
  dt.day = day;
  dt.hours = hours;
  dt.minutes = minutes;
  dt.seconds = seconds;
  dos::SetFixedDateTime(&dt);
}

void ReleaseDateTime() { dos::SetFixedDateTime(nullptr); }

bool SetProcessCodePage(ULONG cp) { return nls::OverrideProcessCodePage(cp); }

} // namespace pmtest
