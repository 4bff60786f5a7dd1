/*
 * Hashes an extent by feeding one seed the same three fields its defaulted equality compares, so
 * equal extents hash alike.
 */
#include "core/analysis/duplicates/DuplicatePhysicalExtent.h"

#include "platform/hash/HashCombine.h"

std::size_t std::hash<quorrel::DuplicatePhysicalExtent>::operator()(
    const quorrel::DuplicatePhysicalExtent& extent) const noexcept {
  std::size_t seed = 0;
  quorrel::hashFeed(seed, extent.deviceID);
  quorrel::hashFeed(seed, extent.physicalOffset);
  quorrel::hashFeed(seed, extent.length);
  return seed;
}
