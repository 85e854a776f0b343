#include "core/weathercodes.h"

#include "core/texts.h"
#include "res/resids.h"

namespace {

// The English words (in the string table) are chosen so that the keyword classification
// gives each code its icon: thunder is a storm; snow, sleet and ice are snow; showers are showers; rain and drizzle
// are rain; clear is sunny; partly cloudy, cloudy and overcast are cloudy; fog is none.
// "Snow showers" would classify as showers, so snow that comes in showers is "flurries".
const CodeWords wmoCodes[] = {
    {0, 0, IDS_COND_CLEARSUNNY},
    {1, 1, IDS_COND_MOSTLYSUNNY},
    {2, 2, IDS_COND_PARTLYCLOUDY},
    {3, 3, IDS_COND_OVERCASTCLOUDY},
    {45, 45, IDS_COND_FOG},
    {48, 48, IDS_COND_RIMEFOG},
    {51, 51, IDS_COND_LIGHTDRIZZLINGRAIN},
    {52, 54, IDS_COND_DRIZZLINGRAIN},
    {55, 55, IDS_COND_HEAVYDRIZZLINGRAIN},
    {56, 56, IDS_COND_ICYDRIZZLINGRAIN},
    {57, 57, IDS_COND_HEAVYICYRAIN},
    {61, 61, IDS_COND_LIGHTRAIN},
    {62, 64, IDS_COND_RAIN},
    {65, 65, IDS_COND_HEAVYRAIN},
    {66, 66, IDS_COND_LIGHTFREEZINGRAIN},
    {67, 67, IDS_COND_HEAVYFREEZINGRAIN},
    {71, 71, IDS_COND_LIGHTSNOW},
    {72, 74, IDS_COND_SNOW},
    {75, 75, IDS_COND_HEAVYSNOW},
    {76, 76, IDS_COND_SNOW},
    {77, 77, IDS_COND_GRANULARSNOW},
    {80, 80, IDS_COND_LIGHTSHOWERS},
    {81, 81, IDS_COND_SHOWERS},
    {82, 82, IDS_COND_VIOLENTSHOWERS},
    {85, 85, IDS_COND_SNOWFLURRIES},
    {86, 86, IDS_COND_HEAVYSNOWFLURRIES},
    {95, 95, IDS_COND_THUNDERSTORM},
    {96, 96, IDS_COND_THUNDERSTORMHAIL},
    {99, 99, IDS_COND_STORMHEAVYHAIL},
};

} // namespace

const CodeWords *RowForCode(const CodeWords *table, size_t rows, long code) {
  for (size_t i = 0; i < rows; ++i)
    if (code >= table[i].first && code <= table[i].last) return &table[i];
  return nullptr;
}

const CodeWords *WmoCodeRow(long code) {
  return RowForCode(wmoCodes, sizeof wmoCodes / sizeof wmoCodes[0], code);
}

int WeatherCodeText(char *text, size_t size, int32_t code) {
  if (size == 0) return 0;
  text[0] = '\0';
  const CodeWords *row = WmoCodeRow(code);
  char words[STRING_SIZE];
  if (!row || !LoadStr(row->words, words)) return 0;
  CopyText(text, words, size);
  return (int)strlen(text);
}
