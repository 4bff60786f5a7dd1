#pragma once

#include <variant>

#include "Quorrel/storage/LocalSnapshotPurgeError.h"

namespace quorrel {

// Where the last delete or purge of restore points stands, as the storage window shows it.
struct LocalSnapshotPurgeState {
  struct Idle {
    friend bool operator==(const Idle&, const Idle&) = default;
  };
  struct Running {
    friend bool operator==(const Running&, const Running&) = default;
  };

  std::variant<Idle, Running, LocalSnapshotPurgeReceipt, LocalSnapshotPurgeError> value;

  bool isRunning() const { return std::holds_alternative<Running>(value); }

  friend bool operator==(const LocalSnapshotPurgeState&, const LocalSnapshotPurgeState&) = default;
};

}  // namespace quorrel
