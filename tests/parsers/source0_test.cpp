// The source 0 parser: labels sought from the top of the page per day, then one forward pass
// for conditions and temperatures.
#include "pagetest.h"
#include "pmtest.h"

namespace {

// Celsius values of the Fahrenheit figures used below, as the page's conversion stores them.
const float C30 = -1.1111774f, C38 = 3.3335321f, C40 = 4.4447098f, C41 = 5.0002985f,
            C45 = 7.222653f, C50 = 10.000597f, C60 = 15.556483f;

// Returning a std::string is what lets the helpers below write a literal + N(k): a literal plus a
// bare int would be pointer arithmetic, not joined text.
std::string N(int k) { return std::to_string(k); }
// The "-->" directly after the number is part of what is matched, which keeps day 1 apart from day
// 10. The "<" of the closing tag ends the label, and the line feed matters because the parser
// works line by line.
std::string Label(int k, const std::string &text) {
  return "<td><!--BEGIN DAY " + N(k) + "-->" + text + "</td>\n";
}
std::string Forecast(int k, const std::string &text) {
  return "<!--BEGIN DAY " + N(k) + " FORECAST-->" + text + "<br>\n";
}
// The condition is what stands between the last slash and "f.gif": "/i/showersf.gif" gives
// "showers". A src such as "/icons/rain.gif" lacks the f before the dot, so it leaves the
// condition as it was.
std::string Icon(int k, const std::string &src) {
  return "<!--BEGIN DAY " + N(k) + " FORECAST ICON--><img src=\"" + src + "\" width=40>\n";
}
// The number ends at the first character that cannot belong to it, so "45&deg;" reads as 45 and is
// stored as 7.222653.
std::string High(int k, const std::string &f) {
  return "<!--BEGIN DAY " + N(k) + " HIGH F-->" + f + "&deg;</td>\n";
}
// The low is the line that moves the forward pass on to the next day. In a page built from these
// helpers, put a day's forecast, icon and high before its low, or they are passed over.
std::string Low(int k, const std::string &f) {
  return "<!--BEGIN DAY " + N(k) + " LOW F-->" + f + "&deg;</td>\n";
}

TEST(Source0, WorkedExample) {
  Parsed p = ParsePage(0, Fixture("source0-example.html"));
  ExpectDays(p, 2, {{"Today", "Partly cloudy", C45, C30}, {"Tuesday", "rain", C50, C38}});
}

// An expected day lists label, condition, high and low. An empty condition or a 0 stands for a
// field that no line filled, so avoid 32 F in new cases: it converts to 0 and could not be told
// from a missing value.
std::vector<PageCase> Cases() {
  std::string tenLabels;
  // Days 10 and 11 first: day 1's marker must not match day 10's or day 11's.
  tenLabels += Label(11, "Eleventh") + Label(10, "Tenth");
  for (int k = 1; k <= 9; ++k) tenLabels += Label(k, "D" + N(k));
  std::vector<ExpectedDay> tenDays;
  for (int k = 1; k <= 9; ++k) tenDays.push_back({"D" + N(k), "", 0, 0});
  // Expected days run by day number, not by place on the page: day 10 comes last here although its
  // label is the second line. Day 11 has no row because the count stops at ten.
  tenDays.push_back({"Tenth", "", 0, 0});

  // Two rules explain most rows. Labels are counted from day 1 up to the first gap, so 1, 2 and 4
  // give two days. After that a single pass waits for one day at a time: with high 1, high 2, low
  // 1, low 2, the high of 50 arrives while day 1 is still current and is dropped, low 1 moves on
  // to day 2, and low 2 is then taken, leaving Tuesday with 0 and 38 F.
  return {
      {"gap ends the count: days 1, 2 and 4",
       Label(1, "Mon") + Label(2, "Tue") + Label(4, "Thu") + High(1, "45") + Low(1, "30") +
           High(2, "50") + Low(2, "38") + High(4, "60") + Low(4, "41"),
       2,
       {{"Mon", "", C45, C30}, {"Tue", "", C50, C38}}},
      {"labels in reverse order",
       Label(3, "Wed") + Label(2, "Tue") + Label(1, "Mon") + Low(1, "30") + Low(2, "38") +
           Low(3, "41"),
       3,
       {{"Mon", "", 0, C30}, {"Tue", "", 0, C38}, {"Wed", "", 0, C41}}},
      {"no label of day 1", Label(2, "Tue") + Forecast(2, "Sunny") + High(2, "50") + Low(2, "38"),
       0, {}},
      {"more than ten labels", tenLabels, 10, tenDays},
      {"high and low on one line: only the high, the low is sought further on",
       Label(1, "Mon") + "<!--BEGIN DAY 1 HIGH F-->45 <!--BEGIN DAY 1 LOW F-->30\n" +
           Low(1, "41"),
       1,
       {{"Mon", "", C45, C41}}},
      {"all highs before all lows: day 2's high is passed over",
       Label(1, "Mon") + Label(2, "Tue") + High(1, "45") + High(2, "50") + Low(1, "30") +
           Low(2, "38"),
       2,
       {{"Mon", "", C45, C30}, {"Tue", "", 0, C38}}},
      {"a day without a low runs the scan to the end",
       Label(1, "Mon") + Label(2, "Tue") + Label(3, "Wed") + Forecast(1, "Fog") +
           High(1, "45") + Forecast(2, "Rain") + High(2, "50") + Low(2, "38") + Low(3, "41"),
       3,
       {{"Mon", "Fog", C45, 0}, {"Tue", "", 0, 0}, {"Wed", "", 0, 0}}},
      {"icon name without f.gif after the marker leaves the condition",
       Label(1, "Mon") + Forecast(1, "Sunny") + Icon(1, "/icons/rain.gif") +
           "<img src=\"/a/snowf.gif\"><!--BEGIN DAY 1 FORECAST ICON--><img src=\"/b/c.gif\">\n" +
           Low(1, "30"),
       1,
       {{"Mon", "Sunny", 0, C30}}},
      {"icon name cut to 20 characters",
       Label(1, "Mon") + Icon(1, "/img/icons/verylongiconname_rain_and_snowf.gif") +
           Low(1, "30"),
       1,
       {{"Mon", "verylongiconname_rai", 0, C30}}},
      {"forecast text and icon: the later one wins",
       Label(1, "Mon") + Label(2, "Tue") + Icon(1, "/i/sunnyf.gif") + Forecast(1, "Cloudy") +
           Low(1, "30") + Forecast(2, "Cloudy") + Icon(2, "/i/showersf.gif") + Low(2, "38"),
       2,
       {{"Mon", "Cloudy", 0, C30}, {"Tue", "showers", 0, C38}}},
      {"icon's last slash may stand before the marker",
       Label(1, "Mon") + "<a href=\"/x/\"><!--BEGIN DAY 1 FORECAST ICON--><img src=rainf.gif>\n" +
           Low(1, "30"),
       1,
       {{"Mon", "\"><!--BEGIN DAY 1 FO", 0, C30}}},
      {"details of a day stand after the previous day's low",
       Label(1, "Mon") + Label(2, "Tue") + High(2, "55") + Low(1, "30") + High(2, "60") +
           Low(2, "40"),
       2,
       {{"Mon", "", 0, C30}, {"Tue", "", C60, C40}}},
      {"label cut at '<' and at 15 characters; a label at a line's end keeps its LF",
       "<!--BEGIN DAY 1-->Wednesday, 12 March 2003</td>\n<!--BEGIN DAY 2-->Th<b>u</b>\n"
       "<!--BEGIN DAY 3-->Fri\n",
       3,
       {{"Wednesday, 12 M", "", 0, 0}, {"Th", "", 0, 0}, {"Fri\n", "", 0, 0}}},
      {"number fields starting with a tag, an entity or a letter read as 0 F",
       Label(1, "Mon") + "<!--BEGIN DAY 1 HIGH F--><b>45</b>\n" +
           "<!--BEGIN DAY 1 LOW F-->&nbsp;30\n",
       1,
       {{"Mon", "", -17.778839f, -17.778839f}}},
      {"numbers: white space, sign, point, exponent, trailing text",
       Label(1, "Mon") + Label(2, "Tue") + "<!--BEGIN DAY 1 HIGH F-->  +4.5e1F\n" +
           "<!--BEGIN DAY 1 LOW F-->\t30.\n" + "<!--BEGIN DAY 2 HIGH F-->5e+1x\n" +
           "<!--BEGIN DAY 2 LOW F-->.38e2\n",
       2,
       {{"Mon", "", C45, C30}, {"Tue", "", C50, C38}}},
      {"HTTP header lines are lines like any other",
       "HTTP/1.0 200 OK\nContent-Type: text/html\n\n" + Label(1, "Mon") + High(1, "45") +
           Low(1, "30"),
       1,
       {{"Mon", "", C45, C30}}},
      {"empty page", "", 0, {}},
  };
}

TEST(Source0, EdgeCases) {
  for (const PageCase &c : Cases()) {
    // The trace lives for one pass of the loop, so a failed check names only the case it belongs
    // to.
    SCOPED_TRACE(c.name);
    ExpectDays(ParsePage(0, c.page), c.count, c.days);
  }
}

TEST(Source0, EachLabelIsSoughtFromTheTop) {
  // Day k's label stands on line k from the bottom: each label is found only after the page
  // has been started afresh from the top.
  std::string page;
  // Counting down puts day 10 on the first line and day 1 on the last, so a search that carried on
  // from the previous label would find day 1 and nothing after it.
  for (int k = 10; k >= 1; --k) page += Label(k, "D" + N(k));
  Parsed p = ParsePage(0, page);
  // ASSERT ends the test here on a wrong count, before the loop compares labels that may not have
  // been filled.
  ASSERT_EQ(p.count, 10);
  // The std::string makes this compare the text, not addresses; day k sits at index k - 1.
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(std::string(p.days[k - 1].label), "D" + N(k));
}

TEST(Source0, IconMarkerStringMissingGivesNoDaysAndNoReport) {
  // Clearing first drops whatever an earlier test left armed. It has to come before FailNext, or
  // it would remove the failure set up there.
  pmtest::ClearFailures();
  pmtest::FailNext("WinLoadString:105");
  Parsed p = ParsePage(0, Fixture("source0-example.html"));
  // Both labels were found, yet the count is 0. The checks from here on are EXPECT, not ASSERT, so
  // that a mismatch still reaches the ClearFailures at the end.
  EXPECT_EQ(p.count, 0);
  // The labels already copied stay; nothing else is written.
  EXPECT_STREQ(p.days[0].label, "Today");
  EXPECT_STREQ(p.days[1].label, "Tuesday");
  EXPECT_STREQ(p.days[0].condition, "");
  // The unary plus hands the macro a temporary value, so its reference parameter does not bind to
  // the field itself.
  EXPECT_EQ(+p.days[0].high, 0.0f);
  // No failure is recorded, so by its count and outcome this result looks like that of a page
  // without any label.
  EXPECT_EQ(p.outcome.failed, 0);
  EXPECT_STREQ(p.outcome.failure, "");
  pmtest::ClearFailures();
}

} // namespace
