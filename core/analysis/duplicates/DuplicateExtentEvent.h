#pragma once

#include <cstdint>

namespace quorrel {

// One boundary of a physical extent in the sweep that measures a group's shared storage.
struct DuplicateExtentEvent {
  std::uint64_t deviceID = 0;
  std::int64_t position = 0;  // physical byte position
  std::int64_t delta = 0;     // +1 where an extent starts, -1 where it ends

  friend bool operator==(const DuplicateExtentEvent&, const DuplicateExtentEvent&) = default;
};

}  // namespace quorrel
