#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorrel {

// One path of the selected group as the detail shows it: its name over its folder, the folder
// written relative to the folder every path of the group shares.
struct DuplicateMemberPathRow {
  std::string path;
  std::string filename;
  std::string directoryRemainder;  // "." in the shared folder; the whole folder outside it or without one

  friend bool operator==(const DuplicateMemberPathRow&, const DuplicateMemberPathRow&) = default;
};

struct DuplicateMemberPathRows {
  std::optional<std::string> commonParent;
  std::vector<DuplicateMemberPathRow> rows;  // one per path, in input order
};

// The deepest folder all `parents` share, by whole components; none for fewer than two parents
// or when they share only "/".
std::optional<std::string> commonParentDirectory(const std::vector<std::string>& parents);
DuplicateMemberPathRows memberPathRows(const std::vector<std::string>& paths);
// A path given twice keeps one row.
std::map<std::string, DuplicateMemberPathRow> memberPathRowsByPath(const std::vector<DuplicateMemberPathRow>& rows);

}  // namespace quorrel
