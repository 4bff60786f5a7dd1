#pragma once

#include <string>

namespace quorrel {

// An item this app moved to the Trash, so that it can be put back.
struct TrashHandle {
  std::string originalPath;
  std::string trashPath;

  friend bool operator==(const TrashHandle&, const TrashHandle&) = default;
};

}  // namespace quorrel
