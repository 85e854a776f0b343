// The readers of Open-Meteo's and wttr.in's JSON replies, through the reader choice that a
// refresh makes: which replies they take, the days they give, the icons those days get from
// the keyword classification, and the failures of the services' error replies.
#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/classify.h"
#include "core/dates.h"
#include "core/texts.h"
#include "parsers/jsonreply.h"
#include "net/reply.h"
#include "pagetest.h"
#include "parsers/services.h"
#include "platform/nls/nls.h"
#include "platform/testseam.h"
#include "pmtest_nls.h"

namespace {

// Content-Length is counted from the body, so a case can pass a body of any size and keep a
// matching header. An empty type leaves the Content-Type line out altogether, which is not the
// same as a type that is not JSON.
std::string Reply(const std::string &status, const std::string &body,
                  const std::string &type = "application/json; charset=utf-8") {
  std::string head = "HTTP/1.1 " + status + "\r\nServer: test\r\n";
  if (!type.empty()) head += "Content-Type: " + type + "\r\n";
  return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The body of a stored reply, without its header.
std::string BodyOf(const std::string &reply) { return reply.substr(reply.find("\r\n\r\n") + 4); }

// What one reading of a reply leaves behind: the result, the ten day entries, the icon class of
// each entry, and where the file stood afterwards. The position stays -1 when no temporary file
// could be opened.
struct Read {
  ServiceResult result;
  Day days[10];
  int32_t classes[10];
  long positionAfter = -1;
};

// Reads a stored reply as the worker does, then classifies the days it gave.
Read ReadReply(const std::string &bytes) {
  Read r;
  // The result is filled with 0x55 bytes first, so that a field the reader fails to set holds
  // rubbish and does not pass for a zero or an empty failure text.
  memset(&r.result, 0x55, sizeof r.result);
  // One record serves every call, so it must be cleared before each reading. Otherwise the days of
  // an earlier reply would still be there when the entries past the count are compared with an
  // empty day.
  static Forecast rec;
  ClearForecast(&rec);
  PageFile page(bytes);
  if (!page.file) return r;
  ReplyReader header;
  // The saved header has to be read first: ReadServiceReply takes both the file and the header,
  // whose status and content type help decide whether the body is a forecast, a failure or a page.
  ReplyReadSavedHeader(page.file, &header);
  ReadServiceReply(page.file, &header, &rec, &r.result);
  r.positionAfter = ftell(page.file);
  // The days are copied before ClassifyDays runs, so the byte comparisons with an empty day see
  // what the reader wrote and nothing that classification adds. The classes are kept apart, in
  // their own array.
  memcpy(r.days, rec.days, sizeof r.days);
  // The count is used only when the outcome is SERVICE_DAYS. With any other outcome the record
  // holds no days to classify, so it is set to 0.
  rec.dayCount = r.result.outcome == SERVICE_DAYS ? r.result.count : 0;
  ClassifyDays(&rec);
  for (int i = 0; i < 10; ++i) r.classes[i] = rec.days[i].conditionClass;
  return r;
}

// A service's day is named by its date when it is shown: it has no label of its own.
std::string Label(const Day &d) {
  // The day must carry a date and no text of its own; the name compared in the tables is formatted
  // from that date. A day without a readable date gives "", which is how the tables list undated
  // days.
  EXPECT_EQ(d.label[0], '\0') << "a service's day has no label of its own";
  char label[16];
  if (!FormatDayLabel(d.date, label, sizeof label)) return "";
  return label;
}

// A day as a table expects it. The name is what Label makes of the date, not a field of Day, and
// the class is the one found by ClassifyDays after the reading.
struct ServiceDay {
  std::string name;
  std::string condition;
  int conditionClass;
  float high, low;
};

// One row of a table. The days may list fewer entries than the count, or none, and then just the
// listed ones are compared in detail. The failure stays empty unless the outcome is
// SERVICE_FAILED.
struct ReplyCase {
  const char *name;
  std::string reply;
  ServiceOutcome outcome;
  int count;
  std::vector<ServiceDay> days; // the first days, when listed
  std::string failure;
};

// Checks one row. The outcome comes first, because the meaning of everything else depends on it; a
// wrong outcome ends this function but not the caller's loop, so the remaining rows still run.
void Expect(const ReplyCase &c) {
  SCOPED_TRACE(c.name);
  Read r = ReadReply(c.reply);
  ASSERT_EQ(r.result.outcome, c.outcome) << r.result.failure;
  EXPECT_EQ(std::string(r.result.failure), c.failure);
  // For a reply that is no service forecast, the same open file goes on to the page parser. It
  // must therefore stand at its first byte again, header included, and no day may have been
  // touched. The count is not compared here.
  if (c.outcome == SERVICE_NOT_JSON) {
    EXPECT_EQ(r.positionAfter, 0) << "the page parser reads from the first byte";
    Day empty;
    EmptyDay(&empty);
    for (const Day &d : r.days) EXPECT_EQ(memcmp(&d, &empty, sizeof d), 0);
    return;
  }
  // A failed reply goes through these checks as well. Its expected count is 0, so all ten entries
  // must still be empty: a reader that gives up halfway may not leave the days it had already
  // read.
  EXPECT_EQ(r.result.count, c.count);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE("day " + std::to_string(i));
    const Day &d = r.days[i];
    EXPECT_EQ(d.condition[20], '\0');
    if (i >= r.result.count) {
      // Entries past the count are compared as bytes with a freshly emptied day. Comparing field
      // by field would not do for a figure that is NAN, since NAN is not equal to itself.
      Day empty;
      EmptyDay(&empty);
      EXPECT_EQ(memcmp(&d, &empty, sizeof d), 0) << "entry was written";
    } else if ((size_t)i < c.days.size()) {
      EXPECT_EQ(Label(d), c.days[i].name);
      EXPECT_EQ(std::string(d.condition), c.days[i].condition);
      EXPECT_EQ(r.classes[i], c.days[i].conditionClass);
      // The figures must match exactly, with no tolerance. Expected values that need converting
      // therefore have to be worked out with the same arithmetic as the reader's, which is what F
      // is for.
      EXPECT_EQ(+d.high, +c.days[i].high);
      EXPECT_EQ(+d.low, +c.days[i].low);
    }
  }
}

// An Open-Meteo reply in the documented shape, from its parts.
std::string OpenMeteo(const std::string &times, const std::string &codes,
                      const std::string &highs, const std::string &lows,
                      const std::string &unit = "\xc2\xb0" "C",
                      const std::string &codeKey = "weather_code",
                      const std::string &extra = "") {
  // The lists are put in as raw JSON without their brackets, so a case can pass null, a quoted
  // figure or a unixtime. The extra text lands between two keys and must end with its own comma.
  // The offset is fixed at 3600 seconds, which the unixtime cases rely on.
  return "{\"latitude\":52.52,\"longitude\":13.419998,\"utc_offset_seconds\":3600," + extra +
         "\"daily_units\":{\"time\":\"iso8601\",\"" + codeKey +
         "\":\"wmo code\",\"temperature_2m_max\":\"" + unit + "\",\"temperature_2m_min\":\"" +
         unit + "\"},\"daily\":{\"time\":[" + times + "],\"" + codeKey + "\":[" + codes +
         "],\"temperature_2m_max\":[" + highs + "],\"temperature_2m_min\":[" + lows + "]}}";
}

// n dates from 2020-12-24 on, quoted and separated by commas.
std::string Dates(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    char date[16];
    // Day numbers run on past December: i = 7 gives 31, still 2020-12-31, and i = 8 gives 32,
    // which becomes 2021-01-01. The dates must be real and unbroken, as the reader refuses days
    // that do not follow one another. This holds for up to 39 dates, the end of January.
    int day = 24 + i;
    if (day <= 31) snprintf(date, sizeof date, "\"2020-12-%02d\"", day);
    else snprintf(date, sizeof date, "\"2021-01-%02d\"", day - 31);
    s += (i ? "," : "") + std::string(date);
  }
  return s;
}

