#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/coverage/snapshots/LocalSnapshotRecord.h"

namespace quorrel {

// A volume's classified local snapshots in listing order, with a sentence of the reader's own
// when something could not be verified.
struct LocalSnapshotInventory {
  std::vector<LocalSnapshotRecord> records;
  std::optional<std::string> problem;

  friend bool operator==(const LocalSnapshotInventory&, const LocalSnapshotInventory&) = default;
};

}  // namespace quorrel
