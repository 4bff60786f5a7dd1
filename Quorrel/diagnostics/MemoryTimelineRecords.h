#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/time/Timestamp.h"

namespace quorrel {

// The timing of the memory timeline.
struct MemoryTimelineRecorderConfiguration {
  using Seconds = std::chrono::duration<double>;

  Seconds activeSamplingInterval{2};  // while at least one scan is open
  Seconds tailSamplingInterval{6};    // while no scan is open
  Seconds retentionWindow{7200};      // how far back samples and ticks are kept

  friend bool operator==(const MemoryTimelineRecorderConfiguration&, const MemoryTimelineRecorderConfiguration&) = default;
};

// One successful measurement of the process.
struct MemoryTimelineMemoryReading {
  std::uint64_t footprintBytes = 0;
  std::uint64_t totalSystemBytes = 0;

  // This process now, from the kernel's counters; nothing when they cannot be read. Any thread.
  static std::optional<MemoryTimelineMemoryReading> readCurrentProcess();

  friend bool operator==(const MemoryTimelineMemoryReading&, const MemoryTimelineMemoryReading&) = default;
};

// What the sampler hands over: when it read, and the reading unless the measurement failed.
struct MemoryTimelineSamplerObservation {
  Timestamp recordedAt;
  std::optional<MemoryTimelineMemoryReading> reading;
};

// One point of the footprint series. Both byte figures are absent exactly when the reading failed.
struct MemoryTimelineSample {
  std::uint64_t sequence = 0;  // the sample's identity
  Timestamp recordedAt;
  std::optional<std::uint64_t> footprintBytes;
  std::optional<std::uint64_t> totalSystemBytes;

  friend bool operator==(const MemoryTimelineSample&, const MemoryTimelineSample&) = default;
};

// A sample whose footprint is known, as the timeline window and the developer diagnostics show it.
struct MemoryTimelineSamplePresentation {
  std::uint64_t sequence = 0;
  Timestamp recordedAt;
  std::uint64_t footprintBytes = 0;
  std::optional<std::uint64_t> totalSystemBytes;

  friend bool operator==(const MemoryTimelineSamplePresentation&, const MemoryTimelineSamplePresentation&) = default;
};

enum class MemoryTimelineScanTickEdge { start, end };

// One scan starting or ending. The two ticks of one scan carry the same id (a UUID's text).
struct MemoryTimelineScanTick {
  std::string id;
  Timestamp recordedAt;
  MemoryTimelineScanTickEdge edge = MemoryTimelineScanTickEdge::start;

  friend bool operator==(const MemoryTimelineScanTick&, const MemoryTimelineScanTick&) = default;
};

// The published timeline: both series in the order of addition, so the newest sample is last.
// Every addition prunes both series to the retention window before the new element's date:
// wherever an older element stands (the wall clock may have gone back), it goes; one exactly at
// the cutoff stays.
struct MemoryTimelineSnapshot {
  std::vector<MemoryTimelineSample> samples;
  std::vector<MemoryTimelineScanTick> scanTicks;

  void appendSample(MemoryTimelineSample sample, MemoryTimelineRecorderConfiguration::Seconds retentionWindow);
  // The same as appending each of `batch` in turn, in one pass over the series: a batch of a
  // few hundred readings would otherwise walk two hours of samples once for each.
  void appendSamples(std::vector<MemoryTimelineSample> batch, MemoryTimelineRecorderConfiguration::Seconds retentionWindow);
  void appendScanTick(MemoryTimelineScanTick tick, MemoryTimelineRecorderConfiguration::Seconds retentionWindow);

  friend bool operator==(const MemoryTimelineSnapshot&, const MemoryTimelineSnapshot&) = default;

 private:
  void prune(Timestamp newest, MemoryTimelineRecorderConfiguration::Seconds retentionWindow);
};

}  // namespace quorrel
