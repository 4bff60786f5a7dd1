#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/coverage/snapshots/LocalSnapshotInventory.h"
#include "core/coverage/storage/StorageAccountingScanScope.h"

namespace quorrel {

// What "Other used space" can contain: a paragraph by scan scope, one on the usual contributors,
// and one on the local snapshots the last refresh found (none read yet: still being read).
struct OtherUsedSpaceExplanation {
  std::string title;
  std::vector<std::string> details;

  static OtherUsedSpaceExplanation of(StorageAccountingScanScope scope,
                                      const std::optional<LocalSnapshotInventory>& inventory);

  friend bool operator==(const OtherUsedSpaceExplanation&, const OtherUsedSpaceExplanation&) = default;
};

}  // namespace quorrel
