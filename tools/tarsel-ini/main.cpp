// tarsel-ini FILE                          prints every field of a settings file by name
// tarsel-ini FILE set field=value ...      sets fields, starting from the defaults when FILE
//                                          does not exist yet
// tarsel-ini --codepage N FILE set ...     the same, with texts stored in code page N
// tarsel-ini where [PROGRAM]               prints the name of the settings file that the
//                                          Tarsel executable PROGRAM (by default the one
//                                          beside this tool) uses: beside it in a portable
//                                          folder, under ~/.config/tarsel/ when installed
//
// The file is the raw 1678-byte image of the settings record, followed by a chain of chunks:
// first TRSX, which holds lastRefresh, firstDay and refreshInterval; TRSO, with the options
// (windUnit, rainUnit, showInPanel, closeToPanel, rainHours, rainChance), shown with their
// defaults when the file has none; TRSW, the forecast's values beyond the record (each day's
// weather code, condition words, rain, wind, sunrise and sunset, the hours, the weather
// now), shown when the file has it and kept as it is by a set; then any the program does not
// know, which are listed (tag, version, size) and kept as they are by a set. The password is
// never shown,
// only its length, and cannot be set: a secret on a command line is visible to every user.
// Texts are given in UTF-8 and stored in the code page the program runs under: the one
// --codepage names, or else the one CODEPAGE and the locale give it, by the program's own
// rule. A character that code page cannot hold is refused and named.
// A write goes to a sibling temporary file that is renamed over FILE, so FILE is either
// the old image or the new one; on any error it is left exactly as it was.
//
// Exit codes: 0 done; 1 the file could not be read or written; 2 bad arguments.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/tarsel.h"
#include "core/dates.h"
#include "core/settings.h"
#include "core/settingsfile.h"
#include "core/units.h"
#include "tools/common/textout.h"
#include "os2.h"
#include "core/reasons.h"
#include "platform/dos/host.h"
#include "platform/dos/paths.h"
#include "platform/nls/nls.h"
#include "platform/pm/catalog.h"
#include "res/resids.h"

