/*
 * Turns a hovered moment on the chart into the texts of its card. The card builder takes its
 * title's date from one helper and, when a sample is present, the byte count and the share from
 * two others.
 */
#include "Quorrel/diagnostics/MemoryTimelineHoverPresentation.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/format/ByteCountFormatter.h"
#include "platform/text/LocalizedDateTime.h"

namespace quorrel {

std::string memoryTimelineByteCount(std::uint64_t bytes) {
  constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The cap is applied while the value is still unsigned, since casting 2^63 or more directly
  // would come out negative.
  return formatMemoryByteCount(static_cast<std::int64_t>(std::min(bytes, largest)));
}

std::optional<std::string> memoryTimelineInstalledShare(std::uint64_t footprintBytes,
                                                        std::optional<std::uint64_t> totalSystemBytes) {
  if (!totalSystemBytes || *totalSystemBytes == 0) {
    return std::nullopt;
  }
  const double percent = static_cast<double>(footprintBytes) / static_cast<double>(*totalSystemBytes) * 100.0;
  // 1.5 GiB of 16 GiB gives 9.375 and prints as 9.4%. The longest case, the largest footprint over
  // a total of 1, takes 42 characters, so nothing is cut off.
  char text[64];
  std::snprintf(text, sizeof text, "%.1f%% of installed RAM", percent);
  return std::string(text);
}

std::string memoryTimelineDate(Timestamp date) { return localizedAbbreviatedDateStandardTime(date); }

MemoryTimelineHoverCardContent MemoryTimelineHoverCardContent::of(const MemoryTimelineHoverPresentation& presentation) {
  if (!presentation.sample) {
    return {"At " + memoryTimelineDate(presentation.requestedTime), std::nullopt, std::nullopt};
  }
  // From here the title carries the sample's own date, which can differ from the requested time.
  const MemoryTimelineSamplePresentation& sample = *presentation.sample;
  return {"Recorded " + memoryTimelineDate(sample.recordedAt), memoryTimelineByteCount(sample.footprintBytes),
          memoryTimelineInstalledShare(sample.footprintBytes, sample.totalSystemBytes)};
}

}  // namespace quorrel
