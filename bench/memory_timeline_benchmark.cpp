// What the memory timeline costs:
//   memory_timeline_benchmark [TOUCHED_MIB]
// With TOUCHED_MIB (default 1024) of anonymous memory touched in the process, so the kernel has
// real page tables to account for: the median of 10,000 footprint readings from the status
// counters (`reader_us`, goal at most 50 µs), beside the bare open, read and close of the same
// file (`bare_status_read_us`, the machine's floor) and the page-table walk of smaps_rollup
// (`smaps_rollup_us`, 1,000 readings). Then the main queue's delivery of batches of 256 readings
// to the timeline controller while it holds two hours of samples (`delivery_ms`, the median of
// the last ten batches; goal at most 1 ms). Prints one JSON line.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Quorrel/diagnostics/MemoryTimelineController.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/json/JsonText.h"
#include "platform/memory/ProcessFootprintReader.h"

namespace quorrel {
namespace {

using SteadyClock = std::chrono::steady_clock;

template <class Body>
double medianMicroseconds(int runs, Body&& body) {
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(runs));
  for (int run = 0; run < runs; ++run) {
    const SteadyClock::time_point start = SteadyClock::now();
    body();
    times.push_back(std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count());
  }
  std::ranges::nth_element(times, times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2));
  return times[times.size() / 2];
}

// The least a reading can cost: the file's bytes, unparsed.
void bareStatusRead(std::array<char, 8192>& buffer) {
  const int descriptor = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  while (::read(descriptor, buffer.data(), buffer.size()) > 0) {
  }
  ::close(descriptor);
}

struct DeliveryFigures {
  double medianMs;
  double worstMs;
  std::size_t samplesHeld;  // at the end: two hours of readings 2 s apart
};

// What the main queue takes to deliver one batch of 256 timed readings, once the timeline holds
// two hours of samples.
DeliveryFigures deliveryMilliseconds() {
  MainQueue mainQueue;
  ManualClock clock;
  Timestamp wallClock = Timestamp{} + std::chrono::hours(1000);
  MemoryTimelineController controller(
      mainQueue, clock, [&wallClock] { return wallClock += std::chrono::seconds(2); },
      [] { return std::optional(MemoryTimelineMemoryReading{1, 2}); });
  controller.setCollectionEnabled(true, {});
  mainQueue.drainUntil([&] { return !controller.snapshot->samples.empty(); }, std::chrono::seconds(10));
  std::vector<double> batches;
  double worst = 0;
  for (int batch = 0; batch < 24; ++batch) {
    // 256 readings of the 6-second tail timer (the wall clock steps 2 s per reading); each waits
    // for the sampler to set its next deadline.
    for (int reading = 0; reading < 256; ++reading) {
      clock.advance(std::chrono::seconds(6));
      clock.waitForPendingTasks(1);
    }
    const SteadyClock::time_point start = SteadyClock::now();
    mainQueue.drain();  // the one delivery task the batch asked for
    const double elapsed = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
    if (batch >= 14) {
      batches.push_back(elapsed);
      worst = std::max(worst, elapsed);
    }
  }
  std::ranges::sort(batches);
  return {batches[batches.size() / 2], worst, controller.snapshot->samples.size()};
}

int run(int argc, char** argv) {
  const std::size_t touchedMiB = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
  const std::size_t touchedBytes = touchedMiB << 20;
  const std::unique_ptr<char[]> touched(new char[touchedBytes]);
  std::memset(touched.get(), 1, touchedBytes);

  ProcessFootprintReader reader;
  std::uint64_t seen = 0;
  const double readerMicroseconds = medianMicroseconds(10'000, [&] { seen += reader.read()->footprintBytes; });
  std::array<char, 8192> buffer{};
  const double bareMicroseconds = medianMicroseconds(10'000, [&] { bareStatusRead(buffer); });
  const double rollupMicroseconds = medianMicroseconds(1'000, [&] { seen += reader.readRollup().value_or(0); });
  const DeliveryFigures delivery = deliveryMilliseconds();

  const nlohmann::json line{
      {"touched_mib", touchedMiB},
      {"footprint_mib", static_cast<double>(reader.read()->footprintBytes) / (1024.0 * 1024.0)},
      {"reader_us", readerMicroseconds},
      {"bare_status_read_us", bareMicroseconds},
      {"smaps_rollup_us", rollupMicroseconds},
      {"goal_reader_us", 50},
      {"delivery_ms", delivery.medianMs},
      {"delivery_ms_max", delivery.worstMs},
      {"timeline_samples", delivery.samplesHeld},
      {"goal_delivery_ms", 1},
      {"goal_met", readerMicroseconds <= 50 && delivery.medianMs <= 1},
      {"checksum", seen % 2},
  };
  std::cout << jsonText(line) << std::endl;
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::run(argc, argv); }
