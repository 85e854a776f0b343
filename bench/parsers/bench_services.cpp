// bench-services: reading a service's reply whole (its days, then their rain, wind, sunrise
// and sunset, the hours and the weather now) beside json-c's bare parse of the same bytes,
// for a 16-day Open-Meteo reply with its hourly and current blocks and a wttr.in j1 reply.
// After Google Benchmark's own table it prints, for each reply, the read's time over the bare
// parse's; the read includes its parse, so 1.00x would mean reading the fields costs nothing.
#include <benchmark/benchmark.h>
#include <json-c/json.h>
#include <stdio.h>

#include <map>
#include <string>

#include "parsers/servicemore.h"
#include "parsers/services.h"

namespace {

std::string Body(const char *name) {
  std::string path = std::string(TARSEL_SERVICE_FIXTURES) + "/" + name;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return "";
  std::string bytes;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  fclose(f);
  size_t end = bytes.find("\r\n\r\n");
  return end == std::string::npos ? bytes : bytes.substr(end + 4);
}

const std::string &OpenMeteoBody() {
  static const std::string body = Body("openmeteo-berlin-16days.http");
  return body;
}

const std::string &WttrInBody() {
  static const std::string body = Body("wttrin-oslo.http");
  return body;
}

void BareParse(benchmark::State &state, const std::string &body) {
  for (auto _ : state) {
    json_object *root = json_tokener_parse(body.c_str());
    benchmark::DoNotOptimize(root);
    json_object_put(root);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)body.size());
}

Forecast forecast;

int64_t ReadWhole(benchmark::State &state, const std::string &body, bool openMeteo) {
  int64_t hours = 0;
  for (auto _ : state) {
    json_object *root = json_tokener_parse(body.c_str());
    ClearForecast(&forecast);
    Day *days = forecast.days;
    forecast.dayCount = openMeteo ? ReadOpenMeteoDays(root, days) : ReadWttrInDays(root, days);
    if (openMeteo) ReadOpenMeteoMore(root, &forecast);
    else ReadWttrInMore(root, &forecast);
    benchmark::DoNotOptimize(days);
    benchmark::DoNotOptimize(forecast);
    hours = forecast.hourCount;
    json_object_put(root);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)body.size());
  return hours;
}

void OpenMeteoBareParse(benchmark::State &state) { BareParse(state, OpenMeteoBody()); }
void OpenMeteoReadAll(benchmark::State &state) {
  state.counters["hours"] = (double)ReadWhole(state, OpenMeteoBody(), true);
  state.counters["days"] = forecast.dayCount;
}
void WttrInBareParse(benchmark::State &state) { BareParse(state, WttrInBody()); }
void WttrInReadAll(benchmark::State &state) {
  state.counters["hours"] = (double)ReadWhole(state, WttrInBody(), false);
  state.counters["days"] = forecast.dayCount;
}

BENCHMARK(OpenMeteoBareParse)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(OpenMeteoReadAll)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(WttrInBareParse)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(WttrInReadAll)->Repetitions(5)->ReportAggregatesOnly(true);

// Google Benchmark's console table, keeping each benchmark's median time for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> medians;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

} // namespace

int main(int argc, char **argv) {
  if (OpenMeteoBody().empty() || WttrInBody().empty()) {
    fprintf(stderr, "bench-services: the replies in %s cannot be read\n", TARSEL_SERVICE_FIXTURES);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  printf("\n%-36s %8s %12s %12s %8s\n", "reply", "bytes", "bare parse", "read whole", "ratio");
  struct Row {
    const char *name, *bare, *read;
    size_t bytes;
  } rows[] = {
      {"Open-Meteo, 16 days, hourly, current", "OpenMeteoBareParse", "OpenMeteoReadAll",
       OpenMeteoBody().size()},
      {"wttr.in j1, 3 days", "WttrInBareParse", "WttrInReadAll", WttrInBody().size()},
  };
  for (const Row &row : rows) {
    if (!reporter.medians.count(row.bare) || !reporter.medians.count(row.read)) continue;
    double bare = reporter.medians[row.bare], read = reporter.medians[row.read];
    printf("%-36s %8zu %10.1fus %10.1fus %7.2fx\n", row.name, row.bytes, bare / 1000.0,
           read / 1000.0, read / bare);
  }
  return 0;
}
