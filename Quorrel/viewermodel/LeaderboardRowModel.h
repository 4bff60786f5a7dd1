#pragma once

#include <cstdint>
#include <string>

#include "platform/time/Timestamp.h"

namespace quorrel {

// One row of a viewer's largest-files list.
struct LeaderboardRowModel {
  std::int64_t rank = 0;  // from 1
  std::string path;
  std::string name;
  std::int64_t sizeBytes = 0;
  Timestamp mtime;
  std::string breadcrumb;  // the parent folder, relative to the zoomed folder
  std::uint64_t sharedCoreStringUTF8Bytes = 0;  // bytes of the strings above that the index also holds

  friend bool operator==(const LeaderboardRowModel&, const LeaderboardRowModel&) = default;
};

}  // namespace quorrel
