/*
 * Mirrors the timeline controller into published values for the window and derives from them what
 * the body and the chart show. Starting copies the current state and subscribes to changes;
 * stopping ends both subscriptions and returns to the loading state. The derived values are
 * computed afresh on each call, so they follow whatever was published last.
 */
#include "Quorrel/diagnostics/MemoryTimelineWindowViewModel.h"

#include <algorithm>

namespace quorrel {

// The controller is held by reference and must outlive this object.
MemoryTimelineWindowViewModel::MemoryTimelineWindowViewModel(MemoryTimelineController& controller,
                                                             std::function<Timestamp()> now)
    : controller_(controller), now_(std::move(now)) {
  startObservingController();
}

void MemoryTimelineWindowViewModel::startObservingController() {
  // The snapshot token doubles as the observing flag, so a second start neither subscribes twice
  // nor rebuilds the presentation.
  if (observingSnapshot_) {
    return;
  }
  presentation = MemoryTimelinePresentation::fromSnapshot(*controller_.snapshot);
  isCollectionEnabled = controller_.isCollectionEnabled();
  observingSnapshot_ = controller_.snapshot.subscribe([this](const MemoryTimelineSnapshot& snapshot) {
    presentation = MemoryTimelinePresentation::fromSnapshot(snapshot);
  });
  observingCollection_ = controller_.collectionEnabled.subscribe([this](const bool& enabled) {
    isCollectionEnabled = enabled;
  });
}

void MemoryTimelineWindowViewModel::stopObservingController() {
  // The subscriptions end before the values are reset, so that a late snapshot cannot replace the
  // loading state.
  observingSnapshot_.reset();
  observingCollection_.reset();
  presentation = MemoryTimelinePresentation::loading();
  isCollectionEnabled = controller_.isCollectionEnabled();
  selectedTime = std::nullopt;
}

MemoryTimelineWindowViewModel::Body MemoryTimelineWindowViewModel::body() const {
  // Collection being off wins over the load state, so samples still held are not shown then.
  if (!*isCollectionEnabled) {
    return Body::collectionOff;
  }
  switch (presentation->loadState) {
    case MemoryTimelinePresentation::LoadState::loading: return Body::loading;
    case MemoryTimelinePresentation::LoadState::empty: return Body::empty;
    case MemoryTimelinePresentation::LoadState::ready: return Body::ready;
  }
  return Body::loading;
}

MemoryTimelineTimeRange MemoryTimelineWindowViewModel::visibleRange() const {
  const auto& samples = presentation->samples;
  const Timestamp end = samples.empty() ? now_() : samples.back().recordedAt;
  const auto retention =
      std::chrono::duration_cast<Timestamp::duration>(controller_.configuration().retentionWindow);
  if (samples.empty()) {
    return {end - retention, end};
  }
  // Until two hours are recorded the line spans the plot from the first sample, rather than
  // hugging the right edge of an empty two-hour frame.
  const Timestamp first = samples.front().recordedAt;
  // With a window of 7200 s and the first sample at 0, an end at 20 starts the range at -40, an
  // end at 600 starts it at 0, and an end at 8000 starts it at 800. The outer max keeps the range
  // within the retention window.
  const Timestamp start = std::max(end - retention, std::min(first, end - kMinimumVisibleSpan));
  return {start, end};
}

double MemoryTimelineWindowViewModel::sampleTolerance() const {
  const MemoryTimelineRecorderConfiguration& configuration = controller_.configuration();
  // With the default intervals of 2 s and 6 s this is 6 * 2.5 = 15 seconds.
  return std::max(configuration.activeSamplingInterval, configuration.tailSamplingInterval).count() * 2.5;
}

MemoryTimelineChartModel::Content MemoryTimelineWindowViewModel::chartContent() const {
  // Dereferencing selectedTime yields the published optional itself, so an absent pin is passed on
  // as absent.
  return {presentation->samples, presentation->scanTicks, visibleRange(), sampleTolerance(), *selectedTime};
}

}  // namespace quorrel
