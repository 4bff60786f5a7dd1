#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Quorrel/diagnostics/MemoryTimelineHoverPresentation.h"
#include "Quorrel/diagnostics/MemoryTimelinePresentation.h"

namespace quorrel {

// The corner of the plot the hover card hugs.
struct MemoryTimelineHoverPlacement {
  bool cardOnTrailingEdge = true;
  bool cardOnBottomEdge = true;

  friend bool operator==(const MemoryTimelineHoverPlacement&, const MemoryTimelineHoverPlacement&) = default;
};

// A closed range of moments, the chart's x domain.
struct MemoryTimelineTimeRange {
  Timestamp start;
  Timestamp end;

  bool contains(Timestamp time) const { return start <= time && time <= end; }
  friend bool operator==(const MemoryTimelineTimeRange&, const MemoryTimelineTimeRange&) = default;
};

// A point or rectangle in the chart widget's coordinates (y grows downward).
struct MemoryTimelinePoint {
  double x = 0;
  double y = 0;
};
struct MemoryTimelineFrame {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// What the timeline chart shows and how it answers the pointer: the footprint line over the
// visible range, the summary of the pinned (or newest) sample, and the hovered sample with the
// corner of its card. One pair of functions maps time to x and back, for drawing, hovering and
// pinning alike. The pinned time is the window's: a click hands it over through `pin`.
class MemoryTimelineChartModel {
 public:
  // The chart's value as the window gives it each time something changes.
  struct Content {
    std::vector<MemoryTimelineSamplePresentation> samples;  // ascending by recordedAt
    std::vector<MemoryTimelineScanTickPresentation> scanTicks;
    MemoryTimelineTimeRange visibleRange;
    double sampleTolerance = 0;  // seconds
    std::optional<Timestamp> selectedTime;
  };

  static constexpr std::string_view title = "Quorrel Memory";
  static constexpr std::string_view memoryUnavailableText = "Memory unavailable";
  static constexpr std::string_view accessibilityLabel = "Quorrel whole-process physical memory";
  static constexpr std::string_view accessibilityHint = "Click to pin a recorded time";

  explicit MemoryTimelineChartModel(std::function<void(std::optional<Timestamp>)> pin,
                                    std::optional<Timestamp> hoverTime = std::nullopt,
                                    MemoryTimelineHoverPlacement hoverPlacement = {});

  // A new value from the window; the hover survives and is measured against the new samples.
  void setContent(Content content);
  const Content& content() const { return content_; }
  const std::optional<Timestamp>& hoverTime() const { return hoverTime_; }
  const MemoryTimelineHoverPlacement& hoverPlacement() const { return hoverPlacement_; }

  // The y domain's top (its bottom is 0): the largest footprint of all samples × 1.08, or 1.08.
  double memoryDomainUpperBound() const { return memoryDomainUpperBound_; }
  // The sample nearest to `time` in `samples` (ascending by recordedAt), a tie going to the
  // earlier, when it lies within `tolerance` seconds (inclusive).
  static std::optional<MemoryTimelineSamplePresentation> nearestSample(
      Timestamp time, std::span<const MemoryTimelineSamplePresentation> samples, double tolerance);
  // The pinned time's sample, else the newest.
  std::optional<MemoryTimelineSamplePresentation> displayedSample() const;
  std::optional<MemoryTimelineHoverPresentation> hoverPresentation() const;
  std::string accessibilityValueText() const;
  // The summary column's y-extent labels.
  std::string upperBoundText() const;
  std::string lowerBoundText() const;

  // Where a moment or a byte count lies across a plot `extent` wide or high, and back. Nothing for
  // a position when the range is empty.
  double xForTime(Timestamp time, double extent) const;
  std::optional<Timestamp> timeForX(double x, double extent) const;
  double yForBytes(double bytes, double extent) const;

  // The pointer at `location` in an overlay of `overlayWidth` × `overlayHeight` holding the plot
  // at `plotFrame` (none before the plot is laid out). True when the hover or its corner changed.
  bool updateHover(MemoryTimelinePoint location, std::optional<MemoryTimelineFrame> plotFrame, double overlayWidth,
                   double overlayHeight);
  // True when a hover went.
  bool clearHover();
  // A click or drag released at `location`: pins the time under it, or removes the pin outside
  // the plot's horizontal extent.
  void pinSelection(MemoryTimelinePoint location, std::optional<MemoryTimelineFrame> plotFrame);

 private:
  std::optional<Timestamp> timeInPlot(MemoryTimelinePoint location, const std::optional<MemoryTimelineFrame>& plotFrame) const;

  std::function<void(std::optional<Timestamp>)> pin_;
  Content content_;
  std::optional<Timestamp> hoverTime_;
  MemoryTimelineHoverPlacement hoverPlacement_;
  double memoryDomainUpperBound_ = 1.08;  // of all samples, kept with them
};

}  // namespace quorrel
