/*
 * Keeps the copy-on-write rule: changes go through writable(), which first separates a shared
 * table, and reads through table().
 */
#include "Quorrel/viewer/window/SelectionPathSet.h"

#include <algorithm>

namespace quorrel {

SelectionPathSet::Table& SelectionPathSet::writable() {
  if (!paths_) {
    paths_ = std::make_shared<Table>();
  } else if (paths_.use_count() > 1) {
    paths_ = std::make_shared<Table>(*paths_);
  }
  return *paths_;
}

const SelectionPathSet::Table& SelectionPathSet::table() const {
  // One shared empty table, so begin() and end() of an empty set belong to the same table.
  static const Table none;
  return paths_ ? *paths_ : none;
}

bool operator==(const SelectionPathSet& left, const SelectionPathSet& right) {
  if (left.paths_ == right.paths_) {
    return true;
  }
  // Paths are unique within a set, so with equal sizes checking one direction is enough.
  return left.size() == right.size() &&
         std::ranges::all_of(left, [&](std::string_view path) { return right.contains(path); });
}

}  // namespace quorrel
