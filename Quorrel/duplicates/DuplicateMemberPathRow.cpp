/*
 * Splits paths into a file name and a folder written relative to the folder they share.
 * memberPathRows cuts the last component off the paths, passes these parents to
 * commonParentDirectory, then reuses them by index, so row and parent always belong to the same
 * path. The functions keep no state between calls.
 */
#include "Quorrel/duplicates/DuplicateMemberPathRow.h"

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

std::string joinedFolder(const std::vector<std::string>& components) {
  std::string folder;
  for (const std::string& component : components) {
    folder += "/" + component;
  }
  return folder;
}

std::string remainderBelow(const std::string& parent, const std::optional<std::string>& common) {
  if (!common) {
    return parent;
  }
  if (parent == *common) {
    return ".";
  }
  // The added "/" makes the match end at a whole component: below "/a/b", "/a/b/c" becomes "c",
  // while "/a/bc" is no match and comes back whole.
  if (parent.starts_with(*common + "/")) {
    return parent.substr(common->size() + 1);
  }
  return parent;
}

}  // namespace

std::optional<std::string> commonParentDirectory(const std::vector<std::string>& parents) {
  if (parents.size() < 2) {
    return std::nullopt;
  }
  std::vector<std::string> shared = pathComponents(parents.front());
  for (std::size_t index = 1; index < parents.size(); ++index) {
    const std::vector<std::string> components = pathComponents(parents[index]);
    std::size_t equal = 0;
    while (equal < shared.size() && equal < components.size() && shared[equal] == components[equal]) {
      ++equal;
    }
    // The shared prefix can shrink but never grow: "/a/b/c" and "/a/b/d" leave {a, b}, and a third
    // parent "/a/x" cuts that to {a}, giving "/a".
    shared.resize(equal);
  }
  // Sharing "/" alone is sharing nothing.
  if (shared.empty()) {
    return std::nullopt;
  }
  return joinedFolder(shared);
}

DuplicateMemberPathRows memberPathRows(const std::vector<std::string>& paths) {
  std::vector<std::string> parents;
  parents.reserve(paths.size());
  for (const std::string& path : paths) {
    parents.emplace_back(deletingLastPathComponent(path));
  }
  DuplicateMemberPathRows result{.commonParent = commonParentDirectory(parents), .rows = {}};
  for (std::size_t index = 0; index < paths.size(); ++index) {
    result.rows.push_back({.path = paths[index],
                           .filename = std::string(lastPathComponent(paths[index])),
                           .directoryRemainder = remainderBelow(parents[index], result.commonParent)});
  }
  return result;
}

std::map<std::string, DuplicateMemberPathRow> memberPathRowsByPath(const std::vector<DuplicateMemberPathRow>& rows) {
  std::map<std::string, DuplicateMemberPathRow> byPath;
  for (const DuplicateMemberPathRow& row : rows) {
    // With equal paths the later row replaces the earlier one.
    byPath.insert_or_assign(row.path, row);
  }
  return byPath;
}

}  // namespace quorrel
