#include "core/documents/baseline/BaselineMetadataSnapshot.h"

#include <algorithm>

namespace quorrel {
namespace {

bool sameRecords(const MetadataByKey& left, const MetadataByKey& right) {
  if (left.size() != right.size()) {
    return false;
  }
  return std::ranges::all_of(left, [&](const auto& entry) {
    const auto other = right.find(entry.first);
    return other != right.end() && (entry.second == other->second || *entry.second == *other->second);
  });
}

}  // namespace

SharedItemMetadata BaselineMetadataSnapshot::metadata(std::uint64_t depthFirstIndex) const {
  const auto binding = std::ranges::lower_bound(keyByDepthFirstIndex, depthFirstIndex, {},
                                                &KeyByDepthFirstIndex::value_type::first);
  if (binding == keyByDepthFirstIndex.end() || binding->first != depthFirstIndex) {
    return nullptr;
  }
  const auto record = metadataByKey.find(binding->second);
  return record == metadataByKey.end() ? nullptr : record->second;
}

bool operator==(const BaselineMetadataSnapshot& left, const BaselineMetadataSnapshot& right) {
  return left.keyByDepthFirstIndex == right.keyByDepthFirstIndex &&
         left.rootIdentityValue == right.rootIdentityValue && left.coverage == right.coverage &&
         sameRecords(left.metadataByKey, right.metadataByKey);
}

}  // namespace quorrel
