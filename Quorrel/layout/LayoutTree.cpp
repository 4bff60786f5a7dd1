#include "Quorrel/layout/LayoutTree.h"

namespace quorrel {

void sortNodesBySizeDescending(std::span<const IndexNodeStorage*> nodes) {
  std::ranges::stable_sort(nodes, [](const IndexNodeStorage* a, const IndexNodeStorage* b) { return a->size() > b->size(); });
}

void sortNodesBySizeDescending(std::span<IndexNode> nodes) {
  std::ranges::stable_sort(nodes, [](const IndexNode& a, const IndexNode& b) { return a.size() > b.size(); });
}

}  // namespace quorrel
