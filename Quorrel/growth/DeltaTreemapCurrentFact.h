#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/documents/growth/GrowthNode.h"
#include "core/index/records/NodeKind.h"

namespace quorrel {

// |value| as an unsigned count, exact for every value: the most negative one gives 2^63.
constexpr std::uint64_t unsignedMagnitude(std::int64_t value) noexcept {
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// A size change as a direction and an unsigned magnitude, so that no change of any two 64-bit
// sizes overflows.
struct DeltaTreemapSignedBytes {
  enum class Direction { decrease, unchanged, increase };

  Direction direction = Direction::unchanged;
  std::uint64_t magnitude = 0;

  friend bool operator==(const DeltaTreemapSignedBytes&, const DeltaTreemapSignedBytes&) = default;
};

// How an item compares with the starting scan: known, with its status, or unknown.
struct DeltaTreemapChange {
  std::optional<GrowthNode::Status> knownStatus;  // absent: unknown

  static DeltaTreemapChange known(GrowthNode::Status status) { return {status}; }
  static DeltaTreemapChange unknown() { return {}; }

  friend bool operator==(const DeltaTreemapChange&, const DeltaTreemapChange&) = default;
};

// The Growth comparison of one visible treemap tile against the starting scan. The treemap
// attaches it to the tile of the same path, kind and current size.
struct DeltaTreemapCurrentFact {
  std::string path;
  NodeKind kind = NodeKind::file;
  std::int64_t currentSize = 0;
  std::optional<std::int64_t> baselineSize;
  std::optional<DeltaTreemapSignedBytes> delta;
  DeltaTreemapChange change;

  friend bool operator==(const DeltaTreemapCurrentFact&, const DeltaTreemapCurrentFact&) = default;
};

}  // namespace quorrel
