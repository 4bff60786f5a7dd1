/*
 * Orders nodes for the layout engines with stable sorts and joins their paths.
 */
#include "Quorrel/layout/LayoutTree.h"

namespace quorrel {

void sortNodesBySizeDescending(std::span<const IndexNodeStorage*> nodes) {
  std::ranges::stable_sort(nodes, [](const IndexNodeStorage* a, const IndexNodeStorage* b) { return a->size() > b->size(); });
}

void sortNodesBySizeDescending(std::span<IndexNode> nodes) {
  std::ranges::stable_sort(nodes, [](const IndexNode& a, const IndexNode& b) { return a.size() > b.size(); });
}

std::string layoutChildPath(std::string_view parent, std::string_view name) {
  std::string path;
  path.reserve(parent.size() + 1 + name.size());
  path += parent;
  // A parent that ends in a slash gets no second one: "/" and "usr" give "/usr", "/a" and "b" give
  // "/a/b".
  if (!parent.ends_with('/')) {
    path += '/';
  }
  path += name;
  return path;
}

}  // namespace quorrel
