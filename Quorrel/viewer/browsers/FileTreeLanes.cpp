/*
 * Two walks down the index tree from a parent node, following the names that lead from the
 * parent's path to a given path. They differ when a name is missing: the lanes collected so far
 * are kept, while the single lookup gives nothing.
 */
#include "Quorrel/viewer/browsers/FileTreeLanes.h"

#include "Quorrel/viewer/browsers/ColumnBrowserModel.h"
#include "Quorrel/viewer/browsers/FileTreeRowTexts.h"

namespace quorrel {

std::vector<FileTreeDeeperLane> fileTreeDeeperLanes(const IndexNode& parent, std::string_view parentPath,
                                                    const std::optional<std::string>& focusPath) {
  std::vector<FileTreeDeeperLane> lanes;
  if (!focusPath) {
    return lanes;
  }
  const auto names = relativePathComponents(*focusPath, parentPath);
  if (!names) {
    return lanes;
  }
  std::optional<IndexNodeView> node = parent;
  std::string path(parentPath);
  for (const std::string& name : *names) {
    node = node->children().find(name);
    if (!node) {
      break;
    }
    path = joinColumnBrowserPath(path, name);
    // A file ends the walk without a lane: from "/a", focus "/a/b/f.txt" gives one lane, "/a/b".
    if (node->kind() != NodeKind::directory) {
      break;
    }
    lanes.push_back({path, IndexNode(*node)});
  }
  return lanes;
}

std::optional<IndexNodeView> fileTreeNodeBelow(IndexNodeView parent, std::string_view parentPath,
                                               std::string_view path) {
  const auto names = relativePathComponents(path, parentPath);
  if (!names) {
    return std::nullopt;
  }
  // Starts at the parent, so an empty list of names returns the parent itself.
  std::optional<IndexNodeView> node = parent;
  for (const std::string& name : *names) {
    node = node->children().find(name);
    if (!node) {
      return std::nullopt;
    }
  }
  return node;
}

}  // namespace quorrel
