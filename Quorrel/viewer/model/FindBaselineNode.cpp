/*
 * Walks down the tree one path component at a time, matching names exactly, and gives up at the
 * first one no child has.
 */
#include "Quorrel/viewer/model/FindBaselineNode.h"

#include <algorithm>
#include <ranges>
#include <string>

namespace quorrel {

const BaselineNode* findBaselineNode(const BaselineNode& root, std::string_view rootPath, std::string_view path) {
  if (path == rootPath) {
    return &root;
  }
  std::string prefix(rootPath);
  // A root of "/" already ends in a slash; a second one would make the prefix "//" and turn away
  // "/a".
  if (!prefix.ends_with('/')) {
    prefix += '/';
  }
  if (!path.starts_with(prefix)) {
    return nullptr;
  }
  const BaselineNode* node = &root;
  for (auto part : path.substr(prefix.size()) | std::views::split('/')) {
    const std::string_view component(part.begin(), part.end());
    if (component.empty()) {
      continue;
    }
    const auto child = std::ranges::find_if(node->children,
                                            [component](const BaselineNode& item) { return item.name == component; });
    if (child == node->children.end()) {
      return nullptr;
    }
    node = &*child;
  }
  return node;
}

}  // namespace quorrel
