// How many brokered calls per second a scan can make: the ordered walk makes one per page of a
// directory, and every call of a scan's own (the root's probe, an entry it must describe itself)
// is one, so the hand-over to the executor's thread and back must stay cheap.
#include <benchmark/benchmark.h>

#include "core/scanner/ScanIOBroker.h"
#include "bench/BenchmarkSummary.h"

namespace quorrel {
namespace {

void runCalls(benchmark::State& state, ScanIOBroker& broker, std::optional<double> timeoutOverride) {
  std::int64_t sum = 0;
  for (auto _ : state) {
    auto result = broker.perform({}, timeoutOverride, nullptr, [](const ScanIOControl& control) {
      return control.active() ? 1 : 0;
    });
    sum += result.value();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}

// A local broker: no deadline, as on the fast directory reader.
void BM_LocalBrokerCall(benchmark::State& state) {
  ScanIOBroker broker(ScanIOPolicy::local());
  runCalls(state, broker, std::nullopt);
}
BENCHMARK(BM_LocalBrokerCall)->UseRealTime();

// Every call with a 10-second deadline, as the fast enumerator's steps.
void BM_DeadlineBrokerCall(benchmark::State& state) {
  ScanIOBroker broker(ScanIOPolicy::local());
  runCalls(state, broker, 10.0);
}
BENCHMARK(BM_DeadlineBrokerCall)->UseRealTime();

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::bench::runBenchmarksWithSummary(argc, argv, "scan_io_broker"); }
