// Sample forecast pages. Each layout carries the markers its parser looks for, in the order
// it looks for them, inside otherwise ordinary HTML, and the weather follows the season.
#include "pages.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace pagesrv {
namespace {

struct Rng {
  uint32_t s;
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  int Range(int lo, int hi) { return lo + (int)(Next() % (uint32_t)(hi - lo + 1)); }
};

// Basic Cyrillic (U+0410..U+044F) from UTF-8 into the page's 8-bit set; ASCII passes.
std::string Encode(const char *utf8, Charset cs) {
  std::string out;
  const unsigned char *p = (const unsigned char *)utf8;
  while (*p) {
    if (*p < 0x80) {
      out += (char)*p++;
      continue;
    }
    unsigned cp = ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    p += 2;
    unsigned char b = '?';
    if (cp >= 0x410 && cp <= 0x44F) {
      unsigned i = cp - 0x410;   // 0..63: А..я
      if (cs == Charset::Cp1251)
        b = (unsigned char)(0xC0 + i);
      else
        b = (unsigned char)(i < 48 ? 0x80 + i : 0xE0 + (i - 48));
    }
    out += (char)b;
  }
  return out;
}

struct Condition {
  const char *english;
  const char *icon;
  const char *russian;
};

const Condition kSunny = {"Sunny", "sunny", "ясно"};
const Condition kPartly = {"Partly Cloudy", "pcloudy", "малооблачно"};
const Condition kCloudy = {"Cloudy", "cloudy", "облачно"};
const Condition kRain = {"Rain", "rain", "дождь"};
const Condition kShowers = {"Showers", "showers", "ливень"};
const Condition kStorm = {"Thunderstorms", "tstorm", "гроза"};
const Condition kSnow = {"Snow", "snow", "снег"};
const Condition kSnowShowers = {"Snow Showers", "snowshowers", "мокрый снег"};
const Condition kFog = {"Fog", "fog", "туман"};

const Condition *kFrost[] = {&kSnow, &kCloudy, &kSunny, &kSnowShowers, &kFog, &kSnow};
const Condition *kThaw[] = {&kCloudy, &kSnow, &kRain, &kPartly, &kSunny, &kFog};
const Condition *kMild[] = {&kCloudy, &kRain, &kPartly, &kSunny, &kFog, &kShowers};
const Condition *kWarm[] = {&kSunny, &kPartly, &kCloudy, &kRain, &kShowers, &kStorm};

// Typical daytime highs of a northern European city, by month.
const int kMonthHighC[12] = {-3, -3, 1, 8, 15, 20, 23, 21, 15, 9, 2, -1};

const char *kWeekEn[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *kMonthEn[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *kWeekRu[7] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
const char *kMonthRu[12] = {"янв", "фев", "мар", "апр", "мая", "июн",
                            "июл", "авг", "сен", "окт", "ноя", "дек"};

int ToF(int c) {
  double f = c * 9.0 / 5.0 + 32.0;
  return (int)(f < 0 ? f - 0.5 : f + 0.5);
}


const char kFillerLine[] =
    "<p class=\"travel\">Road and rail conditions across the region are normal today.</p>\n";

std::string Page0Head() {
  return "<html>\n<head>\n<title>USA TODAY Weather: Europe - St. Petersburg forecast</title>\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
         "</head>\n<body bgcolor=\"#ffffff\">\n"
         "<table width=\"600\" border=\"0\" cellpadding=\"2\">\n";
}

std::string Page0Tail(const Day days[10]) {
  std::string s = "<tr>\n";
  for (int i = 0; i < 10; ++i)
    s += Fmt("<td align=\"center\"><b><!--BEGIN DAY %d-->%s</b></td>\n", i + 1,
             days[i].label.c_str());
  s += "</tr>\n";
  for (int i = 0; i < 10; ++i) {
    s += "<tr>\n";
    // Some days carry a text, some only the icon, some both; the later one counts.
    if (i % 3 != 1)
      s += Fmt("<td><!--BEGIN DAY %d FORECAST-->%s<br></td>\n", i + 1,
               days[i].condition.c_str());
    if (i % 3 != 0)
      s += Fmt("<td><!--BEGIN DAY %d FORECAST ICON--><img src=\"/weather/gifs/wicons/%sf.gif\" "
               "width=\"40\" height=\"40\" alt=\"\"></td>\n",
               i + 1, days[i].icon.c_str());
    s += Fmt("<td>High: <!--BEGIN DAY %d HIGH F-->%d&deg;</td>\n", i + 1, ToF(days[i].highC));
    s += Fmt("<td>Low: <!--BEGIN DAY %d LOW F-->%d&deg;</td>\n", i + 1, ToF(days[i].lowC));
    s += "</tr>\n";
  }
  s += "</table>\n<p>Forecasts provided by the National Weather Service.</p>\n</body>\n</html>\n";
  return s;
}

std::string Page1Head() {
  return "<html>\n<head>\n<title>CNN - Weather - St. Petersburg, Russia</title>\n</head>\n"
         "<body bgcolor=\"#FFFFFF\">\n<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n";
}

std::string Page1Tail(const Day days[10]) {
  std::string s;
  s += "<!---========================= Forecast ====================================--->\n";
  s += "<tr>\n";
  for (int i = 0; i < 10; ++i) {
    s += Fmt("<td valign=\"top\"><span class=\"FSnBSmDk12\">%s</span><br>\n",
             days[i].label.c_str());
    s += Fmt("<IMG ALT=\"%s\" SRC=\"/WEATHER/images/icons/%s.gif\" WIDTH=\"32\" HEIGHT=\"32\">"
             "</td>\n",
             days[i].condition.c_str(), days[i].icon.c_str());
  }
  s += "</tr>\n";
  s += "<!---========================= /Forecast ===================================--->\n";
  s += "<!---========================= Highs ===================================--->\n";
  s += "<tr>\n";
  for (int i = 0; i < 10; ++i)
    s += Fmt("<td><span class=\"redtemps\">%d</span></td>\n", ToF(days[i].highC));
  s += "</tr>\n";
  s += "<!---========================= /Highs ==================================--->\n";
  s += "<!---========================= Lows ====================================--->\n";
  s += "<tr>\n";
  for (int i = 0; i < 10; ++i)
    s += Fmt("<td><span class=\"greytemps\">%d</span></td>\n", ToF(days[i].lowC));
  s += "</tr>\n";
  s += "<!---========================= /Lows ===================================--->\n";
  s += "</table>\n<p>All temperatures in degrees Fahrenheit.</p>\n</body>\n</html>\n";
  return s;
}

std::string Page2Head() {
  return "<html>\n<head>\n<title>Rambler Weather</title>\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html\">\n</head>\n"
         "<body>\n<table cellpadding=\"3\" cellspacing=\"1\" border=\"0\">\n";
}

std::string Page2Tail(const Day days[10]) {
  std::string s = "<tr>\n<td bgcolor=\"#eeeeee\">&nbsp;</td>\n";
  for (int i = 0; i < 10; ++i) s += Fmt("<td><b>%d</b><br>%s</td>\n", i + 1, days[i].label.c_str());
  s += "</tr>\n<tr>\n";
  for (int i = 0; i < 10; ++i) s += Fmt("<td align=center>%+d</td>\n", days[i].highC);
  s += "</tr>\n<tr>\n";
  for (int i = 0; i < 10; ++i) s += Fmt("<td align=center>%+d</td>\n", days[i].lowC);
  s += "</tr>\n<tr>\n";
  for (int i = 0; i < 10; ++i)
    s += Fmt("<td><img src=\"/i/w/%s.gif\" width=\"30\" height=\"30\" alt=\"%s\"></td>\n",
             days[i].icon.c_str(), days[i].condition.c_str());
  s += "</tr>\n</table>\n</body>\n</html>\n";
  return s;
}

} // namespace

void MakeDays(int source, const struct tm &today, uint32_t seed, Charset charset, Day days[10]) {
  Rng rng{seed ^ (uint32_t)((today.tm_year + 1900) * 400 + today.tm_yday) * 2654435761u};
  if (rng.s == 0) rng.s = 1;
  for (int k = 0; k < 4; ++k) rng.Next();
  int high = kMonthHighC[today.tm_mon] + rng.Range(-3, 3);
  for (int i = 0; i < 10; ++i) {
    struct tm t = today;
    t.tm_mday += i;
    t.tm_hour = 12;
    timegm(&t); // normalises the date; the time zone plays no part
    Day &d = days[i];
    high += rng.Range(-3, 3);
    int target = kMonthHighC[t.tm_mon];
    if (high > target + 6) high -= 2;
    if (high < target - 6) high += 2;
    d.highC = high;
    d.lowC = high - rng.Range(3, 8);
    bool summer = t.tm_mon >= 4 && t.tm_mon <= 8;
    const Condition *const *set = d.highC <= 0 ? kFrost : d.lowC < 0 ? kThaw : summer ? kWarm : kMild;
    const Condition *c = set[rng.Range(0, 5)];
    d.icon = c->icon;
    if (source == 2) {
      d.condition = Encode(c->russian, charset);
      d.label = Encode(Fmt("%s, %d %s", kWeekRu[t.tm_wday], t.tm_mday, kMonthRu[t.tm_mon]).c_str(),
                       charset);
    } else {
      d.condition = c->english;
      if (source == 0)
        d.label = Fmt("%s, %s %d", kWeekEn[t.tm_wday], kMonthEn[t.tm_mon], t.tm_mday);
      else
        d.label = Fmt("%s %d/%d", kWeekEn[t.tm_wday], t.tm_mon + 1, t.tm_mday);
    }
  }
}

Page MakePage(int source, const Day days[10], size_t minSize) {
  Page p;
  switch (source) {
  case 1:
    p.head = Page1Head();
    p.tail = Page1Tail(days);
    break;
  case 2:
    p.head = Page2Head();
    p.tail = Page2Tail(days);
    break;
  default:
    p.head = Page0Head();
    p.tail = Page0Tail(days);
    break;
  }
  size_t base = p.head.size() + p.tail.size();
  if (minSize > base) {
    // Whole filler lines only, so the markers after them start on lines of their own.
    size_t line = sizeof(kFillerLine) - 1;
    p.padding = (minSize - base + line - 1) / line * line;
  }
  return p;
}

void Filler(size_t offset, size_t count, char *out) {
  size_t line = sizeof(kFillerLine) - 1;
  for (size_t i = 0; i < count; ++i) out[i] = kFillerLine[(offset + i) % line];
}

std::string Fmt(const char *fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  return buf;
}

} // namespace pagesrv