// Fills an array that must be as long as the list of dates when its values do not matter:
// Repeat("1", 3) gives 1,1,1. Zero items give an empty text, hence an empty array.
std::string Repeat(const std::string &item, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? "," : "") + item;
  return s;
}

// One wttr.in day: date, high, low and the hourly entries as "time:code" pairs.
std::string WttrDay(const std::string &date, const std::string &high, const std::string &low,
                    const std::vector<std::pair<std::string, std::string>> &hours) {
  std::string hourly;
  // Times and codes go in as they are passed, so the caller decides whether they are JSON strings
  // or numbers. Both forms are used in the cases.
  for (const auto &[time, code] : hours)
    hourly += std::string(hourly.empty() ? "" : ",") + "{\"tempC\":\"1\",\"time\":" + time +
              ",\"weatherCode\":" + code + ",\"weatherDesc\":[{\"value\":\"Text\"}]}";
  std::string s = "{\"avgtempC\":\"0\",\"date\":\"" + date + "\",\"hourly\":[" + hourly + "]";
  // An empty high or low leaves its key out, while the text null writes the key with a null value.
  // The two are separate cases, and either one ends the list of days.
  if (!high.empty()) s += ",\"maxtempC\":" + high;
  if (!low.empty()) s += ",\"mintempC\":" + low;
  return s + "}";
}

// Wraps finished days, already separated by commas, in a reply. An empty text gives an empty
// weather array, which the reader must not take for a forecast.
std::string Wttr(const std::string &days) {
  return "{\"current_condition\":[{\"temp_C\":\"1\"}],\"nearest_area\":[],\"weather\":[" + days +
         "]}";
}

// The 12:00 entry is the only one with a rain code. A reader that took the first, the last or the
// most frequent entry would give another condition than the expected "Light rain", class 2.
const std::vector<std::pair<std::string, std::string>> kHours = {
    {"\"0\"", "\"113\""}, {"\"900\"", "\"116\""}, {"\"1200\"", "\"296\""}, {"\"2100\"", "\"113\""}};

// The factor is 0.5555887 rather than 5/9, and the comparison is exact, so it may not be tidied
// here alone: 41 °F gives 9 × 0.5555887, about 5.0003 and not 5. Only 32 °F comes out as a plain
// 0.
float F(double fahrenheit) { return (float)((fahrenheit - 32.0) * 0.5555887); }

