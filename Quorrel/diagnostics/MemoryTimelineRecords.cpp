#include "Quorrel/diagnostics/MemoryTimelineRecords.h"

#include <algorithm>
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

void MemoryTimelineSnapshot::appendSamples(std::vector<MemoryTimelineSample> batch,
                                           MemoryTimelineRecorderConfiguration::Seconds retentionWindow) {
  if (batch.empty()) {
    return;
  }
  // Appended in turn, a sample survives each prune that follows its arrival, so it stays exactly
  // when it is no older than the latest cutoff from its own on; what stood before the batch
  // stays when it is no older than the latest of them all.
  const auto window = std::chrono::duration_cast<Timestamp::duration>(retentionWindow);
  std::vector<Timestamp> cutoffFrom(batch.size());
  Timestamp latest = batch.back().recordedAt - window;
  for (std::size_t index = batch.size(); index-- > 0;) {
    latest = std::max(latest, batch[index].recordedAt - window);
    cutoffFrom[index] = latest;
  }
  std::erase_if(samples, [&](const MemoryTimelineSample& sample) { return sample.recordedAt < cutoffFrom[0]; });
  std::erase_if(scanTicks, [&](const MemoryTimelineScanTick& tick) { return tick.recordedAt < cutoffFrom[0]; });
  for (std::size_t index = 0; index < batch.size(); ++index) {
    if (batch[index].recordedAt >= cutoffFrom[index]) {
      samples.push_back(std::move(batch[index]));
    }
  }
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
