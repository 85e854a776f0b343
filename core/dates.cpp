// Dates and times of the forecast.
#include "core/dates.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include "core/texts.h"
#include "res/resids.h"


static const int64_t kMsPerDay = 86400000;

// Days from 1970-01-01 to year/month/day of the proleptic Gregorian calendar, counting
// years from March so that the leap day comes last.
static int32_t DaysFromCivil(int32_t y, uint32_t m, uint32_t d) {
  y -= m <= 2;
  const int32_t era = (y >= 0 ? y : y - 399) / 400;
  const uint32_t yoe = (uint32_t)(y - era * 400);
  const uint32_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const uint32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + (int32_t)doe - 719468;
}

static int LeapYear(uint32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

uint32_t CalendarDate(int64_t y, int64_t m, int64_t d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return 0;
  static const uint8_t lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int64_t length = lengths[m - 1] + (m == 2 && LeapYear((uint32_t)y) ? 1 : 0);
  if (d > length) return 0;
  return (uint32_t)(y * 10000 + m * 100 + d);
}

int ValidDate(uint32_t date) {
  uint32_t y = date / 10000;
  return y >= 1900 && CalendarDate(y, date / 100 % 100, date % 100) == date;
}

int32_t DayNumber(uint32_t date) {
  return DaysFromCivil((int32_t)(date / 10000), date / 100 % 100, date % 100);
}

uint32_t DateOfDayNumber(int32_t days) {
  days += 719468;
  const int32_t era = (days >= 0 ? days : days - 146096) / 146097;
  const uint32_t doe = (uint32_t)(days - era * 146097);
  const uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const uint32_t mp = (5 * doy + 2) / 153;
  const uint32_t d = doy - (153 * mp + 2) / 5 + 1;
  const uint32_t m = mp < 10 ? mp + 3 : mp - 9;
  const int32_t y = (int32_t)yoe + era * 400 + (m <= 2);
  return (uint32_t)y * 10000 + m * 100 + d;
}

int64_t UtcMillisecondsOf(const DATETIME *t) {
  int32_t day = DaysFromCivil(t->year, t->month, t->day);
  int64_t ms = (int64_t)day * kMsPerDay +
               ((int64_t)t->hours * 3600 + t->minutes * 60 + t->seconds) * 1000 +
               t->hundredths * 10;
  // The system gives the zone as minutes west of UTC.
  return ms + (int64_t)t->timezone * 60000;
}

int64_t UtcNowMs(void) {
  DATETIME now;
  if (DosGetDateTime(&now) != NO_ERROR) return 0;
  return UtcMillisecondsOf(&now);
}

uint32_t LocalToday(void) {
  DATETIME now;
  if (DosGetDateTime(&now) != NO_ERROR) return 0;
  uint32_t date = (uint32_t)now.year * 10000 + now.month * 100 + now.day;
  return ValidDate(date) ? date : 0;
}

int PastDayCount(uint32_t firstDay, uint32_t today, int count) {
  if (count <= 0 || !ValidDate(firstDay) || !ValidDate(today)) return 0;
  int32_t past = DayNumber(today) - DayNumber(firstDay);
  if (past <= 0) return 0;
  return past < count ? (int)past : count;
}

int64_t NextLocalMidnightMs(void) {
  DATETIME now;
  if (DosGetDateTime(&now) != NO_ERROR) return 0;
  DATETIME midnight;
  memset(&midnight, 0, sizeof(midnight));
  uint32_t tomorrow =
      DateOfDayNumber(DaysFromCivil(now.year, now.month, now.day) + 1);
  midnight.year = (USHORT)(tomorrow / 10000);
  midnight.month = (UCHAR)(tomorrow / 100 % 100);
  midnight.day = (UCHAR)(tomorrow % 100);
  // Today's zone: where a change of summer time falls on this night, the alarm comes an hour
  // off and the day is looked at again then.
  midnight.timezone = now.timezone;
  return UtcMillisecondsOf(&midnight);
}

// The n-th of the blank-separated names in string `id`. A language's short names may be
// longer than English's three letters ("janv.", "сент.").
static const size_t kNameSize = 16;
static int NameFromList(ULONG id, int n, char name[kNameSize]) {
  char list[STRING_SIZE];
  if (!LoadStr(id, list)) return 0;
  const char *p = list;
  for (int i = 0; i < n && p; ++i) {
    p = strchr(p, ' ');
    if (p) ++p;
  }
  if (!p) return 0;
  size_t len = strcspn(p, " ");
  if (len == 0 || len >= kNameSize) return 0;
  memcpy(name, p, len);
  name[len] = '\0';
  return 1;
}

int FormatLocalTime(int64_t utcSeconds, char *text, size_t size) {
  text[0] = '\0';
  if (utcSeconds <= 0) return 0;
  time_t when = (time_t)utcSeconds;
  // The view and the status line live on the main thread, the only caller.
  const struct tm *local = localtime(&when);
  if (!local) return 0;
  char weekday[kNameSize], month[kNameSize], format[STRING_SIZE];
  if (!NameFromList(IDS_WEEKDAYS, local->tm_wday, weekday) ||
      !NameFromList(IDS_MONTHS, local->tm_mon, month) || !LoadStr(IDS_LOCALTIME, format))
    return 0;
  snprintf(text, size, format, weekday, month, local->tm_mday, local->tm_hour, local->tm_min);
  return 1;
}

int FormatDayLabel(uint32_t date, char *text, size_t size) {
  if (size == 0) return 0;
  text[0] = '\0';
  if (!ValidDate(date)) return 0;
  // Day 0 of the count was a Thursday (1970-01-01); the names start on Sunday.
  int weekday = (int)(((DayNumber(date) % 7) + 7 + 4) % 7);
  char weekdayName[kNameSize], monthName[kNameSize], format[STRING_SIZE];
  if (!NameFromList(IDS_WEEKDAYS, weekday, weekdayName) ||
      !NameFromList(IDS_MONTHS, (int)(date / 100 % 100) - 1, monthName) ||
      !LoadStr(IDS_DAYLABEL, format))
    return 0;
  // The format is the language's own, which may put the three in another order through
  // numbered conversions ("%3$d. %2$s"); the catalogs' formats are checked against it.
  int n = snprintf(text, size, format, weekdayName, monthName, (int)(date % 100));
  return n > 0 ? 1 : 0;
}