namespace {

const size_t kRecordSize = sizeof(SettingsRecord);
const size_t kFileLimit = SETTINGS_FILE_LIMIT;

// The file as the program reads and writes it: the record as it stands, TRSX's fields and
// the chunks the program does not know.
struct Image {
  SettingsRecord record;
  SettingsExtension extension;
  SettingsOptions options;
  ForecastWeather weather;
  bool weatherUsed;
  KeptChunks kept;
  size_t keptCount;
  size_t droppedBytes;
};

[[noreturn]] void Fail(int code, const std::string &message) {
  fprintf(stderr, "tarsel-ini: %s\n", message.c_str());
  exit(code);
}

void Usage() {
  fprintf(stderr,
          "usage: tarsel-ini FILE\n"
          "       tarsel-ini [--codepage N] FILE set field=value [field=value...]\n"
          "       tarsel-ini where [PROGRAM]   (the settings file PROGRAM uses; by default\n"
          "                                    the tarsel beside this tool)\n"
          "settable fields: source url[0] url[1] url[2] showIcon charsetCodepage celsius\n"
          "                 dayCount viewCommand proxyHost proxyPort proxyUser windowX windowY\n"
          "                 lastRefresh (UTC seconds, 0: never) firstDay (YYYY-MM-DD, 0: not\n"
          "                 known) refreshInterval (minutes, 0: never) windUnit (0 km/h,\n"
          "                 1 m/s, 2 mph, 3 knots, 4 Beaufort) rainUnit (0 mm, 1 inches)\n"
          "                 showInPanel closeToPanel rainHours (0: no rain notice, up to 12)\n"
          "                 rainChance (percent, 1 to 100)\n"
          "texts are UTF-8, stored in code page N (by default the one CODEPAGE or the\n"
          "locale gives the program)\n");
  exit(2);
}

// ---- printing --------------------------------------------------------------------------

std::vector<std::string> notes;

// A text up to its NUL; a field without one is shown whole, with a note.
std::string Text(const std::string &name, const char *field, size_t size) {
  const void *nul = memchr(field, 0, size);
  size_t n = nul ? (size_t)((const char *)nul - field) : size;
  if (!nul) notes.push_back(name + " has no terminator inside its " + std::to_string(size) + " bytes");
  return textout::Escape(field, n);
}

std::string DateText(uint32_t date) {
  if (date == 0) return "0";
  char text[16];
  snprintf(text, sizeof text, "%04u-%02u-%02u", date / 10000, date / 100 % 100, date % 100);
  return text;
}

// Minutes after local midnight as "HH:MM" (a 25-hour day's last hour is 24:00); -1, not
// known, as it stands.
std::string MinuteText(int minute) {
  if (minute < 0) return std::to_string(minute);
  char text[16];
  snprintf(text, sizeof text, "%02d:%02d", minute / 60, minute % 60);
  return text;
}

void Print(const Image &image) {
  const SettingsRecord &s = image.record;
  std::vector<std::pair<std::string, std::string>> lines;
  auto add = [&](const std::string &name, const std::string &value) { lines.emplace_back(name, value); };
  add("source", std::to_string(s.source));
  for (int i = 0; i < SOURCE_COUNT; ++i) {
    std::string name = "url[" + std::to_string(i) + "]";
    add(name, Text(name, s.url[i], sizeof s.url[i]));
  }
  add("showIcon", std::to_string(s.showIcon));
  add("charsetCodepage", std::to_string(s.charsetCodepage));
  add("celsius", std::to_string(s.celsius));
  int dayCount = s.forecast.dayCount;
  add("dayCount", std::to_string(dayCount));
  int shown = dayCount;
  if (dayCount < 0 || dayCount > FORECAST_DAYS) {
    notes.push_back("dayCount " + std::to_string(dayCount) + " is outside 0.." +
                    std::to_string(FORECAST_DAYS) + "; all " + std::to_string(FORECAST_DAYS) +
                    " days shown");
    shown = FORECAST_DAYS;
  }
  for (int i = 0; i < shown; ++i) {
    const ForecastDay &d = s.forecast.days[i];
    std::string p = "day[" + std::to_string(i) + "].";
    add(p + "dayName", Text(p + "dayName", d.dayName, sizeof d.dayName));
    add(p + "condition", Text(p + "condition", d.condition, sizeof d.condition));
    add(p + "conditionClass", std::to_string(d.conditionClass));
    add(p + "high", textout::Float(d.high));
    add(p + "low", textout::Float(d.low));
  }
  add("viewCommand", std::to_string(s.viewCommand));
  add("proxyHost", Text("proxyHost", s.proxyHost, sizeof s.proxyHost));
  add("proxyPort", std::to_string(s.proxyPort));
  add("proxyUser", Text("proxyUser", s.proxyUser, sizeof s.proxyUser));
  size_t pw = strnlen(s.proxyPassword, sizeof s.proxyPassword);
  add("proxyPassword", "(length " + std::to_string(pw) + ")");
  add("windowX", std::to_string(s.windowX));
  add("windowY", std::to_string(s.windowY));
  add("statusText", Text("statusText", s.statusText, sizeof s.statusText));
  add("lastRefreshFailed", std::to_string(s.lastRefreshFailed));
  add("lastRefresh", std::to_string(image.extension.lastRefresh));
  add("firstDay", DateText(image.extension.firstDay));
  add("refreshInterval", std::to_string(image.extension.refreshInterval));
  const SettingsOptions &o = image.options;
  add("windUnit", std::to_string(o.windUnit));
  add("rainUnit", std::to_string(o.rainUnit));
  add("showInPanel", std::to_string(o.showInPanel));
  add("closeToPanel", std::to_string(o.closeToPanel));
  add("rainHours", std::to_string(o.rainHours));
  add("rainChance", std::to_string(o.rainChance));
  if (image.weatherUsed) {
    const ForecastWeather &w = image.weather;
    for (int i = 0; i < w.dayCount; ++i) {
      const WeatherDay &d = w.days[i];
      std::string p = "day[" + std::to_string(i) + "].";
      add(p + "weatherCode", std::to_string(d.weatherCode));
      add(p + "conditionWords", std::to_string(d.conditionWords));
      add(p + "precipitation", textout::Float(d.precipitation));
      add(p + "precipitationChance", textout::Float(d.precipitationChance));
      add(p + "windSpeed", textout::Float(d.windSpeed));
      add(p + "windDirection", textout::Float(d.windDirection));
      add(p + "sunrise", MinuteText(d.sunrise));
      add(p + "sunset", MinuteText(d.sunset));
    }
    add("hourCount", std::to_string(w.hourCount));
    for (int i = 0; i < w.hourCount; ++i) {
      const WeatherHour &h = w.hours[i];
      add("hour[" + std::to_string(i) + "]",
          DateText(h.date) + " " + MinuteText(h.minute) + " temperature " +
              textout::Float(h.temperature) + " precipitation " + textout::Float(h.precipitation) +
              " precipitationChance " + textout::Float(h.precipitationChance) + " windSpeed " +
              textout::Float(h.windSpeed) + " windDirection " + textout::Float(h.windDirection) +
              " weatherCode " + std::to_string(h.weatherCode));
    }
    const WeatherNow &n = w.now;
    add("now.known", std::to_string(n.known));
    if (n.known) {
      add("now.time", std::to_string(n.time));
      add("now.temperature", textout::Float(n.temperature));
      add("now.feelsLike", textout::Float(n.feelsLike));
      add("now.windSpeed", textout::Float(n.windSpeed));
      add("now.windDirection", textout::Float(n.windDirection));
      add("now.humidity", textout::Float(n.humidity));
      add("now.weatherCode", std::to_string(n.weatherCode));
      add("now.isDay", std::to_string(n.isDay));
    }
  }
  // The chunks the program does not know: kept by its saves, and by a set here.
  size_t at = 0;
  for (size_t i = 0; i < image.keptCount; ++i) {
    ChunkView chunk;
    if (ReadChunk(image.kept.bytes + at, image.kept.size - at, &chunk) != CHUNK_SOUND) break;
    at += chunk.size;
    bool ownTag = false;
    for (const char *tag : {SETTINGS_BLOCK_TAG, OPTIONS_BLOCK_TAG, WEATHER_BLOCK_TAG})
      ownTag = ownTag || memcmp(chunk.header.tag, tag, sizeof chunk.header.tag) == 0;
    add("chunk[" + std::to_string(i) + "]",
        textout::Escape(chunk.header.tag, sizeof chunk.header.tag) + " version " +
            std::to_string(chunk.header.version) + ", " + std::to_string(chunk.size) +
            " bytes: " + (ownTag ? "a later version, not read" : "not known, kept as it is"));
  }
  for (const auto &n : notes) printf("note: %s\n", n.c_str());
  for (const auto &[name, value] : lines) printf("%s %s\n", name.c_str(), value.c_str());
}

// ---- reading ---------------------------------------------------------------------------

// Reads FILE into *image the way the program does: its first bytes fill the record and the
// rest stays zero; TRSX is used when it is sound (*blockUsed), and the chunks the program does
// not know are kept. Returns false when the file does not exist; other failures end the tool.
bool Read(const char *path, Image *image, size_t *fileSize, bool *blockUsed, int failCode) {
  memset(image, 0, sizeof *image);
  static char bytes[kFileLimit];
  memset(bytes, 0, sizeof bytes);
  // Never waiting, should a pipe stand under the name: it is refused just below.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    Fail(failCode, std::string("cannot open ") + path + ": " + strerror(errno));
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    Fail(failCode, std::string(path) + " is not a regular file");
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  size_t got = 0;
  while (got < kFileLimit) {
    ssize_t n = read(fd, bytes + got, kFileLimit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      close(fd);
      Fail(failCode, std::string("cannot read ") + path + ": " + strerror(e));
    }
    if (n == 0) break;
    got += (size_t)n;
  }
  close(fd);
  memcpy(&image->record, bytes, kRecordSize);
  ChunkChain chain;
  if (!ReadChunkChain((const unsigned char *)bytes + kRecordSize,
                      got > kRecordSize ? got - kRecordSize : 0, &chain))
    Fail(failCode, "out of memory");
  image->extension = chain.extension;
  image->options = chain.options;
  image->weather = chain.weather;
  image->weatherUsed = chain.weatherUsed != 0;
  image->kept = chain.kept;
  image->keptCount = chain.keptCount;
  image->droppedBytes = chain.droppedBytes;
  *blockUsed = chain.extensionUsed != 0;
  *fileSize = (size_t)st.st_size;
  return true;
}

void Defaults(Image *image) {
  memset(image, 0, sizeof *image);
  Settings defaults;
  DefaultSettings(&defaults);
  static Forecast none;
  ClearForecast(&none);
  ModelsToRecord(&defaults, &none, nullptr, &image->record, &image->extension);
  ModelsToChunks(&defaults, &none, &image->options, &image->weather);
}

// ---- setting ---------------------------------------------------------------------------

bool ParseInt(std::string_view v, long long lo, long long hi, long long *out) {
  if (v.empty()) return false;
  long long x = 0;
  auto r = std::from_chars(v.data(), v.data() + v.size(), x);
  if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return false;
  if (x < lo || x > hi) return false;
  *out = x;
  return true;
}

enum class Kind { Number, Text, Date };
struct Field {
  const char *name;
  Kind kind;
  long long lo, hi;        // numbers
  bool noSpaces;           // a host name (a source field may hold a place, and the refresh
                           // percent-encodes a space in a URL)
  void (*setNumber)(Image *, long long);
  char *(*text)(SettingsRecord *, size_t *size);
};

#define NUM(n, lo, hi, expr)                                               \
  {n, Kind::Number, lo, hi, false, [](Image *image, long long v) {          \
     [[maybe_unused]] SettingsRecord *s = &image->record;                   \
     [[maybe_unused]] SettingsExtension *x = &image->extension;             \
     [[maybe_unused]] SettingsOptions *o = &image->options;                 \
     expr;                                                                  \
   }, nullptr}
#define TXT(n, nospace, fld)                                                  \
  {n, Kind::Text, 0, 0, nospace, nullptr, [](SettingsRecord *s, size_t *size) { \
     *size = sizeof(s->fld);                                                  \
     return s->fld;                                                           \
   }}

// The last second of the year 9999, the last a date in this file can name.
const long long kLastTime = 253402300799LL;

const Field fields[] = {
    NUM("source", 0, SOURCE_COUNT - 1, s->source = (uint16_t)v),
    TXT("url[0]", false, url[0]),
    TXT("url[1]", false, url[1]),
    TXT("url[2]", false, url[2]),
    NUM("showIcon", 0, 1, s->showIcon = (int32_t)v),
    NUM("charsetCodepage", 0, 65535, s->charsetCodepage = (uint32_t)v),
    NUM("celsius", 0, 1, s->celsius = (int32_t)v),
    NUM("dayCount", 0, FORECAST_DAYS, s->forecast.dayCount = (int16_t)v),
    NUM("viewCommand", IDM_VIEW_ICON, IDM_VIEW_DETAIL, s->viewCommand = (uint32_t)v),
    TXT("proxyHost", true, proxyHost),
    NUM("proxyPort", 0, 65535, s->proxyPort = (uint32_t)v),
    TXT("proxyUser", false, proxyUser),
    NUM("windowX", -WINDOW_PLACE_MAX, WINDOW_PLACE_MAX, s->windowX = (int32_t)v),
    NUM("windowY", -WINDOW_PLACE_MAX, WINDOW_PLACE_MAX, s->windowY = (int32_t)v),
    NUM("lastRefresh", 0, kLastTime, x->lastRefresh = (int64_t)v),
    {"firstDay", Kind::Date, 0, 0, false,
     [](Image *image, long long v) { image->extension.firstDay = (uint32_t)v; }, nullptr},
    NUM("refreshInterval", 0, REFRESH_INTERVAL_MAX, x->refreshInterval = (uint32_t)v),
    NUM("windUnit", 0, WIND_UNIT_COUNT - 1, o->windUnit = (uint32_t)v),
    NUM("rainUnit", 0, RAIN_UNIT_COUNT - 1, o->rainUnit = (uint32_t)v),
    NUM("showInPanel", 0, 1, o->showInPanel = (int32_t)v),
    NUM("closeToPanel", 0, 1, o->closeToPanel = (int32_t)v),
    NUM("rainHours", 0, RAIN_HOURS_MAX, o->rainHours = (uint32_t)v),
    NUM("rainChance", 1, 100, o->rainChance = (uint32_t)v),
};

// "U+00FC 'ü'" for a character; a control character or bad UTF-8 is shown by its number only.
std::string Named(char32_t u) {
  char code[16];
  snprintf(code, sizeof code, "U+%04X", (unsigned)u);
  if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0xFFFD) return code;
  std::string utf8;
  if (u < 0x80) {
    utf8 += (char)u;
  } else if (u < 0x800) {
    utf8 += (char)(0xC0 | u >> 6), utf8 += (char)(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    utf8 += (char)(0xE0 | u >> 12), utf8 += (char)(0x80 | ((u >> 6) & 0x3F));
    utf8 += (char)(0x80 | (u & 0x3F));
  } else {
    utf8 += (char)(0xF0 | u >> 18), utf8 += (char)(0x80 | ((u >> 12) & 0x3F));
    utf8 += (char)(0x80 | ((u >> 6) & 0x3F)), utf8 += (char)(0x80 | (u & 0x3F));
  }
  return std::string(code) + " '" + utf8 + "'";
}

// "YYYY-MM-DD" of a real day, or "0" for none, as the number the block holds.
bool ParseDate(std::string_view v, long long *out) {
  if (v == "0") {
    *out = 0;
    return true;
  }
  if (v.size() != 10 || v[4] != '-' || v[7] != '-') return false;
  long long y, m, d;
  if (!ParseInt(v.substr(0, 4), 0, 9999, &y) || !ParseInt(v.substr(5, 2), 0, 99, &m) ||
      !ParseInt(v.substr(8, 2), 0, 99, &d))
    return false;
  long long date = y * 10000 + m * 100 + d;
  if (!ValidDate((uint32_t)date)) return false;
  *out = date;
  return true;
}

// Applies one "field=value"; returns an error message, or "" when it was applied.
std::string Apply(Image *image, std::string_view arg, ULONG codePage) {
  SettingsRecord *s = &image->record;
  size_t eq = arg.find('=');
  if (eq == std::string_view::npos || eq == 0)
    return "expected field=value, got '" + std::string(arg) + "'";
  std::string_view name = arg.substr(0, eq), value = arg.substr(eq + 1);
  if (name == "proxyPassword")
    return "proxyPassword cannot be set from the command line";
  for (const Field &f : fields) {
    if (name != f.name) continue;
    if (f.kind == Kind::Number) {
      long long v;
      if (!ParseInt(value, f.lo, f.hi, &v))
        return std::string(f.name) + ": '" + std::string(value) + "' is not a number from " +
               std::to_string(f.lo) + " to " + std::to_string(f.hi);
      f.setNumber(image, v);
      return "";
    }
    if (f.kind == Kind::Date) {
      long long v;
      if (!ParseDate(value, &v))
        return std::string(f.name) + ": '" + std::string(value) +
               "' is not a date YYYY-MM-DD from 1900 to 9999, nor 0";
      f.setNumber(image, v);
      return "";
    }
    size_t size = 0;
    char *dst = f.text(s, &size);
    std::string bytes;
    char32_t missing = 0;
    if (!nls::Utf8ToCodePage(codePage, value.data(), value.size(), &bytes, &missing)) {
      if (missing == 0xFFFD)
        return std::string(f.name) + ": the text is not UTF-8";
      return std::string(f.name) + ": " + Named(missing) + " has no place in code page " +
             std::to_string(codePage);
    }
    if (bytes.size() > size - 1)
      return std::string(f.name) + ": " + std::to_string(bytes.size()) + " characters, at most " +
             std::to_string(size - 1) + " fit";
    for (unsigned char c : bytes) {
      // A control byte (CR, LF) would end up inside the HTTP request.
      if (c < 0x20 || c == 0x7F)
        return std::string(f.name) + ": control characters are not allowed";
      if (c == ' ' && f.noSpaces) return std::string(f.name) + ": spaces are not allowed";
    }
    memset(dst, 0, size);
    memcpy(dst, bytes.data(), bytes.size());
    return "";
  }
  return "unknown or read-only field '" + std::string(name) + "'";
}

std::string Directory(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void Write(const char *linkOrFile, const Image &image, bool existed) {
  // Through a link, the file it leads to is replaced beside itself, as the program does it.
  std::string file;
  struct stat target;
  bool there = false;
  APIRET rc = dos::SaveTarget(linkOrFile, &file, &target, &there);
  if (rc != NO_ERROR)
    Fail(1, std::string(linkOrFile) + " is left as it is: " + ReturnCodeWords(rc) + " (rc = " +
                std::to_string(rc) + ")");
  const char *path = file.c_str();
  const size_t fileSize = kRecordSize + ChunkChainSize(&image.options, &image.weather, &image.kept);
  std::vector<unsigned char> bytes(fileSize);
  memcpy(bytes.data(), &image.record, kRecordSize);
  WriteChunkChain(&image.extension, &image.options, &image.weather, &image.kept,
                  bytes.data() + kRecordSize);
  mode_t mode;
  struct stat st;
  if (existed && stat(path, &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  std::string tmp = std::string(path) + ".XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) Fail(1, "cannot create a temporary file in " + Directory(path) + ": " + strerror(errno));
  auto fail = [&](const char *what) {
    int e = errno;
    close(fd);
    unlink(name.data());
    Fail(1, std::string(what) + " " + name.data() + ": " + strerror(e));
  };
  size_t done = 0;
  while (done < fileSize) {
    ssize_t n = write(fd, bytes.data() + done, fileSize - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("cannot write");
    done += (size_t)n;
  }
  if (fchmod(fd, mode) != 0) fail("cannot set the mode of");
  if (fsync(fd) != 0) fail("cannot flush");
  if (close(fd) != 0) {
    int e = errno;
    unlink(name.data());
    Fail(1, std::string("cannot close ") + name.data() + ": " + strerror(e));
  }
  if (rename(name.data(), path) != 0) {
    int e = errno;
    unlink(name.data());
    Fail(1, std::string("cannot replace ") + path + ": " + strerror(e));
  }
}

// The program never replaces a read-only settings file, and neither do we, even where the
// directory would allow the rename (or we run as root, which access() waves through).
bool Writable(const char *path) {
  struct stat st;
  if (stat(path, &st) != 0) return false;
  return (st.st_mode & 0222) != 0 && access(path, W_OK) == 0;
}

// The settings file of the Tarsel executable `program`, by the program's own start-up rule.
void PrintWhere(const char *program) {
  std::string exe = program ? program : dos::ExecutablePath();
  if (!program) exe = exe.substr(0, exe.rfind('/') + 1) + "tarsel";
  char full[PATH_MAX];
  if (!realpath(exe.c_str(), full)) Fail(1, "cannot find " + exe + ": " + strerror(errno));
  char *path = SettingsPathFor(dos::SystemName(full).c_str());
  if (!path) Fail(1, "out of memory");
  printf("%s\n", dos::HostPath(path).c_str());
  free(path);
}

} // namespace

int main(int argc, char **argv) {
  // The tool speaks English, and so do the program's texts it prints (a day's label, a
  // failure's reason), whatever the user's language: scripts read its output.
  cat::UseEnglish();
  ULONG codePage = 0;
  if (argc >= 2 && strcmp(argv[1], "--codepage") == 0) {
    long long v = 0;
    if (argc < 3 || !ParseInt(argv[2], 1, 65535, &v)) Usage();
    if (!nls::IsCodePageSupported((ULONG)v))
      Fail(2, "code page " + std::to_string(v) + " cannot be translated here");
    codePage = (ULONG)v;
    argv += 2;
    argc -= 2;
    // It only says how texts are stored, so it goes with set alone.
    if (argc < 3 || strcmp(argv[2], "set") != 0) Usage();
  }
  if (!codePage) codePage = nls::ProcessCodePage();
  if (argc < 2 || argv[1][0] == '\0') Usage();
  if (strcmp(argv[1], "where") == 0) {
    if (argc > 3) Usage();
    PrintWhere(argc == 3 ? argv[2] : nullptr);
    return 0;
  }
  const char *path = argv[1];
  Image s;
  size_t fileSize = 0;
  bool blockUsed = false;

  if (argc == 2) {
    if (!Read(path, &s, &fileSize, &blockUsed, 2))
      Fail(2, std::string("cannot open ") + path + ": no such file");
    const std::string defaults = "; lastRefresh, firstDay and refreshInterval read as their defaults";
    if (fileSize < kRecordSize)
      notes.push_back("file is " + std::to_string(fileSize) + " bytes; the fields beyond its end read as zero");
    else if (fileSize == kRecordSize)
      notes.push_back("file is the record alone" + defaults);
    else if (!blockUsed)
      notes.push_back("file is " + std::to_string(fileSize) + " bytes; the " +
                      std::to_string(fileSize - kRecordSize) +
                      " after the record hold no TRSX chunk that can be used" + defaults);
    if (s.droppedBytes)
      notes.push_back("the last " + std::to_string(s.droppedBytes) + " bytes read are no sound "
                      "chunk; the program drops them, and a set here too, at the next save");
    if (fileSize > kFileLimit)
      notes.push_back("file is " + std::to_string(fileSize) + " bytes; the bytes after " +
                      std::to_string(kFileLimit) + " are not read");
    Print(s);
    return 0;
  }

  if (strcmp(argv[2], "set") != 0) Usage();
  bool existed = Read(path, &s, &fileSize, &blockUsed, 1);
  if (!existed) Defaults(&s);
  else if (!Writable(path))
    Fail(1, std::string(path) + " is read-only; it is left as it is");
  // Every assignment is checked before anything is written: one bad one changes nothing.
  for (int i = 3; i < argc; ++i) {
    std::string err = Apply(&s, argv[i], codePage);
    if (!err.empty()) Fail(2, err);
  }
  Write(path, s, existed);
  return 0;
}
