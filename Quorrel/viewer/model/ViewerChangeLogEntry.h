#pragma once

#include <cstdint>
#include <string>

#include "core/volume/records/FSDelta.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// One live change as a viewer's change log lists it.
struct ViewerChangeLogEntry {
  std::int64_t id = 0;  // the journal sequence, capped at the largest value
  std::uint64_t updateID = 0;
  Timestamp time;
  std::string relativePath;  // below the viewer's root; the last component for the root or a path outside it
  std::string fullPath;
  FSDelta::Kind kind = FSDelta::Kind::modified;

  friend bool operator==(const ViewerChangeLogEntry&, const ViewerChangeLogEntry&) = default;
};

}  // namespace quorrel
