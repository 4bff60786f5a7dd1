/*
 * Hashes every field that key equality compares, and rounds view lengths to whole pixels so that
 * sizes which round alike can share a key.
 */
#include "Quorrel/layout/SunburstLayoutKey.h"

#include <cmath>

#include "platform/hash/HashCombine.h"

namespace quorrel {

// At scale 2, 100.25 points are 200.5 pixels and give 201.
std::int64_t SunburstLayoutKey::pixelLength(double points, double scale) {
  return static_cast<std::int64_t>(std::llround(points * scale));
}

std::size_t SunburstLayoutKeyHash::operator()(const SunburstLayoutKey& key) const noexcept {
  std::size_t seed = 0;
  hashFeed(seed, key.rootPath);
  hashFeed(seed, key.zoomedPath);
  hashFeed(seed, key.indexVersion);
  hashFeed(seed, key.pixelWidth);
  hashFeed(seed, key.pixelHeight);
  hashFeed(seed, static_cast<int>(key.colorMode));
  hashFeed(seed, rawValue(key.colorTheme));
  hashFeed(seed, rawValue(key.semanticColorMode));
  hashFeed(seed, key.semanticReferenceTime);
  hashFeed(seed, key.semanticAgeHorizonTime);
  // Presence is fed separately, so a key without a category still differs in its input from one
  // whose category has any raw value.
  hashFeed(seed, key.highlightedCategory.has_value());
  if (key.highlightedCategory) {
    hashFeed(seed, rawValue(*key.highlightedCategory));
  }
  return seed;
}

}  // namespace quorrel
