#pragma once

#include <sys/stat.h>

#include <optional>

namespace quorrel {

// What an lstat of a path found.
struct WatchPathStatus {
  std::optional<struct stat> status;
  int error = 0;  // errno when there is no status
};

}  // namespace quorrel
