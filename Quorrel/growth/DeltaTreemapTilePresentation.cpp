/*
 * Turns one tile's comparison fact into the strings of its caption. The status words come first,
 * then each visible size is filled in next to its spoken counterpart, so a missing starting size
 * or change reads as unavailable in both. The spoken fragments are joined last into one sentence.
 * Visible texts pair a short size with the exact count, while spoken ones give plain counts only.
 */
#include "Quorrel/growth/DeltaTreemapTilePresentation.h"

#include <fmt/format.h>

#include <cstdint>
#include <utility>

#include "Quorrel/growth/ExactByteCount.h"
#include "platform/text/LocalizedDateTime.h"

namespace quorrel {
namespace {

// Both views point at string literals, so they stay valid after the return. A missing status gets
// wording of its own and is not taken for "unchanged".
std::pair<std::string_view, std::string_view> deltaTreemapStatusWords(const DeltaTreemapChange& change) {
  if (!change.knownStatus) {
    return {"Comparison unavailable", "questionmark.circle"};
  }
  switch (*change.knownStatus) {
    case GrowthNode::Status::added:
      return {"Added since starting scan", "plus.circle.fill"};
    case GrowthNode::Status::removed:
      return {"Removed since starting scan", "minus.circle.fill"};
    case GrowthNode::Status::grown:
      return {"Larger since starting scan", "arrow.up.circle.fill"};
    case GrowthNode::Status::shrunk:
      return {"Smaller since starting scan", "arrow.down.circle.fill"};
    case GrowthNode::Status::unchanged:
      break;
  }
  return {"Unchanged since starting scan", "equal.circle.fill"};
}

// The sign is split off and passed on as text: -1500 becomes the magnitude 1500 with U+2212 before
// both the short and the exact figure.
std::string deltaTreemapSizeText(std::int64_t bytes) {
  const std::uint64_t magnitude = unsignedMagnitude(bytes);
  return formatByteCountExact(magnitude, bytes < 0 ? kByteCountMinusSign : std::string_view());
}

std::string_view deltaTreemapChangeSign(DeltaTreemapSignedBytes::Direction direction) {
  switch (direction) {
    case DeltaTreemapSignedBytes::Direction::decrease:
      return kByteCountMinusSign;
    case DeltaTreemapSignedBytes::Direction::increase:
      return kByteCountPlusSign;
    case DeltaTreemapSignedBytes::Direction::unchanged:
      break;
  }
  // No sign for an unchanged size, so a zero change reads "0 bytes" rather than "+0 bytes".
  return {};
}

}  // namespace

DeltaTreemapTilePresentation DeltaTreemapTilePresentation::of(std::string_view name,
                                                              const DeltaTreemapCurrentFact& fact,
                                                              Timestamp baselineDate) {
  const auto [status, symbolName] = deltaTreemapStatusWords(fact.change);
  // The values go to the members by position, so reordering the struct's fields would put texts
  // under the wrong labels. The two "Unavailable" entries are `baseline` and `delta`, replaced
  // below when the fact has them.
  DeltaTreemapTilePresentation caption{std::string(name),
                                       std::string(status),
                                       std::string(symbolName),
                                       deltaTreemapSizeText(fact.currentSize),
                                       "Unavailable",
                                       "Unavailable",
                                       {}};
  std::string spokenBaseline = "Starting scan allocated size unavailable";
  if (fact.baselineSize) {
    caption.baseline = deltaTreemapSizeText(*fact.baselineSize);
    spokenBaseline = "Starting scan allocated size " + formatExactBytes(*fact.baselineSize);
  }
  std::string spokenChange = "Exact change unavailable";
  if (fact.delta) {
    const std::string_view sign = deltaTreemapChangeSign(fact.delta->direction);
    caption.delta = formatByteCountExact(fact.delta->magnitude, sign);
    // The magnitude carries no sign itself: a decrease of 4096 is spoken as "Exact change −4096
    // bytes".
    spokenChange = fmt::format("Exact change {}{} bytes", sign, fact.delta->magnitude);
  }
  caption.accessibilityValue = fmt::format("{}, {}, Current allocated size {}, {}, {}, Starting scan from {}", name,
                                           status, formatExactBytes(fact.currentSize), spokenBaseline, spokenChange,
                                           localizedAbbreviatedDateTime(baselineDate));
  return caption;
}

}  // namespace quorrel
