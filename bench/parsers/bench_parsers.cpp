// bench-parsers [DIR]: writes pages of 1 MB and 50 MB in each layout into a fresh temporary
// folder (under DIR, default /tmp), then for each page times
//   - the parser, called in this process on the open file,
//   - grep -F -c MARKER FILE > out, as a process, and the same on an empty file (its start-up),
//   - tarsel-parse SOURCE FILE > out, as a process, with its peak resident memory;
// and prints the figures side by side. The forecast stands at the end of each page, so every
// parser reads the whole page (source 0: once per label found, once more, and once for the
// details). Every time is the best of several runs. Pages are removed afterwards.
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <limits.h>
#include <random>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/settings.h"
#include "parsers/parsers.h"

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

const char *const kMarkers[3] = {
    "<!--BEGIN DAY 1-->",
    "<!---========================= Forecast ====================================--->",
    "<td bgcolor=\"#eeeeee\">&nbsp;</td>",
};

// Plausible HTML that holds none of the markers.
std::string FillerLine(std::mt19937 &rng) {
  static const char *words[] = {"weather", "forecast", "wind", "pressure", "humidity", "news",
                                "sports",  "travel",   "city", "region",   "morning",  "evening",
                                "&nbsp;",  "&copy;",   "2003", "km/h",     "hPa",      "UV"};
  static const char *open[] = {"<tr><td class=\"nav\">", "<p>", "<li><a href=\"/x/y.html\">",
                               "<div id=\"c12\">", "<td width=\"120\" valign=top>"};
  static const char *close[] = {"</td></tr>", "</p>", "</a></li>", "</div>", "</td>"};
  int k = (int)(rng() % 5);
  std::string line = open[k];
  int n = 1 + (int)(rng() % 14);
  for (int i = 0; i < n; ++i) {
    if (i) line += ' ';
    line += words[rng() % (sizeof words / sizeof words[0])];
  }
  return line + close[k];
}

std::string Forecast(int source) {
  static const char *names[10] = {"Mon", "Tue", "Wed", "Thu", "Fri",
                                  "Sat", "Sun", "Mon", "Tue", "Wed"};
  static const char *conds[10] = {"Sunny", "Partly Cloudy", "Rain", "Showers", "Thunderstorms",
                                  "Snow", "Fog", "Mostly Sunny", "Cloudy", "Rain and Snow"};
  std::string s;
  auto num = [](int v) { return std::to_string(v); };
  if (source == 0) {
    for (int d = 1; d <= 10; ++d)
      s += "<td><!--BEGIN DAY " + num(d) + "-->" + names[d - 1] + "</td>\n";
    for (int d = 1; d <= 10; ++d) {
      s += "<!--BEGIN DAY " + num(d) + " FORECAST-->" + conds[d - 1] + "<br>\n";
      s += "<!--BEGIN DAY " + num(d) + " HIGH F-->" + num(40 + d) + "&deg;</td>\n";
      s += "<!--BEGIN DAY " + num(d) + " LOW F-->" + num(20 + d) + "&deg;</td>\n";
    }
  } else if (source == 1) {
    std::string eq = std::string(25, '=');
    s += "<!---" + eq + " Forecast " + std::string(36, '=') + "--->\n";
    for (int d = 0; d < 10; ++d)
      s += std::string("<span class=\"FSnBSmDk12\">") + names[d] + "</span>\n<IMG ALT=\"" +
           conds[d] + "\" SRC=\"/i.gif\">\n";
    s += "<!---" + eq + " /Forecast " + std::string(35, '=') + "--->\n";
    s += "<!---" + eq + " Highs " + std::string(35, '=') + "--->\n";
    for (int d = 0; d < 10; ++d) s += "<span class=\"redtemps\">" + num(50 + d) + "</span>\n";
    s += "</table>\n<!---" + eq + " /Highs " + std::string(34, '=') + "--->\n";
    s += "<!---" + eq + " Lows " + std::string(36, '=') + "--->\n";
    for (int d = 0; d < 10; ++d) s += "<span class=\"greytemps\">" + num(30 + d) + "</span>\n";
    s += "</table>\n<!---" + eq + " /Lows " + std::string(35, '=') + "--->\n";
  } else {
    s += "<tr>\n<td bgcolor=\"#eeeeee\">&nbsp;</td>\n";
    for (int d = 0; d < 10; ++d) s += std::string("<td><b>") + num(d) + "</b><br>" + names[d] + "</td>\n";
    s += "</tr>\n<tr>\n";
    for (int d = 0; d < 10; ++d) s += "<td align=center>+" + num(d) + "</td>\n";
    s += "</tr>\n<tr>\n";
    for (int d = 0; d < 10; ++d) s += "<td align=center>-" + num(d) + "</td>\n";
    s += "</tr>\n";
    for (int d = 0; d < 10; ++d) s += std::string("<img alt=\"") + conds[d] + "\">\n";
  }
  return s;
}

bool WritePage(const std::string &path, int source, size_t size, bool crlf) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  std::mt19937 rng(1000 + source);
  std::string eol = crlf ? "\r\n" : "\n";
  std::string head = "HTTP/1.0 200 OK" + eol + "Content-Type: text/html" + eol + eol;
  std::string tail = Forecast(source);
  if (crlf) {
    std::string t;
    for (char c : tail) t += c == '\n' ? eol : std::string(1, c);
    tail = t;
  }
  size_t written = head.size();
  fwrite(head.data(), 1, head.size(), f);
  std::string chunk;
  while (written + tail.size() < size) {
    chunk = FillerLine(rng) + eol;
    if (written + chunk.size() + tail.size() > size) chunk.resize(size - written - tail.size());
    fwrite(chunk.data(), 1, chunk.size(), f);
    written += chunk.size();
  }
  fwrite(tail.data(), 1, tail.size(), f);
  return fclose(f) == 0;
}

