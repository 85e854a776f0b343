// Dates and times of the forecast: when it was fetched and which days it covers.
#pragma once
#include "os2.h"

// A date as the number YYYYMMDD, from the year 1900 to 9999; 0 where none is known.
int ValidDate(uint32_t yyyymmdd);
// The number YYYYMMDD of a real day of the years 1 to 9999 (a service may date its days
// so); 0 for anything else.
uint32_t CalendarDate(int64_t year, int64_t month, int64_t day);
// Days since 1970-01-01 of a date of the years 1 to 9999, and back.
int32_t DayNumber(uint32_t yyyymmdd);
uint32_t DateOfDayNumber(int32_t days);

// UTC milliseconds since 1970 of a local time as the system reports it (the time zone in
// minutes west of UTC).
int64_t UtcMillisecondsOf(const DATETIME *local);
// Now, by the system clock: UTC milliseconds, and today's local date (0 when the clock
// cannot be read).
int64_t UtcNowMs(void);
uint32_t LocalToday(void);

// How many of `count` days, the first of them dated firstDay, lie before today: 0 when either
// date is unknown (0), never more than count.
int PastDayCount(uint32_t firstDay, uint32_t today, int count);
// UTC milliseconds of the next local midnight by the system clock; 0 when the clock cannot
// be read.
int64_t NextLocalMidnightMs(void);

// "Thu, Dec 24, 14:32": a UTC time in seconds shown in local time. 0 when it cannot be
// shown; `text` is then empty.
int FormatLocalTime(int64_t utcSeconds, char *text, size_t size);
// A day's short label in the user's language, from its date (yyyymmdd): "Mon, Jan 4",
// "Mo., 4. Jan.", "пн, 4 янв.". The names and the form come from the string table (weekdays,
// months, and the label's format). 0 for an invalid date or a missing string.
int FormatDayLabel(uint32_t date, char *text, size_t size);
