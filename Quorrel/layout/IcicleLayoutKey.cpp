/*
 * Feeds each field that the key's equality compares into one running seed, so equal keys hash
 * alike; a field equality ignored must stay out.
 */
#include "Quorrel/layout/IcicleLayoutKey.h"

#include "platform/hash/HashCombine.h"

namespace quorrel {

std::size_t IcicleLayoutKeyHash::operator()(const IcicleLayoutKey& key) const noexcept {
  std::size_t seed = 0;
  hashFeed(seed, key.rootPath);
  hashFeed(seed, key.zoomedPath);
  hashFeed(seed, key.indexVersion);
  hashFeed(seed, key.pixelWidth);
  hashFeed(seed, key.pixelHeight);
  hashFeed(seed, static_cast<int>(key.colorMode));
  hashFeed(seed, rawValue(key.colorTheme));
  return seed;
}

}  // namespace quorrel
