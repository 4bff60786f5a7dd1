/*
 * Turns the timeline's samples and the pointer's position into what the chart draws and says.
 * setContent stores the window's value and derives the y scale from it; the mapping functions then
 * relate times and bytes to plot positions. Hovering and pinning both go through timeInPlot, but a
 * hover snaps to a nearby sample while a pin keeps the exact time under the pointer. Sample
 * lookups rely on ascending order, which is not checked here.
 */
#include "Quorrel/diagnostics/MemoryTimelineChartModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quorrel {
namespace {

double secondsBetweenMoments(Timestamp a, Timestamp b) {
  return std::abs(std::chrono::duration<double>(a - b).count());
}

// A y-extent bound cut to whole bytes, never below 0.
std::string memoryTimelineBoundText(double bound) {
  // Written as a negation so that NaN also ends up as 0.
  if (!(bound > 0)) {
    return memoryTimelineByteCount(0);
  }
  constexpr double largest = static_cast<double>(std::numeric_limits<std::int64_t>::max());
  // As a double the limit is 2^63. Bounds from there up become the largest count, because
  // converting a double too large for the integer type is undefined.
  return memoryTimelineByteCount(bound >= largest ? std::numeric_limits<std::uint64_t>::max()
                                                  : static_cast<std::uint64_t>(bound));
}

}  // namespace

MemoryTimelineChartModel::MemoryTimelineChartModel(std::function<void(std::optional<Timestamp>)> pin,
                                                   std::optional<Timestamp> hoverTime,
                                                   MemoryTimelineHoverPlacement hoverPlacement)
    : pin_(std::move(pin)), hoverTime_(hoverTime), hoverPlacement_(hoverPlacement) {}

void MemoryTimelineChartModel::setContent(Content content) {
  content_ = std::move(content);
  double largest = 0;
  for (const MemoryTimelineSamplePresentation& sample : content_.samples) {
    largest = std::max(largest, static_cast<double>(sample.footprintBytes));
  }
  // A largest footprint of 1,000,000 gives 1,080,000, leaving headroom above the line. With no
  // samples, or none above 1 byte, the bound is 1.08, so yForBytes never divides by zero.
  memoryDomainUpperBound_ = largest > 1 ? largest * 1.08 : 1.08;
}

std::optional<MemoryTimelineSamplePresentation> MemoryTimelineChartModel::nearestSample(
    Timestamp time, std::span<const MemoryTimelineSamplePresentation> samples, double tolerance) {
  if (samples.empty()) {
    return std::nullopt;
  }
  // Finds the first sample at or after the time; the nearest is that one or the one before it.
  // With samples at 0, 2 and 4 s and a time of 3 s, next is 4 and best starts as 2. Both are 1 s
  // away, and the strict comparison below keeps 2.
  const auto next = std::ranges::lower_bound(samples, time, {}, &MemoryTimelineSamplePresentation::recordedAt);
  const MemoryTimelineSamplePresentation* best = next != samples.begin() ? &*(next - 1) : &*next;
  if (next != samples.end() &&
      secondsBetweenMoments(time, next->recordedAt) < secondsBetweenMoments(time, best->recordedAt)) {
    best = &*next;
  }
  if (secondsBetweenMoments(time, best->recordedAt) <= tolerance) {
    return *best;
  }
  return std::nullopt;
}

std::optional<MemoryTimelineSamplePresentation> MemoryTimelineChartModel::displayedSample() const {
  // A pin with no sample within tolerance shows nothing; it does not fall back to the newest
  // sample.
  if (content_.selectedTime) {
    return nearestSample(*content_.selectedTime, content_.samples, content_.sampleTolerance);
  }
  if (content_.samples.empty()) {
    return std::nullopt;
  }
  return content_.samples.back();
}

std::optional<MemoryTimelineHoverPresentation> MemoryTimelineChartModel::hoverPresentation() const {
  if (!hoverTime_) {
    return std::nullopt;
  }
  // The hovered time can outlive its sample when new content arrives, so the sample here may be
  // empty.
  return MemoryTimelineHoverPresentation{*hoverTime_,
                                         nearestSample(*hoverTime_, content_.samples, content_.sampleTolerance)};
}

