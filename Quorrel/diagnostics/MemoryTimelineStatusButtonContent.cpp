#include "Quorrel/diagnostics/MemoryTimelineStatusButtonContent.h"

#include <algorithm>
#include <iomanip>
#include <limits>
#include <sstream>

#include "platform/format/ByteCountFormatter.h"

namespace quorrel {
namespace {

std::string clampedMemoryText(std::uint64_t bytes) {
  constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return formatMemoryByteCount(static_cast<std::int64_t>(std::min(bytes, largest)));
}

std::string memorySharePercent(std::uint64_t footprint, std::uint64_t total, const std::locale& locale) {
  const double share = total == 0 ? 0.0 : static_cast<double>(footprint) / static_cast<double>(total) * 100;
  std::ostringstream text;
  text.imbue(locale);
  text << std::fixed << std::setprecision(1) << share;
  return text.str();
}

constexpr std::string_view timelineSentence =
    " Open the Memory Timeline to see the trailing two hours with neutral scan marks.";

}  // namespace

std::string memoryUsageSummary(std::uint64_t footprint, std::uint64_t totalSystem, const std::locale& locale) {
  return "Quorrel is using " + clampedMemoryText(footprint) + ", " + memorySharePercent(footprint, totalSystem, locale) +
         "% of " + clampedMemoryText(totalSystem) + " system RAM.";
}

std::optional<MemoryTimelineMemoryReading> MemoryTimelineStatusButtonContent::latestReading(
    const MemoryTimelineSnapshot& snapshot, std::uint64_t installedMemoryBytes) {
  if (snapshot.samples.empty() || !snapshot.samples.back().footprintBytes) {
    return std::nullopt;
  }
  const MemoryTimelineSample& last = snapshot.samples.back();
  return MemoryTimelineMemoryReading{*last.footprintBytes, last.totalSystemBytes.value_or(installedMemoryBytes)};
}

MemoryTimelineStatusButtonContent MemoryTimelineStatusButtonContent::of(
    const std::optional<MemoryTimelineMemoryReading>& reading, const std::locale& locale) {
  if (!reading) {
    return {"RAM measuring\u2026", "Quorrel is measuring its whole-app memory use." + std::string(timelineSentence),
            "Quorrel memory is being measured"};
  }
  const std::string summary = memoryUsageSummary(reading->footprintBytes, reading->totalSystemBytes, locale);
  return {"RAM " + clampedMemoryText(reading->footprintBytes) + " (" +
              memorySharePercent(reading->footprintBytes, reading->totalSystemBytes, locale) + "%)",
          summary + std::string(timelineSentence), summary};
}

}  // namespace quorrel
