/*
 * Converts a recorded snapshot into the value the window draws. Samples are ordered through
 * pointers and then copied without the failed readings, while ticks are copied first and sorted
 * afterwards. The load state is decided last, from the samples that remain.
 */
#include "Quorrel/diagnostics/MemoryTimelinePresentation.h"

#include <algorithm>

namespace quorrel {

MemoryTimelinePresentation MemoryTimelinePresentation::fromSnapshot(const MemoryTimelineSnapshot& snapshot) {
  // The pointers refer into the caller's snapshot, which must stay unchanged until the copies
  // below are made.
  std::vector<const MemoryTimelineSample*> ordered;
  ordered.reserve(snapshot.samples.size());
  for (const MemoryTimelineSample& sample : snapshot.samples) {
    ordered.push_back(&sample);
  }
  std::ranges::stable_sort(ordered, {}, &MemoryTimelineSample::sequence);

  MemoryTimelinePresentation presentation;
  presentation.samples.reserve(ordered.size());
  for (const MemoryTimelineSample* sample : ordered) {
    if (sample->footprintBytes) {
      presentation.samples.push_back({sample->sequence, sample->recordedAt, *sample->footprintBytes,
                                      sample->totalSystemBytes});
    }
  }
  presentation.scanTicks.reserve(snapshot.scanTicks.size());
  for (const MemoryTimelineScanTick& tick : snapshot.scanTicks) {
    presentation.scanTicks.push_back({tick.id, tick.recordedAt, tick.edge});
  }
  // The sort is stable, so a start and an end with the same date keep the order in which they were
  // added.
  std::ranges::stable_sort(presentation.scanTicks, {}, &MemoryTimelineScanTickPresentation::recordedAt);
  presentation.loadState = presentation.samples.empty() ? LoadState::empty : LoadState::ready;
  return presentation;
}

}  // namespace quorrel
