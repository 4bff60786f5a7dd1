#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/random/Uuid.h"

namespace quorrel {

// One snapshot as the volume's snapshot listing reports it.
struct APFSSnapshotListingRecord {
  Uuid id;
  std::optional<std::uint64_t> xid;  // transaction identifier, when reported
  std::string name;                  // trimmed, never empty
  std::optional<bool> purgeable;     // absent when not reported

  friend bool operator==(const APFSSnapshotListingRecord&, const APFSSnapshotListingRecord&) = default;
};

}  // namespace quorrel