// The first day without a numeric high and low ends the list, even if later days are complete:
// highs of 1,2,null,4 give two days. A forecast whose figures are all null is still a forecast,
// with 0 days, whereas one that lacks the whole array of lows is none and goes to the page parser.
TEST(OpenMeteo, Replies) {
  std::string berlin = Fixture("../services/openmeteo-berlin.http");
  // Drops the last 120 bytes, so the header is whole and the JSON stops before its closing braces.
  std::string cut = berlin.substr(0, berlin.size() - 120);
  // Spaces after the JSON are valid, so size alone can make this body fail. Together with the body
  // filled up to exactly SERVICE_BODY_LIMIT below, it pins the limit from both sides: the limit
  // itself is read, anything above it is refused.
  std::string bigPadding(SERVICE_BODY_LIMIT, ' ');
  std::string exactBody = OpenMeteo(Dates(1), "0", "1", "2");
  std::string exact = exactBody + std::string(SERVICE_BODY_LIMIT - exactBody.size(), ' ');
  // A quoted figure is no temperature, but a quoted code "3" is read as 3; null, 42 and 2.5 give
  // no words. The unixtime 1608764400 is 2020-12-23 23:00 UTC and becomes December 24 with the
  // offset of 3600. The long reason is cut to 227 characters: with the 27 before it and the
  // closing quote, the text is 255 long. \xf8 is the degree sign in code page 850.
  std::vector<ReplyCase> cases = {
      {"ten days, one code of each group",
       berlin,
       SERVICE_DAYS,
       10,
       {{"Thu, Dec 24", "Clear, sunny", 0, 4.5f, -0.8f},
        {"Fri, Dec 25", "Partly cloudy", 1, 3.1f, -1.5f},
        {"Sat, Dec 26", "Light rain", 2, 6.0f, 2.1f},
        {"Sun, Dec 27", "Light showers", 3, 5.2f, 1.0f},
        {"Mon, Dec 28", "Thunderstorm", 4, 7.8f, 3.4f},
        {"Tue, Dec 29", "Light snow", 5, 0.4f, -3.9f},
        {"Wed, Dec 30", "Fog", 6, 1.9f, -2.2f},
        {"Thu, Dec 31", "Overcast, cloudy", 1, 2.6f, -0.1f},
        {"Fri, Jan 1", "Heavy drizzling rain", 2, 3.3f, 0.7f},
        {"Sat, Jan 2", "Heavy snow flurries", 5, -1.2f, -6.4f}}},
      {"temperature_unit=fahrenheit",
       Reply("200 OK", OpenMeteo(Dates(3), "1,3,63", "41,32,212", "0,-40,33.8", "\xc2\xb0" "F")),
       SERVICE_DAYS,
       3,
       {{"Thu, Dec 24", "Mostly sunny", 0, F(41), F(0)},
        {"Fri, Dec 25", "Overcast, cloudy", 1, 0.0f, F(-40)},
        {"Sat, Dec 26", "Rain", 2, F(212), F(33.8)}}},
      {"a null high ends the list",
       Reply("200 OK", OpenMeteo(Dates(4), "0,0,0,0", "1,2,null,4", "0,0,0,0")),
       SERVICE_DAYS,
       2,
       {}},
      {"a null low ends the list",
       Reply("200 OK", OpenMeteo(Dates(4), "0,0,0,0", "1,2,3,4", "0,null,0,0")),
       SERVICE_DAYS,
       1,
       {}},
      {"a temperature array shorter than the dates ends the list",
       Reply("200 OK", OpenMeteo(Dates(4), "0,0,0,0", "1,2,3", "0,0,0,0")),
       SERVICE_DAYS,
       3,
       {}},
      {"a figure written as a string is no figure",
       Reply("200 OK", OpenMeteo(Dates(2), "0,0", "1,\"2\"", "0,0")),
       SERVICE_DAYS,
       1,
       {}},
      {"all days null",
       Reply("200 OK", OpenMeteo(Dates(2), "null,null", "null,null", "null,null")),
       SERVICE_DAYS,
       0,
       {}},
      {"the older key name weathercode",
       Reply("200 OK", OpenMeteo(Dates(2), "95,75", "10.5,-3", "5.25,-9", "\xc2\xb0" "C",
                                 "weathercode")),
       SERVICE_DAYS,
       2,
       {{"Thu, Dec 24", "Thunderstorm", 4, 10.5f, 5.25f},
        {"Fri, Dec 25", "Heavy snow", 5, -3.0f, -9.0f}}},
      {"a missing or unknown code gives no words and class 6",
       Reply("200 OK", OpenMeteo(Dates(4), "null,42,2.5,\"3\"", "1,2,3,4", "0,0,0,0")),
       SERVICE_DAYS,
       4,
       {{"Thu, Dec 24", "", 6, 1, 0},
        {"Fri, Dec 25", "", 6, 2, 0},
        {"Sat, Dec 26", "", 6, 3, 0},
        {"Sun, Dec 27", "Overcast, cloudy", 1, 4, 0}}},
      {"no code array at all",
       Reply("200 OK", "{\"daily\":{\"time\":[\"2021-03-01\"],\"temperature_2m_max\":[7],"
                       "\"temperature_2m_min\":[1]}}"),
       SERVICE_DAYS,
       1,
       {{"Mon, Mar 1", "", 6, 7, 1}}},
      {"unix times in the place's own time",
       Reply("200 OK", OpenMeteo("1608764400,1608850800", "0,0", "1,2", "0,0", "\xc2\xb0" "C",
                                 "weather_code", "\"timezone\":\"Europe/Berlin\",")),
       SERVICE_DAYS,
       2,
       {{"Thu, Dec 24", "Clear, sunny", 0, 1, 0}, {"Fri, Dec 25", "Clear, sunny", 0, 2, 0}}},
      {"a date that is no date leaves the label empty",
       Reply("200 OK", OpenMeteo("\"2021-02-29\",\"tomorrow\",true", "0,0,0", "1,2,3", "0,0,0")),
       SERVICE_DAYS,
       3,
       {{"", "Clear, sunny", 0, 1, 0}, {"", "Clear, sunny", 0, 2, 0}, {"", "Clear, sunny", 0, 3, 0}}},
      {"sixteen days give ten",
       Reply("200 OK", OpenMeteo(Dates(16), Repeat("61", 16), Repeat("3", 16), Repeat("1", 16))),
       SERVICE_DAYS,
       10,
       {}},
      {"the error reply quotes the service's reason",
       Fixture("../services/openmeteo-error-400.http"),
       SERVICE_FAILED,
       0,
       {},
       "HTTP/1.1 400 Bad Request: \"Latitude must be in range of -90 to 90\xf8. Given: 152.52.\""},
      {"a long reason is cut to fit, its quote closed",
       Reply("400 Bad Request", "{\"error\":true,\"reason\":\"" + std::string(400, 'x') + "\"}"),
       SERVICE_FAILED,
       0,
       {},
       "HTTP/1.1 400 Bad Request: \"" + std::string(227, 'x') + "\""},
      {"a forecast under an error status fails with the status line",
       Reply("503 Service Unavailable", BodyOf(berlin)),
       SERVICE_FAILED,
       0,
       {},
       "HTTP/1.1 503 Service Unavailable"},
      {"a body cut short",
       cut,
       SERVICE_FAILED,
       0,
       {},
       "JSON reply unreadable: cut short"},
      {"a body with something after the JSON",
       Reply("200 OK", OpenMeteo(Dates(1), "0", "1", "2") + "}"),
       SERVICE_FAILED,
       0,
       {},
       "JSON reply unreadable: unexpected character"},
      {"a body of exactly 1 MB is read",
       Reply("200 OK", exact),
       SERVICE_DAYS,
       1,
       {{"Thu, Dec 24", "Clear, sunny", 0, 1, 2}}},
      {"a body over 1 MB fails",
       Reply("200 OK", OpenMeteo(Dates(1), "0", "1", "2") + bigPadding),
       SERVICE_FAILED,
       0,
       {},
       "JSON reply too large: over 1 MB"},
      {"JSON without a forecast goes to the page parser",
       Reply("200 OK", "{\"daily\":{\"time\":[\"2020-12-24\"],\"temperature_2m_max\":[1]}}"),
       SERVICE_NOT_JSON,
       0,
       {}},
      {"the reply after an interim 100 Continue is read as JSON",
       "HTTP/1.1 100 Continue\r\n\r\n" + Reply("200 OK", OpenMeteo(Dates(1), "0", "1", "2")),
       SERVICE_DAYS,
       1,
       {{"Thu, Dec 24", "Clear, sunny", 0, 1, 2}}},
      {"the status after an interim reply is the final one",
       "HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 100 Continue\r\n\r\n" +
           Reply("503 Service Unavailable", OpenMeteo(Dates(1), "0", "1", "2")),
       SERVICE_FAILED,
       0,
       {},
       "HTTP/1.1 503 Service Unavailable"},
      {"a forecast without a JSON type is still read",
       Reply("200 OK", "\r\n  " + OpenMeteo(Dates(1), "0", "1", "2"), "text/html"),
       SERVICE_DAYS,
       1,
       {}},
  };
  for (const ReplyCase &c : cases) Expect(c);
}

