// The rain notice: after a refresh, whether rain is likely within the hours the user set,
// and whether that rain is a spell already told of.
#pragma once
#include "core/forecast.h"

// Where the notice stands between refreshes: the spell last told of, as the minutes (since
// 1970, local time) of its last rainy hour; none while no spell has been told of, or once an
// hour's look-ahead has found no rain.
struct RainWatch {
  int told;
  int64_t toldUntil;
};

struct RainSpell {
  int found;       // nonzero when an hour ahead passes the chance
  uint32_t date;   // the first such hour's date, YYYYMMDD, and its minutes after midnight
  int16_t minute;
  int chance;      // its chance, percent, rounded
};

// The first hour of `hours` (in time order) from the hour that holds local time (today,
// nowMinute) and less than `hoursAhead` hours after it whose chance of rain is at least
// `leastChance` percent. Nothing for hoursAhead 0.
RainSpell FirstRainyHour(const Hour *hours, int count, uint32_t today, int nowMinute,
                         int hoursAhead, int leastChance);

// Whether `spell` is to be told of: a spell found when none was told of, or one that begins
// after a dry hour since the last spell told of. *watch follows the spell as it lengthens and
// forgets it once no rain is found. `hours` are those FirstRainyHour looked at.
int RainNoticeDue(RainWatch *watch, const RainSpell *spell, const Hour *hours, int count,
                  int leastChance);

// The notice's text: "Rain likely from 15:00 (80%)", in the string table's words.
int FormatRainNotice(const RainSpell *spell, char *text, size_t size);
