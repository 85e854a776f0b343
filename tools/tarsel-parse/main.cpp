// tarsel-parse SOURCE FILE: runs the parser of SOURCE (0, 1 or 2) over a saved page, then the
// keyword classification, and prints the days.
#include <charconv>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <string>

#include "app/settings.h"
#include "net/classify.h"
#include "parsers/parsers.h"

namespace {

std::string Escape(const char *text, size_t size) {
  std::string out;
  for (size_t i = 0; i < size && text[i]; ++i) {
    unsigned char c = (unsigned char)text[i];
    switch (c) {
    case '\\': out += "\\\\"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    default:
      if (c < 0x20 || c >= 0x7F) {
        static const char hex[] = "0123456789abcdef";
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
      } else {
        out += (char)c;
      }
    }
  }
  return out;
}

std::string Number(float value) {
  char buf[64];
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

int Usage(const char *message) {
  fprintf(stderr, "tarsel-parse: %s\nusage: tarsel-parse SOURCE FILE  (SOURCE 0, 1 or 2)\n",
          message);
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) return Usage("expects two arguments");
  const char *source = argv[1];
  if (strlen(source) != 1 || source[0] < '0' || source[0] > '2')
    return Usage("SOURCE must be 0, 1 or 2");
  FILE *page = fopen(argv[2], "r");
  if (!page) {
    std::string message = std::string("cannot open ") + argv[2] + ": " + strerror(errno);
    return Usage(message.c_str());
  }

  static SettingsRecord rec; // zeroed, as the worker zeroes the days
  ForecastDay *days = rec.forecast.days;
  int16_t n = 0;
  switch (source[0]) {
  case '0': n = ParseSource0Page(page, days); break;
  case '1': n = ParseSource1Page(page, days); break;
  case '2': n = ParseSource2Page(page, days); break;
  }
  fclose(page);
  rec.forecast.dayCount = n;
  ClassifyDays(&rec);

  printf("days %d\n", (int)n);
  for (int i = 0; i < n && i < 10; ++i) {
    const ForecastDay &d = days[i];
    printf("%d\t%s\t%s\t%d\t%s\t%s\n", i, Escape(d.dayName, sizeof d.dayName).c_str(),
           Escape(d.condition, sizeof d.condition).c_str(), (int)d.conditionClass,
           Number(d.high).c_str(), Number(d.low).c_str());
  }
  if (rec.lastRefreshFailed || settings.lastRefreshFailed)
    fprintf(stderr, "tarsel-parse: %s\n", settings.statusText);
  return 0;
}
