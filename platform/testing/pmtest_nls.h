// The test interface for the clock and the code page the process runs under.
#pragma once
#include "os2.h"

namespace pmtest {
// DosGetDateTime reports this date and time from now on (0 hundredths, time zone 0).
void SetDateTime(USHORT year, UCHAR month, UCHAR day, UCHAR hours, UCHAR minutes,
                 UCHAR seconds);
// Back to the host clock.
void ReleaseDateTime();
// Runs the process under code page `cp` (0: as the environment says); false when the host
// cannot translate that code page.
bool SetProcessCodePage(ULONG cp);
} // namespace pmtest