// Unlike Open-Meteo's, these temperatures may be quoted, as long as the whole text is a number:
// "3" counts, "3 C" ends the list. The day's condition comes from its 12:00 entry alone; without
// one the day is kept, with no words and class 6.
TEST(WttrIn, Replies) {
  std::string moscow = Fixture("../services/wttrin-moscow.http");
  std::string eleven;
  // Builds 2021-01-01 to 2021-01-11. The shorter prefix from i = 9 on keeps the day at two digits,
  // and the dates must be consecutive, or the reply would fail before the limit of ten days is
  // reached.
  for (int i = 0; i < 11; ++i)
    eleven += (i ? "," : "") + WttrDay((i < 9 ? "2021-01-0" : "2021-01-") + std::to_string(i + 1),
                                       "\"1\"", "\"0\"", kHours);
  // An error status outweighs a complete forecast in the body, since that forecast may be for
  // another place. The same plain sentence is a failure when the header calls it JSON and a matter
  // for the page parser when the type is text/plain: the declared type decides once the body does
  // not parse.
  std::vector<ReplyCase> cases = {
      {"three days, each by its 12:00 code",
       moscow,
       SERVICE_DAYS,
       3,
       {{"Thu, Dec 24", "Heavy snow", 5, -1, -5},
        {"Fri, Dec 25", "Light rain", 2, 1, -3},
        {"Sat, Dec 26", "Heavy thunderstorms", 4, 2, -1}}},
      {"figures as numbers, codes as numbers",
       Reply("200 OK", Wttr(WttrDay("2020-12-24", "-2.5", "-7", {{"1200", "395"}}))),
       SERVICE_DAYS,
       1,
       {{"Thu, Dec 24", "Heavy snow, storms", 4, -2.5f, -7}}},
      {"no 12:00 entry gives no words and class 6",
       Reply("200 OK", Wttr(WttrDay("2020-12-24", "\"3\"", "\"1\"",
                                    {{"\"900\"", "\"113\""}, {"\"1500\"", "\"113\""}}))),
       SERVICE_DAYS,
       1,
       {{"Thu, Dec 24", "", 6, 3, 1}}},
      {"a missing low ends the list",
       Reply("200 OK", Wttr(WttrDay("2020-12-24", "\"3\"", "\"1\"", kHours) + "," +
                            WttrDay("2020-12-25", "\"3\"", "", kHours))),
       SERVICE_DAYS,
       1,
       {{"Thu, Dec 24", "Light rain", 2, 3, 1}}},
      {"a null high ends the list",
       Reply("200 OK", Wttr(WttrDay("2020-12-24", "null", "\"1\"", kHours))),
       SERVICE_DAYS,
       0,
       {}},
      {"a figure that is not wholly a number ends the list",
       Reply("200 OK", Wttr(WttrDay("2020-12-24", "\"3\"", "\"1\"", kHours) + "," +
                            WttrDay("2020-12-25", "\"3 C\"", "\"1\"", kHours))),
       SERVICE_DAYS,
       1,
       {}},
      {"eleven days give ten", Reply("200 OK", Wttr(eleven)), SERVICE_DAYS, 10, {}},
      {"an unknown place: 404 with another place's forecast",
       Fixture("../services/wttrin-404.http"),
       SERVICE_FAILED,
       0,
       {},
       "HTTP/1.1 404 Not Found"},
      {"200 with a sentence that is not JSON",
       Fixture("../services/wttrin-unknown-location.http"),
       SERVICE_FAILED,
       0,
       {},
       "Unknown location; please try ~55.7522,37.6156"},
      // ä in the program's code page, the control byte dropped
      {"only the sentence's first line, made fit for the log",
       Reply("200 OK", "Unbekannter Ort \xc3\xa4\x01\r\nsecond line\n"),
       SERVICE_FAILED,
       0,
       {},
       "Unbekannter Ort \x84"},
      {"an empty JSON body gives the status line",
       Reply("200 OK", ""),
       SERVICE_FAILED,
       0,
       {},
       "HTTP/1.1 200 OK"},
      {"a body cut short",
       moscow.substr(0, moscow.size() / 2),
       SERVICE_FAILED,
       0,
       {},
       "JSON reply unreadable: cut short"},
      {"an empty weather array is no forecast",
       Reply("200 OK", Wttr("")),
       SERVICE_NOT_JSON,
       0,
       {}},
      {"a sentence that does not call itself JSON goes to the page parser",
       Reply("200 OK", "Unknown location; please try ~55.7522,37.6156", "text/plain"),
       SERVICE_NOT_JSON,
       0,
       {}},
  };
  for (const ReplyCase &c : cases) Expect(c);
}

