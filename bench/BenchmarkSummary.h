#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json/JsonText.h"

namespace quorrel::bench {

// Prints what the console reporter prints and remembers every run, so that a Google Benchmark
// program can end, like every other benchmark here, with one JSON object on its last line.
class SummaryReporter final : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal: an escape code must not stand before the JSON in a log.
  SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      runs_.push_back(describe(run));
    }
  }

  nlohmann::json summary(const std::string& name) const {
    return {{"benchmark", name}, {"runs", runs_}};
  }

 private:
  static nlohmann::json describe(const Run& run) {
    nlohmann::json figures{{"name", run.benchmark_name()}};
    if (run.error_occurred) {
      figures["error"] = run.error_message;
      return figures;
    }
    figures["iterations"] = run.iterations;
    figures["timeUnit"] = benchmark::GetTimeUnitString(run.time_unit);
    figures["realTime"] = run.GetAdjustedRealTime();
    figures["cpuTime"] = run.GetAdjustedCPUTime();
    for (const auto& [counter, value] : run.counters) {
      figures["counters"][counter] = value.value;
    }
    return figures;
  }

  std::vector<nlohmann::json> runs_;
};

// The whole main() of a Google Benchmark program: runs what the command line selects and prints
// the summary of every run as one JSON line at the end.
inline int runBenchmarksWithSummary(int argc, char** argv, const std::string& name) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::cout << jsonText(reporter.summary(name)) << std::endl;
  return 0;
}

}  // namespace quorrel::bench
