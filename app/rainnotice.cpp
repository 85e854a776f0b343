// The rain notice's rule: one notice when an hour ahead passes the chance, and another only
// when a new spell of rain begins.
#include "app/rainnotice.h"

#include <math.h>
#include <stdio.h>

#include "core/dates.h"
#include "core/texts.h"
#include "res/resids.h"

#pragma GCC diagnostic ignored "-Wformat-nonliteral"

namespace {

const int64_t kMinutesPerDay = 24 * 60;

int64_t MinutesOf(uint32_t date, int minute) {
  return (int64_t)DayNumber(date) * kMinutesPerDay + minute;
}

bool Rainy(const Hour &hour, int leastChance) {
  return isfinite(hour.precipitationChance) && hour.precipitationChance >= (float)leastChance;
}

// The index of the hour whose minutes are `at`, or -1.
int IndexAt(const Hour *hours, int count, int64_t at) {
  for (int i = 0; i < count; ++i)
    if (ValidDate(hours[i].date) && MinutesOf(hours[i].date, hours[i].minute) == at) return i;
  return -1;
}

// True when an hour after `from` and before `to` is dry.
bool DryBetween(const Hour *hours, int count, int64_t from, int64_t to, int leastChance) {
  for (int i = 0; i < count; ++i) {
    if (!ValidDate(hours[i].date)) continue;
    int64_t at = MinutesOf(hours[i].date, hours[i].minute);
    if (at > from && at < to && !Rainy(hours[i], leastChance)) return true;
  }
  return false;
}

} // namespace

RainSpell FirstRainyHour(const Hour *hours, int count, uint32_t today, int nowMinute,
                         int hoursAhead, int leastChance) {
  RainSpell spell = {0, 0, 0, 0};
  if (!hours || hoursAhead <= 0 || !ValidDate(today)) return spell;
  int64_t now = MinutesOf(today, nowMinute);
  // The hour that holds now began up to an hour ago.
  int64_t from = now - 59, until = now + (int64_t)hoursAhead * 60;
  for (int i = 0; i < count; ++i) {
    const Hour &h = hours[i];
    if (!ValidDate(h.date)) continue;
    int64_t at = MinutesOf(h.date, h.minute);
    if (at < from || at >= until || !Rainy(h, leastChance)) continue;
    spell.found = 1;
    spell.date = h.date;
    spell.minute = h.minute;
    spell.chance = (int)lroundf(h.precipitationChance);
    return spell;
  }
  return spell;
}

int RainNoticeDue(RainWatch *watch, const RainSpell *spell, const Hour *hours, int count,
                  int leastChance) {
  if (!spell->found) {
    watch->told = 0;
    return 0;
  }
  int64_t start = MinutesOf(spell->date, spell->minute);
  // The spell runs on through the hours that follow it without a dry one between.
  int64_t end = start;
  int i = IndexAt(hours, count, start);
  while (i >= 0 && i + 1 < count && Rainy(hours[i + 1], leastChance) &&
         ValidDate(hours[i + 1].date) && MinutesOf(hours[i + 1].date, hours[i + 1].minute) > end) {
    end = MinutesOf(hours[i + 1].date, hours[i + 1].minute);
    ++i;
  }
  // Rain with no dry hour between it and the last rainy hour told of is that spell still.
  bool sameSpell = watch->told && !DryBetween(hours, count, watch->toldUntil, start, leastChance);
  if (sameSpell) {
    if (end > watch->toldUntil) watch->toldUntil = end;
    return 0;
  }
  watch->told = 1;
  watch->toldUntil = end;
  return 1;
}

int FormatRainNotice(const RainSpell *spell, char *text, size_t size) {
  char format[STRING_SIZE], when[8];
  if (!spell->found || !LoadStr(IDS_RAINLIKELY, format)) return 0;
  snprintf(when, sizeof(when), "%02d:%02d", spell->minute / 60 % 24, spell->minute % 60);
  snprintf(text, size, format, when, spell->chance);
  return 1;
}
