// The local date and time, from the host clock.
#include <string.h>
#include <time.h>

#include "dos/host.h"
#include "testseam.h"

// Local wall-clock time, or a test's fixed time when one is set, fills the caller's structure,
// while the millisecond count comes from the monotonic clock, which setting the date does not
// move.
extern "C" APIRET APIENTRY DosGetDateTime(PDATETIME pdt) {
  if (!pdt) return ERROR_INVALID_PARAMETER;
  if (dos::FixedDateTime(pdt)) return NO_ERROR;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  if (!localtime_r(&now.tv_sec, &local)) return ERROR_INVALID_FUNCTION;
  memset(pdt, 0, sizeof *pdt);
  pdt->hours = (UCHAR)local.tm_hour;
  pdt->minutes = (UCHAR)local.tm_min;
  // A leap second can make tm_sec 60, which is reported as 59.
  pdt->seconds = (UCHAR)(local.tm_sec > 59 ? 59 : local.tm_sec);
  // Cut, not rounded: 987654321 ns gives 98, so the result stays within 0 to 99.
  pdt->hundredths = (UCHAR)(now.tv_nsec / 10000000);
  pdt->day = (UCHAR)local.tm_mday;
  pdt->month = (UCHAR)(local.tm_mon + 1);
  pdt->year = (USHORT)(local.tm_year + 1900);
  // Minutes west of UTC, as the system counts them.
  pdt->timezone = (SHORT)(-local.tm_gmtoff / 60);
  pdt->weekday = (UCHAR)local.tm_wday;
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
  if (!pBuf) return ERROR_INVALID_PARAMETER;
  // First and last must both name the millisecond count, so one ULONG is all that gets written.
  if (iStart != QSV_MS_COUNT || iLast != QSV_MS_COUNT) return ERROR_INVALID_PARAMETER;
  if (cbBuf < sizeof(ULONG)) return ERROR_BUFFER_OVERFLOW;
  *(ULONG *)pBuf = (ULONG)dos::NowMs();
  return NO_ERROR;
}