// Nothing here may be claimed by the service readers, not even a body that begins with a brace or
// an interim reply that names JSON. If the interim header's type were kept, the HTML after it
// would be reported as a failed JSON reply instead of being parsed as a page.
TEST(ServiceReplies, PagesAndOtherRepliesGoToThePageParser) {
  std::vector<ReplyCase> cases = {
      {"a source page", Fixture("source2-example.html"), SERVICE_NOT_JSON, 0, {}},
      {"an HTML error page", Reply("404 Not Found", "<html>gone</html>", "text/html"),
       SERVICE_NOT_JSON, 0, {}},
      {"no status line", "{\"weather\":[]}\n", SERVICE_NOT_JSON, 0, {}},
      {"a header that never ends", "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n",
       SERVICE_NOT_JSON, 0, {}},
      {"an empty file", "", SERVICE_NOT_JSON, 0, {}},
      {"a brace that opens no JSON", Reply("200 OK", "{{ template }}", "text/html"),
       SERVICE_NOT_JSON, 0, {}},
      {"an interim reply's JSON type is not the page's",
       "HTTP/1.1 100 Continue\r\nContent-Type: application/json\r\n\r\n" +
           Reply("200 OK", "<html>x</html>", "text/html"),
       SERVICE_NOT_JSON, 0, {}},
  };
  for (const ReplyCase &c : cases) Expect(c);
}

