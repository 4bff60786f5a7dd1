#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The identity of one retained allocation: an allocation shared by several renders carries one
// token, so the retained-data diagnostics count it once. Tokens are compared by address and held
// by shared pointer, so an address is never reused while an estimate names it.
struct ViewerRetainedAllocationIdentity {};

// The kinds of memory a visualisation keeps alive.
enum class ViewerRetainedComponentKind {
  treemapLeaves, treemapContainers, treemapInteractionIndex, treemapLegend, treemapBitmap, treemapCacheMetadata,
  sunburstSlices, sunburstSliceInfo, sunburstLegend, sunburstBitmap, icicleBoxes, icicleBitmap, leaderboardRows,
  heatmapModel, fileKindStatsRows, ageSizeAnalysis, fileKindConstituentRows, investigationResult,
  investigationMembership, growthRows,
};

template <>
struct RawValueNames<ViewerRetainedComponentKind> {
  static constexpr std::array<std::string_view, 20> names{
      "treemapLeaves",  "treemapContainers", "treemapInteractionIndex", "treemapLegend",  "treemapBitmap",
      "treemapCacheMetadata", "sunburstSlices", "sunburstSliceInfo",    "sunburstLegend", "sunburstBitmap",
      "icicleBoxes",    "icicleBitmap",      "leaderboardRows",         "heatmapModel",   "fileKindStatsRows",
      "ageSizeAnalysis", "fileKindConstituentRows", "investigationResult", "investigationMembership", "growthRows"};
};

// The names of the flags set in `bits`, in bit order: `names[i]` names bit i.
template <std::size_t Count>
std::vector<std::string_view> retainedFlagNames(std::uint64_t bits, const std::array<std::string_view, Count>& names) {
  std::vector<std::string_view> members;
  for (std::size_t bit = 0; bit < Count; ++bit) {
    if ((bits & (std::uint64_t{1} << bit)) != 0) {
      members.push_back(names[bit]);
    }
  }
  return members;
}

// How an estimate was made; a set of flags.
struct ViewerRetainedEvidence {
  static constexpr std::uint8_t valueStride = 1;
  static constexpr std::uint8_t logicalUTF8 = 2;
  static constexpr std::uint8_t exactImageBacking = 4;
  static constexpr std::uint8_t countOnly = 8;

  std::uint8_t bits = 0;

  bool contains(std::uint8_t flag) const noexcept { return (bits & flag) != 0; }
  // The members' report names, in bit order.
  std::vector<std::string_view> names() const {
    constexpr std::array<std::string_view, 4> kNames{"value_stride", "logical_utf8", "exact_qimage_backing",
                                                     "count_only"};
    return retainedFlagNames(bits, kNames);
  }

  friend bool operator==(const ViewerRetainedEvidence&, const ViewerRetainedEvidence&) = default;
};

// One estimate of memory that a visualisation keeps alive. `identity` names the allocation;
// `retainedIdentity`, when set, keeps the identity's object alive with the estimate.
struct ViewerRetainedAllocationEstimate {
  std::shared_ptr<const void> identity;
  std::shared_ptr<const void> retainedIdentity;
  ViewerRetainedComponentKind component = ViewerRetainedComponentKind::treemapLeaves;
  std::uint64_t elementCount = 0;
  std::uint64_t logicalStringUTF8Bytes = 0;
  std::uint64_t sharedCoreStringUTF8Bytes = 0;
  std::uint64_t knownBitmapBackingBytes = 0;
  std::uint64_t estimatedRetainedBytes = 0;
  ViewerRetainedEvidence evidence;

  friend bool operator==(const ViewerRetainedAllocationEstimate&, const ViewerRetainedAllocationEstimate&) = default;
};

}  // namespace quorrel