std::string MemoryTimelineChartModel::accessibilityValueText() const {
  const std::optional<MemoryTimelineSamplePresentation> sample = displayedSample();
  if (!sample) {
    return "No sampled memory values in the last two hours";
  }
  return memoryTimelineByteCount(sample->footprintBytes) + " measured at " + memoryTimelineDate(sample->recordedAt);
}

std::string MemoryTimelineChartModel::upperBoundText() const { return memoryTimelineBoundText(memoryDomainUpperBound()); }

std::string MemoryTimelineChartModel::lowerBoundText() const { return memoryTimelineBoundText(0); }

double MemoryTimelineChartModel::xForTime(Timestamp time, double extent) const {
  const double span = std::chrono::duration<double>(content_.visibleRange.end - content_.visibleRange.start).count();
  // A default Content has equal start and end, so this also covers the time before the first
  // setContent.
  if (!(span > 0)) {
    return 0;
  }
  // In a 600 s range, a moment 150 s after the start lies at 100 of an extent of 400. Nothing is
  // clamped: moments outside the range land outside the plot.
  return std::chrono::duration<double>(time - content_.visibleRange.start).count() / span * extent;
}

std::optional<Timestamp> MemoryTimelineChartModel::timeForX(double x, double extent) const {
  const double span = std::chrono::duration<double>(content_.visibleRange.end - content_.visibleRange.start).count();
  if (!(span > 0) || !(extent > 0) || !std::isfinite(x)) {
    return std::nullopt;
  }
  // The inverse of xForTime: 100 of 400 over 600 s gives 150 s, cut to a whole tick of Timestamp.
  const auto offset = std::chrono::duration<double>(x / extent * span);
  return content_.visibleRange.start + std::chrono::duration_cast<Timestamp::duration>(offset);
}

double MemoryTimelineChartModel::yForBytes(double bytes, double extent) const {
  // Flipped because y grows downward: 0 bytes lies at the extent, and in a plot 108 high the
  // largest sample lies at about 8.
  return extent - bytes / memoryDomainUpperBound() * extent;
}

std::optional<Timestamp> MemoryTimelineChartModel::timeInPlot(MemoryTimelinePoint location,
                                                              const std::optional<MemoryTimelineFrame>& plotFrame) const {
  if (!plotFrame) {
    return std::nullopt;
  }
  const double x = location.x - plotFrame->x;
  // Only x decides, both edges included; a pointer above or below the plot still has a time.
  if (!(x >= 0 && x <= plotFrame->width)) {
    return std::nullopt;
  }
  return timeForX(x, plotFrame->width);
}

bool MemoryTimelineChartModel::updateHover(MemoryTimelinePoint location, std::optional<MemoryTimelineFrame> plotFrame,
                                           double overlayWidth, double overlayHeight) {
  const std::optional<Timestamp> time = timeInPlot(location, plotFrame);
  if (!time) {
    return clearHover();
  }
  bool changed = false;
  // The card goes to the quadrant away from the pointer; at the exact middle, to the leading (top) side.
  const MemoryTimelineHoverPlacement placement{location.x < overlayWidth * 0.5, location.y < overlayHeight * 0.5};
  if (placement != hoverPlacement_) {
    hoverPlacement_ = placement;
    changed = true;
  }
  // Holding the sample's time rather than the pointer's means that moves around one sample report
  // no change. Where no sample is near enough, the hover goes away.
  std::optional<Timestamp> snapped;
  if (const auto sample = nearestSample(*time, content_.samples, content_.sampleTolerance)) {
    snapped = sample->recordedAt;
  }
  if (snapped != hoverTime_) {
    hoverTime_ = snapped;
    changed = true;
  }
  return changed;
}

bool MemoryTimelineChartModel::clearHover() {
  if (!hoverTime_) {
    return false;
  }
  hoverTime_.reset();
  return true;
}

void MemoryTimelineChartModel::pinSelection(MemoryTimelinePoint location, std::optional<MemoryTimelineFrame> plotFrame) {
  // Set here as well, so displayedSample follows the click before the window answers; the next
  // setContent replaces it.
  content_.selectedTime = timeInPlot(location, plotFrame);
  if (pin_) {
    pin_(content_.selectedTime);
  }
}

}  // namespace quorrel
