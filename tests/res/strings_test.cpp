// The string table, by what must hold of it rather than a copy of it: every string the
// program names loads, whole, from the table; each format takes the arguments its callers
// pass; the request template and the default page URLs have the shape the refresh needs.
#include <gtest/gtest.h>
#include <string.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "os2.h"
#include "res/resids.h"

namespace {

const std::string kSourceDir = TARSEL_SOURCE_DIR;

std::string Slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program's own code: every C and C++ file outside the tests, the benchmarks, the fuzz
// targets and the build folders.
std::vector<std::string> ProgramSources() {
  std::vector<std::string> files;
  std::string cmd = "cd '" + kSourceDir +
                    "' && find app config core net parsers platform res tools -type f "
                    "\\( -name '*.cpp' -o -name '*.c' -o -name '*.h' \\)";
  FILE *p = popen(cmd.c_str(), "r");
  char line[4096];
  while (p && fgets(line, sizeof line, p)) {
    std::string f(line);
    while (!f.empty() && (f.back() == '\n' || f.back() == '\r')) f.pop_back();
    if (f != "res/resids.h") files.push_back(f);
  }
  if (p) pclose(p);
  return files;
}

// The string ids by name, as res/resids.h defines them.
std::map<std::string, ULONG> StringIdsByName() {
  std::map<std::string, ULONG> ids;
  std::string text = Slurp(kSourceDir + "/res/resids.h");
  std::regex define(R"(#define\s+(IDS_\w+)\s+(\d+))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), define); it != std::sregex_iterator(); ++it)
    ids[(*it)[1]] = (ULONG)std::stoul((*it)[2]);
  return ids;
}

// The string `id` loaded into a buffer larger than any the program uses; its length, or -1.
std::string LoadWhole(ULONG id, LONG *length) {
  char buf[1024];
  memset(buf, 0x55, sizeof buf);
  *length = WinLoadString(NULLHANDLE, NULLHANDLE, id, sizeof buf, buf);
  return *length > 0 ? std::string(buf, (size_t)*length) : std::string();
}

// Every id in the range the resources use that has a string.
std::vector<ULONG> IdsWithAString() {
  std::vector<ULONG> ids;
  for (ULONG id = 0; id <= 1000; ++id) {
    char buf[8];
    if (WinLoadString(NULLHANDLE, NULLHANDLE, id, sizeof buf, buf) > 0) ids.push_back(id);
  }
  return ids;
}

// The default page URLs: the host is each source's own web server, the path is fixed.
struct UrlCase {
  ULONG id;
  const char *domain; // the site the hosts page names for the source
  const char *path;
};
const UrlCase kUrls[] = {
    {IDS_URL0, "usatoday.com", "/weather/basemaps/europe/nw260630.htm"},
    {IDS_URL1, "cnn.com", "/WEATHER/eu/Russia/St.PetersburgULLL.html"},
    {IDS_URL2, "rambler.ru", "/db/weather/index.html?id=248"},
};

std::string Load(ULONG id, LONG *returned) {
  char buf[256];
  memset(buf, 0x55, sizeof buf);
  *returned = WinLoadString(NULLHANDLE, NULLHANDLE, id, sizeof buf, buf);
  return std::string(buf, strnlen(buf, sizeof buf));
}


// Every IDS_ name in the program's code is defined and loads a string that fits the
// program's string buffers whole. (The parsers load their markers by range, from the first
// id on; the parser tests fail with "Could not load string" when one is missing.)
TEST(StringTable, EveryStringTheProgramNamesLoadsWhole) {
  std::map<std::string, ULONG> ids = StringIdsByName();
  ASSERT_GT(ids.size(), 20u) << "res/resids.h was not read";
  std::set<std::string> used;
  std::regex name(R"(\bIDS_[A-Z0-9_]+\b)");
  std::vector<std::string> files = ProgramSources();
  ASSERT_GT(files.size(), 20u) << "the program's sources were not found under " << kSourceDir;
  for (const std::string &f : files) {
    std::string text = Slurp(kSourceDir + "/" + f);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
      used.insert(it->str());
  }
  EXPECT_GT(used.size(), 20u);
  for (const std::string &n : used) {
    SCOPED_TRACE(n);
    auto at = ids.find(n);
    if (at == ids.end()) {
      ADD_FAILURE() << n << " is used but res/resids.h does not define it";
      continue;
    }
    LONG length = 0;
    std::string text = LoadWhole(at->second, &length);
    EXPECT_GT(length, 0) << "string " << at->second << " has no text";
    EXPECT_LT(length, 256) << "string " << at->second << " does not fit a 256-byte buffer";
    EXPECT_EQ(text.find('\0'), std::string::npos);
  }
}

// What a caller passes after the format, as the arguments arrive after the default
// promotions: an int (from a char, short or int), an unsigned long, or a text.
enum Arg { INT, ULONGARG, TEXT };

// The conversions of a printf format, in order, each as the argument it takes; false for a
// conversion this program never uses.
bool Conversions(const std::string &format, std::vector<Arg> *out, std::string *why) {
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    size_t j = i + 1;
    if (j < format.size() && format[j] == '%') {
      i = j;
      continue;
    }
    while (j < format.size() && strchr("-+ #0", format[j])) ++j;
    while (j < format.size() && isdigit((unsigned char)format[j])) ++j;
    if (j < format.size() && format[j] == '.') {
      ++j;
      while (j < format.size() && isdigit((unsigned char)format[j])) ++j;
    }
    std::string length;
    while (j < format.size() && strchr("hlzjtL", format[j])) length += format[j++];
    if (j >= format.size()) {
      *why = "a conversion cut off at the end";
      return false;
    }
    char c = format[j];
    if ((c == 'd' || c == 'i') && (length.empty() || length == "h" || length == "hh"))
      out->push_back(INT);
    else if ((c == 'u' || c == 'x') && length == "l")
      out->push_back(ULONGARG);
    else if (c == 's' && length.empty())
      out->push_back(TEXT);
    else {
      *why = "the conversion %" + length + c;
      return false;
    }
    i = j;
  }
  return true;
}

// The arguments each format's callers pass after it, taken from the calls: FailWith and
// FormatFailure pass the arguments after the words, snprintf those after the format.
struct Callers {
  ULONG id;
  std::vector<Arg> args;
  const char *where;
};
const Callers kCallers[] = {
    {IDS_NOPROCEDURE, {TEXT, TEXT}, "tcpip.cpp, tls.cpp: the procedure's and the module's names"},
    {IDS_BADHOSTLOOKUP, {INT}, "fetchsteps.cpp: the look-up's code"},
    {IDS_SOCKETERROR, {INT}, "fetchsteps.cpp FailSocketCall: sock_errno()"},
    {IDS_BINDERROR, {INT}, "FailSocketCall"},
    {IDS_CONNECTERROR, {INT}, "FailSocketCall"},
    {IDS_SENDERROR, {INT}, "FailSocketCall, fetchtls.cpp"},
    {IDS_RECVERROR, {INT}, "FailSocketCall, fetchtls.cpp"},
    {IDS_CREATETHREAD, {ULONGARG}, "fetch.cpp: (unsigned long)rc"},
    {IDS_FOPENERROR, {INT}, "fetchrun.cpp FailFile: errno"},
    {IDS_QUERYCTRYINFO, {ULONGARG}, "fetchsteps.cpp: (unsigned long)rc"},
    {IDS_ALLOCRECORD, {INT}, "view.cpp: (int)WinGetLastError"},
    {IDS_SAVEFAILED, {TEXT, ULONGARG}, "settings.cpp: the file's name, (unsigned long)rc"},
    {IDS_REPLYTOOLONG, {INT}, "fetchsteps.cpp: REPLY_HEADER_LIMIT"},
    {IDS_REPLYLENGTH, {INT}, "fetchsteps.cpp: 0"},
    {IDS_REPLYCHUNKS, {INT}, "fetchsteps.cpp: 0"},
    {IDS_REPLYCUTSHORT, {INT}, "fetchsteps.cpp: the body's bytes, as an int"},
    {IDS_URLBADPORT, {TEXT}, "fetchsteps.cpp: the URL"},
    {IDS_URLBADSCHEME, {TEXT}, "fetchsteps.cpp: the URL"},
    {IDS_NOPLACE, {TEXT}, "placelookup.cpp: the name typed"},
    {IDS_NOPLACEIN, {TEXT, TEXT}, "placelookup.cpp: the name and the qualifier typed"},
    {IDS_POSITIONRANGE, {TEXT}, "placelookup.cpp: the field's text"},
    {IDS_PLACESEARCH, {TEXT}, "placelookup.cpp: the search's failure in words"},
    {IDS_URLTOOLONG, {TEXT}, "placelookup.cpp: the field's text"},
    {IDS_URLNOHOST, {TEXT}, "fetchsteps.cpp: the URL"},
    {IDS_LOCALTIME, {TEXT, TEXT, INT, INT, INT}, "dates.cpp: weekday, month, day, hour, minute"},
    {IDS_FORECASTOF, {TEXT}, "mainwnd.cpp, panel.cpp: the local time"},
    {IDS_DAYLABEL, {TEXT, TEXT, INT}, "dates.cpp: weekday, month, day of the month"},
    {IDS_DAYDETAILSTITLE, {TEXT}, "daydetails.cpp: the day's name"},
    {IDS_TIP_TODAY, {TEXT, TEXT, TEXT}, "panel.cpp: today's condition, high and low"},
    {IDS_TIP_RAIN, {INT}, "panel.cpp: today's chance of rain, rounded"},
    {IDS_RAINLIKELY, {TEXT, INT}, "rainnotice.cpp: the hour as HH:MM, the chance"},
    {IDS_NOW, {TEXT}, "view.cpp: the weather now's parts"},
    {IDS_NOW_AT, {TEXT, TEXT}, "view.cpp: its time, the weather now's parts"},
    {IDS_FEELSLIKE, {TEXT}, "view.cpp: the temperature it feels like"},
    {IDS_REQUEST, {TEXT, TEXT, TEXT, INT}, "fetchsteps.cpp: URL or path, \"Proxy-\" or \"\", host, port"},
    {IDS_S0_DAY, {INT}, "source0.cpp: (short) day number"},
    {IDS_S0_FORECAST, {INT}, "source0.cpp: (short) day number"},
    {IDS_S0_ICON, {INT}, "source0.cpp: (short) day number"},
    {IDS_S0_HIGH, {INT}, "source0.cpp: (short) day number"},
    {IDS_S0_LOW, {INT}, "source0.cpp: (short) day number"},
    {IDS_TLSSETUP, {TEXT}, "fetchtls.cpp: the host"},
    {IDS_TLSHANDSHAKE, {TEXT, TEXT}, "fetchtls.cpp: host, detail"},
    {IDS_TLSCLOSED, {TEXT}, "fetchtls.cpp: the host"},
    {IDS_TLSEXPIRED, {TEXT, TEXT}, "fetchtls.cpp: host, detail"},
    {IDS_TLSNOTYETVALID, {TEXT, TEXT}, "fetchtls.cpp: host, detail"},
    {IDS_TLSUNTRUSTED, {TEXT, TEXT}, "fetchtls.cpp: host, detail"},
    {IDS_TLSWRONGNAME, {TEXT, TEXT}, "fetchtls.cpp: host, detail"},
    {IDS_TLSCERTIFICATE, {TEXT, TEXT}, "fetchtls.cpp: host, detail"},
    {IDS_TLSTRUNCATED, {TEXT}, "fetchtls.cpp: the host"},
    {IDS_TLSERROR, {TEXT, TEXT}, "fetchtls.cpp: host, detail"},
    {IDS_TUNNELREQUEST, {TEXT, INT, TEXT, INT}, "fetchtls.cpp: host, port, host, port"},
    {IDS_TUNNELREFUSED, {TEXT, INT, TEXT}, "fetchtls.cpp: host, port, the proxy's status line"},
    {IDS_REDIRECTTOHTTP, {TEXT}, "redirect.cpp: the next URL"},
    {IDS_REDIRECTLOOP, {TEXT}, "redirect.cpp: the next URL"},
    {IDS_REDIRECTLIMIT, {INT, TEXT}, "redirect.cpp: MAX_REDIRECTS, the next URL"},
    {IDS_REDIRECTBAD, {TEXT}, "redirect.cpp: the Location or the next URL"},
    {IDS_REDIRECTTOPRIVATE, {TEXT, TEXT}, "redirect.cpp: the next URL, its address or host"},
    {IDS_REDIRECTSCHEME, {TEXT}, "redirect.cpp: the Location"},
    {IDS_REPLYTOOLARGE, {INT}, "fetchsteps.cpp: the limit in MB"},
    {IDS_DAYSOUTOFORDER, {TEXT, TEXT}, "services.cpp: the two dates, later and earlier"},
    {IDS_GETURL, {TEXT}, "fetchsteps.cpp: the URL fetched"},
    {IDS_JSONUNREADABLE, {TEXT}, "services.cpp: json-c's error or \"cut short\""},
    {IDS_GEOUNREADABLE, {TEXT}, "geocoding.cpp: json-c's error or \"cut short\""},
    {IDS_UNKNOWN_OPTION, {TEXT}, "cmdline.cpp Refuse: the argument as shown"},
    {IDS_NOT_AN_OPTION, {TEXT}, "cmdline.cpp Refuse: the argument as shown"},
    {IDS_CANNOT_WRITE_OUT, {TEXT}, "cmdline.cpp Refuse: \"\""},
    {IDS_LOCK_UNTRUSTED, {TEXT, ULONGARG, TEXT}, "onecopy.cpp Refuse: the file's name, rc, words"},
    {IDS_IN_USE_BY_OTHER_USER, {TEXT, ULONGARG, TEXT}, "onecopy.cpp Refuse"},
    {IDS_COPY_DOES_NOT_ANSWER, {TEXT, ULONGARG, TEXT}, "onecopy.cpp Refuse"},
    {IDS_NO_DISPLAY, {TEXT, TEXT}, "main.cpp SayWhyNoDisplay: the display's name, the path"},
    {IDS_X_NOT_OPENED, {TEXT, TEXT}, "main.cpp SayWhyNoDisplay"},
    {IDS_WAYLAND_UNREACHABLE, {TEXT, TEXT}, "main.cpp SayWhyNoDisplay"},
};

// Each format reads, in order, arguments of the kinds its callers pass, and no more than
// they pass (a caller may pass one that a format leaves unread, as the reply faults' 0).
// Every string with a conversion in it has its callers listed here, so a new format is
// checked too.
TEST(StringTable, EachFormatTakesTheArgumentsItsCallersPass) {
  std::map<ULONG, const Callers *> callers;
  for (const Callers &c : kCallers) callers[c.id] = &c;
  for (ULONG id : IdsWithAString()) {
    SCOPED_TRACE("string " + std::to_string(id));
    LONG length = 0;
    std::string format = LoadWhole(id, &length);
    std::vector<Arg> takes;
    std::string why;
    EXPECT_TRUE(Conversions(format, &takes, &why)) << why << " in \"" << format << "\"";
    auto at = callers.find(id);
    if (at == callers.end()) {
      EXPECT_TRUE(takes.empty()) << "\"" << format << "\" has conversions, but no callers listed";
      continue;
    }
    const std::vector<Arg> &passed = at->second->args;
    SCOPED_TRACE(at->second->where);
    ASSERT_LE(takes.size(), passed.size()) << "\"" << format << "\" reads more than is passed";
    for (size_t k = 0; k < takes.size(); ++k)
      EXPECT_EQ(takes[k], passed[k]) << "argument " << k + 1 << " of \"" << format << "\"";
  }
  for (const Callers &c : kCallers) {
    LONG length = 0;
    LoadWhole(c.id, &length);
    EXPECT_GT(length, 0) << "string " << c.id << " (" << c.where << ") has no text";
  }
}

TEST(StringTable, RequestTemplateEndsInAnEmptyLine) {
  LONG n;
  std::string req = Load(IDS_REQUEST, &n);
  ASSERT_EQ(n, 95);
  EXPECT_EQ(req.substr(req.size() - 4), "\r\n\r\n");
  // An empty second argument must leave a plain connection header.
  EXPECT_NE(req.find("\r\n%sConnection: Keep-Alive\r\n"), std::string::npos);
  char out[512];
  snprintf(out, sizeof out, req.c_str(), "/x", "", "host", 80);
  EXPECT_STREQ(out,
               "GET /x HTTP/1.0\r\nUser-Agent: Wget/1.5.3\r\nConnection: Keep-Alive\r\n"
               "Host: host:80\r\nAccept: */*\r\n\r\n");
}

TEST(StringTable, DefaultUrlsNameEachSourcesServerAndPath) {
  for (const UrlCase &c : kUrls) {
    SCOPED_TRACE("string " + std::to_string(c.id));
    LONG n;
    std::string url = Load(c.id, &n);
    ASSERT_EQ(n, (LONG)url.size());
    ASSERT_EQ(url.rfind("http://", 0), 0u) << url;
    std::string rest = url.substr(7);
    size_t slash = rest.find('/');
    ASSERT_NE(slash, std::string::npos);
    std::string host = rest.substr(0, slash);
    EXPECT_EQ(rest.substr(slash), c.path);
    // The host is the site itself or one of its servers.
    std::string domain = c.domain;
    EXPECT_TRUE(host == domain || (host.size() > domain.size() &&
                                   host.compare(host.size() - domain.size() - 1, std::string::npos,
                                                "." + domain) == 0))
        << host;
    EXPECT_EQ(url.find_first_of(" \t\r\n"), std::string::npos);
  }
}

} // namespace
