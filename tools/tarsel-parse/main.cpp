// tarsel-parse SOURCE FILE: reads a saved reply as a refresh does (a live service's JSON reply
// by its own reader, anything else by the parser of SOURCE, 0, 1 or 2), then runs the keyword
// classification, and prints the days.
#include <charconv>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <string>

#include "core/classify.h"
#include "core/dates.h"
#include "core/forecast.h"
#include "net/reply.h"
#include "parsers/parsers.h"
#include "parsers/services.h"
#include "platform/pm/catalog.h"
#include "tools/common/textout.h"

namespace {

int Usage(const char *message) {
  fprintf(stderr, "tarsel-parse: %s\nusage: tarsel-parse SOURCE FILE  (SOURCE 0, 1 or 2)\n",
          message);
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  // The days in the program's English texts (a service's conditions, a dated day's label),
  // whatever the user's language: what the tool prints is compared line by line.
  cat::UseEnglish();
  if (argc != 3) return Usage("expects two arguments");
  const char *source = argv[1];
  if (strlen(source) != 1 || source[0] < '0' || source[0] > '2')
    return Usage("SOURCE must be 0, 1 or 2");
  FILE *page = fopen(argv[2], "r");
  if (!page) {
    std::string message = std::string("cannot open ") + argv[2] + ": " + strerror(errno);
    return Usage(message.c_str());
  }

  static Forecast forecast; // empty, as the worker starts on empty days
  ClearForecast(&forecast);
  Day *days = forecast.days;
  ReplyReader header;
  ReplyReadSavedHeader(page, &header);
  ParseOutcome outcome = ReadForecastReply(page, &header, source[0] - '0', &forecast);
  int16_t n = outcome.dayCount;
  fclose(page);
  forecast.dayCount = n;
  ClassifyDays(&forecast);

  printf("days %d\n", (int)n);
  for (int i = 0; i < n && i < FORECAST_DAYS; ++i) {
    const Day &d = days[i];
    // A dated day by the label its date makes, as the view and the settings file name it.
    char label[sizeof d.label];
    memcpy(label, d.label, sizeof label);
    if (!label[0] && d.date && !FormatDayLabel(d.date, label, sizeof label)) label[0] = '\0';
    printf("%d\t%s\t%s\t%d\t%s\t%s\n", i, textout::Escape(label, sizeof label).c_str(),
           textout::Escape(d.condition, sizeof d.condition).c_str(), (int)d.conditionClass,
           textout::Float(d.high).c_str(), textout::Float(d.low).c_str());
  }
  if (outcome.failed) fprintf(stderr, "tarsel-parse: %s\n", outcome.failure);
  return 0;
}
