// The source 2 parser: an opening cell, label lines, highs, lows and condition images.
#include "pagetest.h"

namespace {

// Every piece of page built here ends in a newline, because the parser takes a page line by line
// and at most one value from each line.
const std::string kOpen = "<td bgcolor=\"#eeeeee\">&nbsp;</td>\n";
std::string Label(const std::string &text) { return "<td><b>x</b><br>" + text + "</td>\n"; }
std::string Temp(const std::string &c) { return "<td align=center>" + c + "</td>\n"; }
// The attribute name stays in lower case, since a capital ALT is not matched. The quote after the
// text is what ends a condition shorter than 20 characters.
std::string Alt(const std::string &text) {
  return "<img src=\"/i/w.gif\" alt=\"" + text + "\" width=30>\n";
}
// Two days in the layout the parser expects, with the conditions given.
std::string TwoDays(const std::string &c1, const std::string &c2) {
  // The row tags between the groups are needed: the line after the last label and the line after
  // the last high are each consumed unexamined, so a value placed there would be lost. The two
  // image lines must stay last, because some cases cut them off the end by their length.
  return "<tr>\n" + kOpen + Label("Monday") + Label("Tuesday") + "</tr>\n<tr>\n" +
         Temp("+5") + Temp("+7") + "</tr>\n<tr>\n" + Temp("-1") + Temp("2") + "</tr>\n" +
         Alt(c1) + Alt(c2);
}

TEST(Source2, WorkedExample) {
  Parsed p = ParsePage(2, Fixture("source2-example.html"));
  // A day is given as name, condition, high, low, though a page holds all highs, then all lows,
  // then the conditions.
  ExpectDays(p, 2, {{"Monday", "Cloudy", 5, -1}, {"Tuesday", "Rain", 7, 2}});
}

std::vector<PageCase> Cases() {
  std::string eleven = kOpen;
  std::vector<ExpectedDay> ten;
  // One label more than the ten days that are kept, so D11 must not appear in the result.
  for (int k = 1; k <= 11; ++k) eleven += Label("D" + std::to_string(k));
  // The eleventh label line is consumed unexamined; the highs start right after it.
  for (int k = 1; k <= 10; ++k) eleven += Temp(std::to_string(k));
  // Takes the place of the line passed over after the tenth high; without it the low -1 would be
  // lost and D1 would get -2.
  eleven += "<tr>\n";
  for (int k = 1; k <= 10; ++k) eleven += Temp(std::to_string(-k));
  eleven += "<tr>\n";
  for (int k = 1; k <= 10; ++k) {
    // The page has no image lines, so each condition stays empty: k = 3 gives D3 with 3 and -3.
    // The casts are needed because braces refuse to narrow an int variable to float.
    ten.push_back({"D" + std::to_string(k), "", (float)k, (float)-k});
  }

  // The "x" lines are filler for the lines the parser passes over. Where that filler is left out
  // after the highs, -1 is skipped, Monday takes 2, and the search for Tuesday's low runs through
  // both image lines to the end, leaving 0 and no conditions.
  return {
      {"no opening cell", Label("Monday") + Temp("5") + "x\n" + Temp("1") + "x\n" + Alt("Rain"),
       0, {}},
      {"opening cell not followed directly by a label line",
       kOpen + "</tr>\n" + Label("Monday") + Temp("5") + Temp("1") + Alt("Rain"), 0, {}},
      {"a blank line between label lines ends the labels",
       kOpen + Label("Monday") + "\n" + Label("Tuesday") + Temp("5") + "x\n" + Temp("-1") +
           "x\n" + Alt("Rain"),
       1,
       {{"Monday", "Rain", 5, -1}}},
      {"more than ten label lines", eleven, 10, ten},
      {"a value line without a number gives 0 and uses up its day",
       kOpen + Label("Monday") + Label("Tuesday") + "x\n" + Temp("<b>5</b>") + Temp("7") +
           "x\n" + Temp("&minus;1") + Temp("2") + "x\n" + Alt("Fog") + Alt("Rain"),
       2,
       {{"Monday", "Fog", 0, 0}, {"Tuesday", "Rain", 7, 2}}},
      {"first low right after the last high is passed over",
       kOpen + Label("Monday") + Label("Tuesday") + "x\n" + Temp("5") + Temp("7") + Temp("-1") +
           Temp("2") + "x\n" + Alt("Fog") + Alt("Rain"),
       2,
       {{"Monday", "", 5, 2}, {"Tuesday", "", 7, 0}}},
      {"condition images before the temperatures are not taken",
       kOpen + Label("Monday") + Alt("Snow") + Temp("5") + "x\n" + Temp("-1") + "x\n" +
           Alt("Rain"),
       1,
       {{"Monday", "Rain", 5, -1}}},
      {"an empty alternative text uses up its day", TwoDays("", "Rain"), 2,
       {{"Monday", "", 5, -1}, {"Tuesday", "Rain", 7, 2}}},
      {"ALT in capitals is not matched",
       TwoDays("Cloudy", "Rain").substr(0, TwoDays("Cloudy", "Rain").size() - Alt("Rain").size() -
                                               Alt("Cloudy").size()) +
           "<IMG SRC=\"w.gif\" ALT=\"Snow\">\n" + Alt("Cloudy") + Alt("Rain"),
       2,
       {{"Monday", "Cloudy", 5, -1}, {"Tuesday", "Rain", 7, 2}}},
      {"only the first marker of a line counts",
       kOpen + Label("Monday") + Label("Tuesday") + "x\n" +
           "<td align=center>+5</td><td align=center>+7</td>\n" + Temp("7") + "x\n" + Temp("-1") +
           Temp("2") + "x\n" + "<img alt=\"Fog\"><img alt=\"Rain\">\n" + Alt("Snow"),
       2,
       {{"Monday", "Fog", 5, -1}, {"Tuesday", "Snow", 7, 2}}},
      {"condition cut at the quote and at 20 characters",
       TwoDays("Partly Cloudy", "Scattered Thunderstorms Late"), 2,
       {{"Monday", "Partly Cloudy", 5, -1}, {"Tuesday", "Scattered Thundersto", 7, 2}}},
      {"a condition without its closing quote within 20 keeps the line's end",
       TwoDays("Fog", "x").substr(0, TwoDays("Fog", "x").size() - Alt("x").size()) +
           "<img alt=\"Rain\n",
       2,
       {{"Monday", "Fog", 5, -1}, {"Tuesday", "Rain\n", 7, 2}}},
      {"Celsius values stored as read",
       kOpen + Label("Mon") + "x\n" + Temp("  -12.5e0&deg;") + "x\n" + Temp("0.1") + "x\n" +
           Alt("Sun"),
       1,
       {{"Mon", "Sun", -12.5f, 0.1f}}},
  };
}

TEST(Source2, EdgeCases) {
  for (const PageCase &c : Cases()) {
    // All cases share one check, so the name is what tells which page failed.
    SCOPED_TRACE(c.name);
    ExpectDays(ParsePage(2, c.page), c.count, c.days);
  }
}

} // namespace
