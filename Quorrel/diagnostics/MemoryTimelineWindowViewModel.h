#pragma once

#include <functional>
#include <optional>

#include "Quorrel/diagnostics/MemoryTimelineChartModel.h"
#include "Quorrel/diagnostics/MemoryTimelineController.h"
#include "Quorrel/diagnostics/MemoryTimelinePresentation.h"
#include "platform/observation/ObservationToken.h"
#include "platform/observation/Published.h"

namespace quorrel {

// The Memory Timeline window's state: a mirror of the app's timeline controller while the window
// is shown, and the pinned time. Created observing; a close stops observing and drops the
// window's copy of the timeline and the pin, each show starts again. Main queue only.
class MemoryTimelineWindowViewModel {
 public:
  // What the window's body shows, in order of precedence.
  enum class Body { collectionOff, loading, empty, ready };

  static constexpr std::string_view windowTitle = "Quorrel Memory Timeline";
  static constexpr std::string_view subtitle = "Last two hours of Quorrel\u2019s exact whole-process memory";
  static constexpr std::string_view helpAnchor = "memory-timeline";
  static constexpr std::string_view helpToolTip = "Open the Quorrel Memory Timeline Help topic";
  static constexpr std::string_view offTitle = "Memory Timeline Is Off";
  static constexpr std::string_view offDescription =
      "Enable debug diagnostics in Settings to begin collecting whole-app memory samples. Turning diagnostics off "
      "clears the in-memory timeline.";
  static constexpr std::string_view loadingText = "Loading memory timeline\u2026";
  static constexpr std::string_view emptyTitle = "No Memory Timeline Yet";
  static constexpr std::string_view emptyDescription =
      "Memory sampling begins when debug diagnostics are enabled and continues at a bounded cadence, sampling "
      "faster during scans.";
  static constexpr std::string_view explanation =
      "The line is Quorrel\u2019s exact measured whole-process physical footprint, sampled while debug diagnostics "
      "are enabled. The neutral marks show scan transitions observed during collection; they do not attribute "
      "memory to a scan.";

  // `now` dates the visible range while there is no sample.
  explicit MemoryTimelineWindowViewModel(MemoryTimelineController& controller,
                                         std::function<Timestamp()> now = &currentTimestamp);
  MemoryTimelineWindowViewModel(const MemoryTimelineWindowViewModel&) = delete;
  MemoryTimelineWindowViewModel& operator=(const MemoryTimelineWindowViewModel&) = delete;

  ObjectWillChange objectWillChange;
  Published<MemoryTimelinePresentation> presentation{objectWillChange, MemoryTimelinePresentation::loading()};
  Published<bool> isCollectionEnabled{objectWillChange, false};
  Published<std::optional<Timestamp>> selectedTime{objectWillChange, std::nullopt};

  // Mirrors the controller from now on; nothing while already observing.
  void startObservingController();
  void stopObservingController();
  bool isObserving() const { return observingSnapshot_.has_value(); }

  Body body() const;
  // At most the retention window, ending at the newest sample (at now without one) and starting at
  // the first sample, or a minute before the end while the samples span less.
  MemoryTimelineTimeRange visibleRange() const;
  static constexpr std::chrono::seconds kMinimumVisibleSpan{60};
  // How far from a time its sample may lie: 2.5 sampling intervals of the slower cadence.
  double sampleTolerance() const;
  // The chart's value for the current state.
  MemoryTimelineChartModel::Content chartContent() const;

 private:
  MemoryTimelineController& controller_;
  std::function<Timestamp()> now_;
  // The tokens end the subscriptions when the view model goes, so no value reaches it after.
  std::optional<ObservationToken> observingSnapshot_;
  std::optional<ObservationToken> observingCollection_;
};

}  // namespace quorrel
