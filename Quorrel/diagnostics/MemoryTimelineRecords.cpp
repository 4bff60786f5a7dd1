#include "Quorrel/diagnostics/MemoryTimelineRecords.h"

#include <utility>

#include "platform/memory/ProcessFootprintReader.h"

namespace quorrel {

std::optional<MemoryTimelineMemoryReading> MemoryTimelineMemoryReading::readCurrentProcess() {
  ProcessFootprintReader reader;  // its buffer lives on this stack: a reading allocates nothing
  const std::optional<ProcessFootprint> footprint = reader.read();
  if (!footprint) {
    return std::nullopt;
  }
  return MemoryTimelineMemoryReading{footprint->footprintBytes, footprint->totalSystemBytes};
}

void MemoryTimelineSnapshot::appendSample(MemoryTimelineSample sample,
                                          MemoryTimelineRecorderConfiguration::Seconds retentionWindow) {
  const Timestamp newest = sample.recordedAt;
  samples.push_back(std::move(sample));
  prune(newest, retentionWindow);
}

void MemoryTimelineSnapshot::appendScanTick(MemoryTimelineScanTick tick,
                                            MemoryTimelineRecorderConfiguration::Seconds retentionWindow) {
  const Timestamp newest = tick.recordedAt;
  scanTicks.push_back(std::move(tick));
  prune(newest, retentionWindow);
}

void MemoryTimelineSnapshot::prune(Timestamp newest, MemoryTimelineRecorderConfiguration::Seconds retentionWindow) {
  const Timestamp cutoff = newest - std::chrono::duration_cast<Timestamp::duration>(retentionWindow);
  std::erase_if(samples, [cutoff](const MemoryTimelineSample& sample) { return sample.recordedAt < cutoff; });
  std::erase_if(scanTicks, [cutoff](const MemoryTimelineScanTick& tick) { return tick.recordedAt < cutoff; });
}

}  // namespace quorrel
