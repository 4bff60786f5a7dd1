/*
 * Finds a node's record by binary search from index to key, then a table lookup by that key.
 */
#include "core/documents/baseline/BaselineMetadataSnapshot.h"

#include <algorithm>

namespace quorrel {

SharedItemMetadata BaselineMetadataSnapshot::metadata(std::uint64_t depthFirstIndex) const {
  const auto binding = std::ranges::lower_bound(keyByDepthFirstIndex, depthFirstIndex, {},
                                                &KeyByDepthFirstIndex::value_type::first);
  // The search stops at the first index not below the one wanted: with 3 and 7 bound, 5 lands on
  // 7.
  if (binding == keyByDepthFirstIndex.end() || binding->first != depthFirstIndex) {
    return nullptr;
  }
  return metadataByKey.find(binding->second);
}

}  // namespace quorrel
