#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "core/documents/baseline/BaselineNode.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// What the visible tiles are compared with: a captured starting scan (its tree, whose root stands
// for the scan root, and its creation date) or nothing known. The tree is shared, never copied: a
// starting scan of a million items takes some 100 MB.
struct DeltaTreemapBaseline {
  struct Captured {
    std::shared_ptr<const BaselineNode> root;
    Timestamp at{};

    // Trees compared deeply.
    friend bool operator==(const Captured& left, const Captured& right) {
      const bool sameRoot = left.root == right.root || (left.root && right.root && *left.root == *right.root);
      return sameRoot && left.at == right.at;
    }
  };

  std::optional<Captured> captured;  // absent: unknown

  static DeltaTreemapBaseline capturedAt(std::shared_ptr<const BaselineNode> root, Timestamp at) {
    return {Captured{std::move(root), at}};
  }
  static DeltaTreemapBaseline unknown() { return {}; }

  friend bool operator==(const DeltaTreemapBaseline&, const DeltaTreemapBaseline&) = default;
};

// Which starting scan a comparison used: the creation date of the captured one, or unknown.
struct DeltaTreemapBaselineState {
  std::optional<Timestamp> capturedAt;  // absent: unknown

  friend bool operator==(const DeltaTreemapBaselineState&, const DeltaTreemapBaselineState&) = default;
};

}  // namespace quorrel