// The icon class each service's codes must get, as the service documents its codes.
int WmoClass(long code) {
  // The groups are written out here instead of asking the program, so that its own table is
  // checked against a second one. By the words they come with, 0 is clear, 1 cloudy, 2 rain, 3
  // showers, 4 thunderstorms, 5 snow and 6 everything else, fog and undefined codes included.
  if (code == 0 || code == 1) return 0;
  if (code == 2 || code == 3) return 1;
  // The ranges take in the numbers between the named codes as well. Code 52, for example, is
  // expected in class 2 with its neighbours, so the program's table has to cover it too.
  if ((code >= 51 && code <= 57) || (code >= 61 && code <= 67)) return 2;
  if (code >= 80 && code <= 82) return 3;
  if (code == 95 || code == 96 || code == 99) return 4;
  if ((code >= 71 && code <= 77) || code == 85 || code == 86) return 5;
  return 6;
}

int WwoClass(long code) {
  static const std::vector<std::pair<int, std::vector<long>>> groups = {
      {0, {113}},
      {1, {116, 119, 122}},
      {2, {185, 266, 281, 284, 293, 296, 302, 308, 311, 314}},
      {3, {176, 263, 299, 305, 353, 356, 359}},
      {4, {200, 386, 389, 392, 395}},
      {5, {179, 182, 227, 230, 350}},
  };
  // These two ranges are snow throughout, including codes between those the table names, such as
  // 333. They share no code with the lists above, so the order of the two checks does not matter.
  if ((code >= 317 && code <= 338) || (code >= 362 && code <= 377)) return 5;
  for (const auto &[cls, codes] : groups)
    for (long c : codes)
      if (c == code) return cls;
  return 6;
}

// A row's words as the string table gives them; "" for no row.
std::string Words(const CodeWords *row) {
  // The words are loaded in the current language and code page, so the result is good for
  // comparison only while both stay as they are. The returned string is a copy, not a pointer into
  // the local buffer.
  char text[STRING_SIZE];
  return row && LoadStr(row->words, text) ? text : "";
}

// The class the keywords of `words` give, as a page with that condition gets it.
int KeywordClass(const std::string &words) {
  // The cleared day has a condition but no weather code, which leaves ClassifyDays nothing but the
  // words to go by. The record is reused between calls and has to be cleared each time.
  static Forecast f;
  ClearForecast(&f);
  snprintf(f.days[0].condition, sizeof f.days[0].condition, "%s", words.c_str());
  f.dayCount = 1;
  ClassifyDays(&f);
  return f.days[0].conditionClass;
}

// Every code from 0 to 500, each in a reply of its service, under the program's two code
// pages: the words fit the field, the day carries the WMO code of its row, and it is
// classified by that code as the code's group, which is also the class its words' keywords
// give (the class these days had when they were classified by their words).
TEST(ServiceReplies, EveryCodeGetsTheIconOfItsGroup) {
  for (ULONG codepage : {850ul, 866ul}) {
    // Set before any words are loaded or any reply is read, because both sides of the comparisons
    // below depend on the code page.
    pmtest::SetProcessCodePage(codepage);
    for (long code = 0; code <= 500; ++code) {
      SCOPED_TRACE("code page " + std::to_string(codepage) + ", code " + std::to_string(code));
      const CodeWords *omRow = OpenMeteoCodeRow(code), *wRow = WttrInCodeRow(code);
      EXPECT_LE(Words(omRow).size(), 20u);
      EXPECT_LE(Words(wRow).size(), 20u);
      std::string c = std::to_string(code);
      Read om = ReadReply(Reply("200 OK", OpenMeteo(Dates(1), c, "1", "0")));
      // A code without a row still gives a day, with empty words; it must not end the list as a
      // missing temperature does.
      ASSERT_EQ(om.result.count, 1);
      EXPECT_EQ(std::string(om.days[0].condition), Words(omRow));
      // Open-Meteo's codes are WMO codes already and are kept unchanged. The codes of wttr.in are
      // its own, so further down the expected value is the WMO code stored in the row.
      EXPECT_EQ(om.days[0].weatherCode, omRow ? (int32_t)code : WEATHER_CODE_NONE);
      EXPECT_EQ(om.classes[0], WmoClass(code)) << om.days[0].condition;
      EXPECT_EQ(om.classes[0], KeywordClass(om.days[0].condition)) << om.days[0].condition;
      Read w = ReadReply(
          Reply("200 OK", Wttr(WttrDay("2020-12-24", "\"1\"", "\"0\"", {{"\"1200\"", "\"" + c + "\""}}))));
      ASSERT_EQ(w.result.count, 1);
      EXPECT_EQ(std::string(w.days[0].condition), Words(wRow));
      EXPECT_EQ(w.days[0].weatherCode, wRow ? wRow->wmo : WEATHER_CODE_NONE);
      EXPECT_EQ(w.classes[0], WwoClass(code)) << w.days[0].condition;
      EXPECT_EQ(w.classes[0], KeywordClass(w.days[0].condition)) << w.days[0].condition;
      // Translating to a WMO code may not move the weather to another group: the class of the
      // translated code must be the one that the service's own code has.
      if (wRow) {
        EXPECT_EQ(w.classes[0], ClassOfWeatherCode(wRow->wmo));
      }
    }
  }
  // The code page belongs to the whole process and would otherwise carry over into the tests that
  // run next.
  pmtest::SetProcessCodePage(0);
}

