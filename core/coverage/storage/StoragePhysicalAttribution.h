#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How far the scanned allocation tells physical usage: per-file sums may count shared blocks
// (clones) more than once, or there is no scanned allocation at all.
enum class StoragePhysicalAttribution { mayContainSharedExtentOverlap, unavailable };

template <>
struct RawValueNames<StoragePhysicalAttribution> {
  static constexpr std::array<std::string_view, 2> names{"may_contain_shared_extent_overlap", "unavailable"};
};

}  // namespace quorrel
