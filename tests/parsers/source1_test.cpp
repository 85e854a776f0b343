// The source 1 parser: a forecast section, then sections of highs and lows between banners.
#include "pagetest.h"

namespace {

// Each value is (F - 32) times about 0.5555887, not exactly 5/9: 45 F gives 13 * 0.5555887 =
// 7.222653, where 5/9 would give 7.222222. Work out new constants with the same factor.
const float C40 = 4.4447098f, C41 = 5.0002985f, C45 = 7.222653f, C50 = 10.000597f,
            C55 = 12.77854f, C60 = 15.556483f;

std::string Banner(const std::string &word, int run) {
  return "<!---" + std::string(25, '=') + " " + word + " " + std::string(run, '=') + "--->\n";
}
// Within a pair the closing banner has one "=" less, which makes up for its slash: "Highs" with 35
// and "/Highs" with 34 are equally long.
const std::string kOpen = Banner("Forecast", 36), kClose = Banner("/Forecast", 35),
                  kHighs = Banner("Highs", 35), kHighsEnd = Banner("/Highs", 34),
                  kLows = Banner("Lows", 36), kLowsEnd = Banner("/Lows", 35);

std::string Label(const std::string &text) {
  return "<td><span class=\"FSnBSmDk12\">" + text + "</span></td>\n";
}
// ALT must stay in capitals, since the lower-case form in the cases below yields no condition.
std::string Image(const std::string &alt) {
  return "<IMG ALT=\"" + alt + "\" SRC=\"/WEATHER/images/x.gif\" WIDTH=32 HEIGHT=32>\n";
}
std::string High(const std::string &f) { return "<span class=\"redtemps\">" + f + "</span>\n"; }
std::string Low(const std::string &f) { return "<span class=\"greytemps\">" + f + "</span>\n"; }

// Values carry no day number and go to the days by position: the first is day 1's. The "</table>"
// line before the closing banner is needed, because the line after the last day's high is passed
// over. Without it that line would be the banner itself, and the lows would stay 0.
std::string Highs(std::initializer_list<const char *> values) {
  std::string s = kHighs;
  for (const char *v : values) s += High(v);
  return s + "</table>\n" + kHighsEnd;
}
std::string Lows(std::initializer_list<const char *> values) {
  std::string s = kLows;
  for (const char *v : values) s += Low(v);
  return s + "</table>\n" + kLowsEnd;
}
// The condition is read from the line after a label, not from the label's own line. Some line must
// therefore stand between two labels: with Mon directly followed by Tue, Tue is used up as Mon's
// condition line and the count is 1.
std::string TwoDays() { return kOpen + Label("Mon") + Image("Sunny") + Label("Tue") + Image("Rain") + kClose; }

TEST(Source1, WorkedExample) {
  Parsed p = ParsePage(1, Fixture("source1-example.html"));
  ExpectDays(p, 2, {{"Mon", "Sunny", C60, C41}, {"Tue", "Rain", C55, C40}});
}

std::vector<PageCase> Cases() {
  std::string eleven = kOpen;
  std::vector<ExpectedDay> ten;
  // The image line after each label keeps the next label from being swallowed, so all eleven are
  // there to be seen and the limit of ten is what stops the count.
  for (int k = 1; k <= 11; ++k) eleven += Label("D" + std::to_string(k)) + Image("Fog");
  // Highs and lows are 0 because this page ends with the forecast section.
  for (int k = 1; k <= 10; ++k) ten.push_back({"D" + std::to_string(k), "Fog", 0, 0});
  eleven += kClose;

  // The sections are sought strictly in order, so trouble in one reaches the later ones. Without a
  // highs section the lows are not read either. With two days and one high, the search for the
  // second runs past the lows to a later 50, which becomes Tuesday's high, and both lows stay 0. A
  // repeated opening banner of the highs starts again at day 1, so 45 and 50 are overwritten by 60
  // and 55.
  return {
      {"no opening banner", Label("Mon") + Image("Sunny") + kClose + Highs({"60"}) + Lows({"41"}),
       0, {}},
      {"more than ten labels", eleven, 10, ten},
      {"condition on the label's line is not taken; a label without image line still counts",
       kOpen + "<span class=\"FSnBSmDk12\">Mon</span><IMG ALT=\"Sunny\">\n" + "<br>\n" +
           Label("Tue") + "<br>\n" + Label("Wed") + Image("Snow") + kClose + Highs({"60", "55", "50"}) +
           Lows({"41", "40", "45"}),
       3,
       {{"Mon", "", C60, C41}, {"Tue", "", C55, C40}, {"Wed", "Snow", C50, C45}}},
      {"closing banner of the highs right after the last high is passed over",
       TwoDays() + kHighs + High("60") + High("55") + kHighsEnd + Lows({"41", "40"}), 2,
       {{"Mon", "Sunny", C60, 0}, {"Tue", "Rain", C55, 0}}},
      {"fewer highs than days: the value scan reads through the lows",
       TwoDays() + kHighs + High("60") + "</table>\n" + kHighsEnd + Lows({"41", "40"}) +
           "<span class=\"redtemps\">50</span>\n",
       2,
       {{"Mon", "Sunny", C60, 0}, {"Tue", "Rain", C50, 0}}},
      {"no highs section", TwoDays() + Lows({"41", "40"}), 2,
       {{"Mon", "Sunny", 0, 0}, {"Tue", "Rain", 0, 0}}},
      {"fewer lows than days", TwoDays() + Highs({"60", "55"}) + Lows({"41"}), 2,
       {{"Mon", "Sunny", C60, C41}, {"Tue", "Rain", C55, 0}}},
      {"a second opening banner of the highs starts them again from day 1",
       TwoDays() + kHighs + High("45") + High("50") + "</table>\n" + kHighs + High("60") +
           High("55") + "</table>\n" + kHighsEnd + Lows({"41", "40"}),
       2,
       {{"Mon", "Sunny", C60, C41}, {"Tue", "Rain", C55, C40}}},
      {"labels after the closing banner are not taken",
       kOpen + Label("Mon") + Image("Sunny") + kClose + Label("Tue") + Image("Rain") +
           Highs({"60", "55"}) + Lows({"41", "40"}),
       1,
       {{"Mon", "Sunny", C60, C41}}},
      {"condition marker in capitals only",
       kOpen + Label("Mon") + "<img alt=\"Sunny\">\n" + kClose, 1, {{"Mon", "", 0, 0}}},
      {"values before the opening banner of their section are not taken",
       TwoDays() + High("45") + Low("30") + Highs({"60", "55"}) + Low("30") + Lows({"41", "40"}),
       2,
       {{"Mon", "Sunny", C60, C41}, {"Tue", "Rain", C55, C40}}},
      {"a label on the last line: the failed read leaves it, and its own image is taken",
       kOpen + "<span class=\"FSnBSmDk12\">Mon</span><IMG ALT=\"Snow\">", 1,
       {{"Mon", "Snow", 0, 0}}},
      {"a label on the line right after a label is read as that label's condition line",
       kOpen + Label("Mon") + Label("Tue") + Image("Rain") + kClose, 1, {{"Mon", "", 0, 0}}},
      {"highs cut short by the end of the page", TwoDays() + kHighs + High("60"), 2,
       {{"Mon", "Sunny", C60, 0}, {"Tue", "Rain", 0, 0}}},
  };
}

TEST(Source1, EdgeCases) {
  // The vector returned by Cases() is kept alive until the loop ends, so c may safely refer into
  // it.
  for (const PageCase &c : Cases()) {
    SCOPED_TRACE(c.name);
    ExpectDays(ParsePage(1, c.page), c.count, c.days);
  }
}

} // namespace