// A service's day is named in the user's language, from its weather code, with the icon of
// that code; English is the string table's own words. A catalog's words are bytes of its
// language's code page (umlauts in 850, Cyrillic in 866), up to the field's 20.
TEST(ServiceReplies, ConditionsInTheUsersLanguage) {
  struct Case {
    const char *language; // "" for English
    bool wttr;            // wttr.in's code, else Open-Meteo's
    long code;
    const char *condition; // UTF-8
  } cases[] = {
      {"", false, 61, "Light rain"},
      {"", true, 230, "Blizzard, heavy snow"},
      {"", true, 299, "Showers at times"},
      {"de", false, 61, "Leichter Regen"},
      {"de", false, 0, "Klar, sonnig"},
      {"de", true, 122, "Bedeckt, bewölkt"},
      {"de", true, 230, "Schneesturm"},
      {"de", true, 333, "Schnee"}, // a code between those the table names
      {"de", false, 4, ""},        // a code Open-Meteo does not define
      {"ru", false, 61, "Небольшой дождь"},
      {"ru", false, 2, "Перем. облачность"},
      {"ru", false, 95, "Гроза"},
      {"ru", true, 314, "Сильн. ледяной дождь"},
      {"ru", true, 392, "Слабый снег, грозы"},
      {"ru", true, 143, "Дымка"},
  };
  // The environment variable takes precedence over the directory built into the test, so the same
  // test can run against catalogs in another place.
  const char *bin = getenv("TARSEL_BIN");
  std::string locale = std::string(bin ? bin : TARSEL_BIN_DIR) + "/locale";
  for (const Case &c : cases) {
    std::string language = c.language;
    SCOPED_TRACE((language.empty() ? "English" : language) + (c.wttr ? ", wttr.in " : ", Open-Meteo ") +
                 std::to_string(c.code));
    // A catalog must really be loaded for a named language, and none for English, which has the
    // string table. Without this check, a missing catalog would show up only as wrong words later
    // on.
    ASSERT_EQ(cat::UseCatalogForTesting(locale, language), !language.empty());
    ASSERT_TRUE(pmtest::SetProcessCodePage(language.empty() ? 850 : nls::CodePageForLocale(c.language)));
    std::string expected;
    // The expected text is converted after the code page is set, since it must be in the bytes
    // that the day holds. "Сильн. ледяной дождь" is 37 bytes in UTF-8 but 20 in code page 866, so
    // it just fills the field.
    ASSERT_TRUE(nls::Utf8ToCodePage(nls::ProcessCodePage(), c.condition, strlen(c.condition), &expected,
                                    nullptr));
    std::string code = std::to_string(c.code);
    Read r = ReadReply(Reply(
        "200 OK", c.wttr ? Wttr(WttrDay("2020-12-24", "\"1\"", "\"0\"", {{"\"1200\"", "\"" + code + "\""}}))
                         : OpenMeteo(Dates(1), code, "1", "0")));
    ASSERT_EQ(r.result.count, 1);
    EXPECT_EQ(std::string(r.days[0].condition), expected);
    // The class must be the same in each language, so it cannot rest on keywords in the translated
    // words.
    EXPECT_EQ(r.classes[0], c.wttr ? WwoClass(c.code) : WmoClass(c.code)) << "the icon follows the code";
  }
  // Catalog and code page are shared by the whole process. Both are put back, because other tests
  // compare with the English words.
  cat::UseCatalogForTesting(locale, "");
  pmtest::SetProcessCodePage(0);
}

TEST(ServiceReplies, DayLabelsInEnglish) {
  // Text after the date is accepted, so a date with a time gets its label. Month and day need two
  // digits and must exist in the calendar: 2024-02-29 does, 2023-02-29 does not. A refused date
  // still counts as a day, only without a label.
  struct Case {
    const char *date;
    const char *label;
  } cases[] = {
      {"2020-12-24", "Thu, Dec 24"}, {"2024-02-29", "Thu, Feb 29"}, {"2000-01-01", "Sat, Jan 1"},
      {"1999-12-31T00:00", "Fri, Dec 31"}, {"2100-03-01", "Mon, Mar 1"}, {"2023-02-29", ""},
      {"2021-13-01", ""}, {"2021-00-10", ""}, {"2021-1-1", ""}, {"", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.date);
    Read r = ReadReply(Reply("200 OK", OpenMeteo("\"" + std::string(c.date) + "\"", "0", "1", "0")));
    ASSERT_EQ(r.result.count, 1);
    EXPECT_EQ(Label(r.days[0]), c.label);
  }
}