struct ChildResult {
  double ms = -1;
  long maxRssKb = -1;
  int status = -1;
};

ChildResult RunChild(const std::vector<std::string> &args, const std::string &out) {
  ChildResult r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char *> argv;
  for (const std::string &a : args) argv.push_back((char *)a.c_str());
  argv.push_back(nullptr);
  auto t0 = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&fa);
    return r;
  }
  int status;
  struct rusage ru;
  wait4(pid, &status, 0, &ru);
  r.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  r.maxRssKb = ru.ru_maxrss;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  posix_spawn_file_actions_destroy(&fa);
  return r;
}

// The fastest of several runs: the one least disturbed by the rest of the machine.
double Best(const std::vector<double> &v) {
  return v.empty() ? -1 : *std::min_element(v.begin(), v.end());
}

int16_t ParseFile(int source, const std::string &path, Day *days) {
  FILE *f = fopen(path.c_str(), "r");
  if (!f) return -1;
  for (int i = 0; i < FORECAST_DAYS; ++i) EmptyDay(&days[i]);
  int16_t n = (source == 0   ? ParseSource0Page(f, days)
               : source == 1 ? ParseSource1Page(f, days)
                             : ParseSource2Page(f, days))
                  .dayCount;
  fclose(f);
  return n;
}

std::string SelfDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = '\0';
  std::string s(buf);
  return s.substr(0, s.rfind('/'));
}

} // namespace

int main(int argc, char **argv) {
  std::string base = argc > 1 ? argv[1] : "/tmp";
  std::string dirTemplate = base + "/tarsel-bench-XXXXXX";
  if (!mkdtemp(dirTemplate.data())) {
    perror("mkdtemp");
    return 1;
  }
  const std::string dir = dirTemplate;
  const std::string tool = SelfDir() + "/tarsel-parse";
  const std::string out = dir + "/out.txt";
  const std::string empty = dir + "/empty.html";
  fclose(fopen(empty.c_str(), "w"));

  // grep's own start-up, to be taken off its times.
  std::vector<double> g0;
  for (int i = 0; i < 200; ++i) g0.push_back(RunChild({"grep", "-F", "-c", "-e", kMarkers[1], empty}, out).ms);
  double grepStart = Best(g0);
  std::vector<double> t0;
  for (int i = 0; i < 20; ++i) t0.push_back(RunChild({tool, "1", empty}, out).ms);
  double toolStart = Best(t0);
  printf("start-up on an empty page: grep %.2f ms, tarsel-parse %.2f ms (taken off as 'net')\n\n",
         grepStart, toolStart);
  printf("%-6s %-5s %-5s %5s | %9s %9s %7s | %9s %9s | %10s %10s | %s\n", "layout", "size",
         "ends", "reads", "parser", "per read", "MB/s", "grep", "grep net", "tool net",
         "tool RSS", "parser per read / grep net");

  struct Row {
    int source;
    size_t mb;
    bool crlf;
  };
  std::vector<Row> rows;
  for (int s = 0; s < 3; ++s) {
    rows.push_back({s, 1, false});
    rows.push_back({s, 50, false});
    rows.push_back({s, 50, true});
  }
  bool allOk = true;
  for (const Row &row : rows) {
    std::string page = dir + "/page" + std::to_string(row.source) + "-" + std::to_string(row.mb) +
                       (row.crlf ? "-crlf" : "") + ".html";
    if (!WritePage(page, row.source, row.mb * 1000 * 1000, row.crlf)) {
      perror(page.c_str());
      return 1;
    }
    int reps = row.mb == 1 ? 200 : 7;
    // Warm the page cache for both readers.
    RunChild({"grep", "-F", "-c", "-e", kMarkers[row.source], page}, out);

    Day days[FORECAST_DAYS];
    std::vector<double> parse, grep, toolMs;
    int16_t n = 0;
    for (int i = 0; i < reps; ++i) {
      auto a = Clock::now();
      n = ParseFile(row.source, page, days);
      parse.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    }
    for (int i = 0; i < reps; ++i)
      grep.push_back(RunChild({"grep", "-F", "-c", "-e", kMarkers[row.source], page}, out).ms);
    long rss = 0;
    for (int i = 0; i < (row.mb == 1 ? 10 : 3); ++i) {
      ChildResult c = RunChild({tool, std::to_string(row.source), page}, out);
      toolMs.push_back(c.ms);
      rss = std::max(rss, c.maxRssKb);
      if (c.status != 0) allOk = false;
    }
    if (n != 10) {
      fprintf(stderr, "page %s gave %d days, not 10\n", page.c_str(), n);
      allOk = false;
    }
    // Source 0 reads the page once per label found, once more for the next label unless ten
    // were found, and once for the details.
    int reads = row.source == 0 ? n + (n < 10 ? 1 : 0) + 1 : 1;
    double p = Best(parse), g = Best(grep), gNet = std::max(0.01, g - grepStart);
    double perRead = p / reads;
    double mbps = (double)row.mb * reads / (p / 1000.0);
    printf("%-6d %3zuMB %-5s %5d | %7.2fms %7.2fms %7.0f | %7.2fms %7.2fms | %8.2fms %8ldKB | %.2fx\n",
           row.source, row.mb, row.crlf ? "CRLF" : "LF", reads, p, perRead, mbps, g, gNet,
           Best(toolMs) - toolStart, rss, perRead / gNet);
    fflush(stdout);
    unlink(page.c_str());
  }
  unlink(out.c_str());
  unlink(empty.c_str());
  rmdir(dir.c_str());
  return allOk ? 0 : 1;
}
