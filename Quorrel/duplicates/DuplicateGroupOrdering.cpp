/*
 * Reduces the chosen ordering to one integer key per group, then sorts pointers to the groups by
 * that key, largest first, leaving the group records where they are.
 */
#include "Quorrel/duplicates/DuplicateGroupOrdering.h"

#include <algorithm>

#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

std::int64_t duplicateSortKey(const VerifiedDuplicateGroup& group, DuplicateGroupOrdering ordering) {
  switch (ordering) {
    case DuplicateGroupOrdering::reclaimBytes:
      return group.physicalAllocation ? group.physicalAllocation->distinctDuplicateBytes
                                      : group.allocatedBytesUpperBound;
    // Counts objects, not paths, so further hard links to one object do not raise a group.
    case DuplicateGroupOrdering::copyCount: return static_cast<std::int64_t>(group.objects.size());
    case DuplicateGroupOrdering::objectSize: return group.logicalBytesPerObject;
  }
  return 0;
}

}  // namespace

std::string_view menuTitle(DuplicateGroupOrdering ordering) {
  switch (ordering) {
    case DuplicateGroupOrdering::reclaimBytes: return "Frees the most space";
    case DuplicateGroupOrdering::copyCount: return "Most copies";
    case DuplicateGroupOrdering::objectSize: return "Largest files";
  }
  return "";
}

std::vector<const VerifiedDuplicateGroup*> sortedDuplicateGroups(std::span<const VerifiedDuplicateGroup> groups,
                                                                 DuplicateGroupOrdering ordering) {
  // The pointers refer into the caller's span, so they hold only while that storage stays alive
  // and unmoved.
  std::vector<const VerifiedDuplicateGroup*> order;
  order.reserve(groups.size());
  for (const VerifiedDuplicateGroup& group : groups) {
    order.push_back(&group);
  }
  std::ranges::stable_sort(order, [ordering](const VerifiedDuplicateGroup* a, const VerifiedDuplicateGroup* b) {
    const std::int64_t left = duplicateSortKey(*a, ordering);
    const std::int64_t right = duplicateSortKey(*b, ordering);
    if (left != right) {
      return left > right;
    }
    // Equal keys are common when sorting by copies; the id settles them, so the same groups list
    // alike whatever order they arrive in.
    return compareText(a->id, b->id, CaseSensitivity::sensitive) < 0;
  });
  return order;
}

}  // namespace quorrel