// A service's days are consecutive dates in ascending order, whatever months and years they
// cross; a reply whose dated days are not fails with the two dates that break the order. A
// day without a readable date keeps its place and is not a break.
TEST(ServiceReplies, DaysFollowOneAnother) {
  const std::string broken = "The service's days are not consecutive dates in ascending order: ";
  auto om = [](const std::string &times) {
    // The number of days is taken from the commas, so that codes, highs and lows are exactly as
    // long as the list of dates. A shorter array would end the list early and hide the break in
    // the order.
    int n = (int)std::count(times.begin(), times.end(), ',') + 1;
    return Reply("200 OK", OpenMeteo(times, Repeat("0", n), Repeat("1", n), Repeat("0", n)));
  };
  auto wttr = [](const std::vector<std::string> &dates) {
    std::string days;
    for (const std::string &d : dates)
      days += (days.empty() ? "" : ",") + WttrDay(d, "\"1\"", "\"0\"", kHours);
    return Reply("200 OK", Wttr(days));
  };
  // An undated day counts as one step: from the 24th over a null to the 26th is two days for two
  // places, but to the 27th is one too many. The failure names the dates on either side of the
  // first break, the later entry first, so the reversed list reports the 25th after the 26th and
  // nothing about the 24th.
  struct Case {
    const char *what;
    std::string reply;
    int count;            // days read; 0 with the failure
    std::string failure;
  } cases[] = {
      {"across a year", om("\"2020-12-31\",\"2021-01-01\",\"2021-01-02\""), 3, ""},
      {"across a leap day", om("\"2024-02-28\",\"2024-02-29\",\"2024-03-01\""), 3, ""},
      {"an undated day keeps its place", om("\"2020-12-24\",null,\"2020-12-26\""), 3, ""},
      {"unixtime days", om("1608764400,1608850800"), 2, ""},
      {"reversed", om("\"2020-12-26\",\"2020-12-25\",\"2020-12-24\""), 0,
       broken + "2020-12-25 follows 2020-12-26"},
      {"a day twice", om("\"2020-12-24\",\"2020-12-25\",\"2020-12-25\""), 0,
       broken + "2020-12-25 follows 2020-12-25"},
      {"a day left out", om("\"2020-12-24\",\"2020-12-26\""), 0,
       broken + "2020-12-26 follows 2020-12-24"},
      {"an undated day that leaves one out", om("\"2020-12-24\",null,\"2020-12-27\""), 0,
       broken + "2020-12-27 follows 2020-12-24"},
      {"not a leap year", om("\"2023-02-28\",\"2023-03-01\""), 2, ""},
      {"wttr.in in order", wttr({"2021-01-05", "2021-01-06", "2021-01-07"}), 3, ""},
      {"wttr.in reversed", wttr({"2021-01-07", "2021-01-06", "2021-01-05"}), 0,
       broken + "2021-01-06 follows 2021-01-07"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Read r = ReadReply(c.reply);
    // An empty failure text marks the rows that must be read; the others must fail with exactly
    // that text.
    if (c.failure.empty()) {
      ASSERT_EQ(r.result.outcome, SERVICE_DAYS) << r.result.failure;
      EXPECT_EQ(r.result.count, c.count);
      continue;
    }
    ASSERT_EQ(r.result.outcome, SERVICE_FAILED);
    EXPECT_EQ(std::string(r.result.failure), c.failure);
    // Days before the break were in order, yet they may not remain either: a refused reply leaves
    // all ten entries empty.
    Day empty;
    EmptyDay(&empty);
    for (const Day &d : r.days) EXPECT_EQ(memcmp(&d, &empty, sizeof d), 0);
  }
}

// The first day's date, which lets the view leave out days before today: from the first
// entry of the reply, a text date or a unixtime in the place's own time; the file keeps it
// only when it is a real date from 1900 on; a page has none.
TEST(ServiceReplies, FirstDayDate) {
  // The date is a number of the form year, month, day, such as 20201224, with 0 for none. A first
  // day that is undated or before 1900 gives 0, and so does a page, whose entries are still empty
  // after the service readers have passed it on.
  struct Case {
    const char *what;
    std::string reply;
    uint32_t firstDay;
  } cases[] = {
      {"Open-Meteo, text dates",
       Reply("200 OK", OpenMeteo("\"2020-12-24\",\"2020-12-25\"", "0,0", "1,2", "0,0")), 20201224},
      {"Open-Meteo, unixtime an hour east of UTC",
       Reply("200 OK", "{\"utc_offset_seconds\":3600,\"daily\":{\"time\":[1608764400],"
                       "\"temperature_2m_max\":[1],\"temperature_2m_min\":[0]}}"),
       20201224},
      {"Open-Meteo, a date that is no day", Reply("200 OK", OpenMeteo("\"2023-02-29\"", "0", "1", "0")), 0},
      {"Open-Meteo, a date before 1900", Reply("200 OK", OpenMeteo("\"1899-12-31\"", "0", "1", "0")), 0},
      {"wttr.in", Reply("200 OK", Wttr(WttrDay("2021-01-05", "\"1\"", "\"0\"", kHours))), 20210105},
      {"a page", Reply("200 OK", "<html><body>Forecast</body></html>", "text/html"), 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Read r = ReadReply(c.reply);
    Forecast f;
    ClearForecast(&f);
    // Only the day entries are carried into the cleared record, so the date has to come from the
    // first entry itself and not from the count or the outcome of the reading.
    memcpy(f.days, r.days, sizeof f.days);
    EXPECT_EQ(FirstDayDate(&f), c.firstDay);
  }
}

} // namespace
