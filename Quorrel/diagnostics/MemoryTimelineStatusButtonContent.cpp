/*
 * Builds the texts of the status line's memory indicator in two steps. The first reduces a
 * snapshot to its latest usable reading, and the second turns that reading, or its absence, into
 * the label, the hover help and the accessibility text.
 */
#include "Quorrel/diagnostics/MemoryTimelineStatusButtonContent.h"

#include <algorithm>
#include <limits>

#include "Quorrel/diagnostics/ScanMemoryGovernor.h"
#include "platform/format/ByteCountFormatter.h"
#include "platform/text/LocalizedDecimal.h"

namespace quorrel {
namespace {

std::string clampedMemoryText(std::uint64_t bytes) {
  // Limiting the unsigned value first keeps the cast below from producing a negative count.
  constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return formatMemoryByteCount(static_cast<std::int64_t>(std::min(bytes, largest)));
}

std::string memorySharePercent(std::uint64_t footprint, std::uint64_t total) {
  // A total of 0 shows as a share of 0 instead of dividing by it. 3 GiB of 12 GiB gives 25.
  const double share = total == 0 ? 0.0 : static_cast<double>(footprint) / static_cast<double>(total) * 100;
  return localizedFixedDecimal(share, 1);
}

// The leading space separates this sentence from the text it is appended to.
constexpr std::string_view timelineSentence =
    " Open the Memory Timeline to see the trailing two hours with neutral scan marks.";

}  // namespace

std::optional<MemoryTimelineMemoryReading> MemoryTimelineStatusButtonContent::latestReading(
    const MemoryTimelineSnapshot& snapshot, std::uint64_t installedMemoryBytes) {
  // A failed last reading yields nothing even when earlier ones succeeded, so the indicator
  // returns to measuring instead of showing an old figure. The empty check must come first,
  // because back() needs an element.
  if (snapshot.samples.empty() || !snapshot.samples.back().footprintBytes) {
    return std::nullopt;
  }
  const MemoryTimelineSample& last = snapshot.samples.back();
  return MemoryTimelineMemoryReading{*last.footprintBytes, last.totalSystemBytes.value_or(installedMemoryBytes)};
}

MemoryTimelineStatusButtonContent MemoryTimelineStatusButtonContent::of(
    const std::optional<MemoryTimelineMemoryReading>& reading) {
  if (!reading) {
    return {"RAM measuring\u2026", "Quorrel is measuring its whole-app memory use." + std::string(timelineSentence),
            "Quorrel memory is being measured"};
  }
  // The summary serves twice: the help adds the timeline sentence to it, and the accessibility
  // label uses it alone.
  const std::string summary = ScanMemoryGovernor::memoryUsageSummary(reading->footprintBytes, reading->totalSystemBytes);
  return {"RAM " + clampedMemoryText(reading->footprintBytes) + " (" +
              memorySharePercent(reading->footprintBytes, reading->totalSystemBytes) + "%)",
          summary + std::string(timelineSentence), summary};
}

}  // namespace quorrel
