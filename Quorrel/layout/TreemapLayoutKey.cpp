/*
 * Feeds the key's fields one after another into a single running seed to hash it, and copies a key
 * with only the baseline revision replaced. The hash covers the same fields as the defaulted
 * equality, so equal keys hash alike. A field added to the key needs a line here too, or keys that
 * differ only in it all collide.
 */
#include "Quorrel/layout/TreemapLayoutKey.h"

#include <string_view>

#include "platform/hash/HashCombine.h"

namespace quorrel {

TreemapLayoutKey TreemapLayoutKey::withBaselineRevision(std::optional<std::string> revisionID) const {
  TreemapLayoutKey copy = *this;
  copy.semanticBaselineRevisionID = std::move(revisionID);
  return copy;
}

namespace {

// Enumerations are hashed by their raw values, so the hash does not hang on declaration order.
template <RawValueEnum E>
void feedRaw(std::size_t& seed, E value) {
  hashFeed(seed, rawValue(value));
}

}  // namespace

std::size_t TreemapLayoutKeyHash::operator()(const TreemapLayoutKey& key) const noexcept {
  std::size_t seed = 0;
  hashFeed(seed, key.rootPath);
  hashFeed(seed, key.zoomedPath);
  hashFeed(seed, key.indexVersion);
  hashFeed(seed, key.pixelWidth);
  hashFeed(seed, key.pixelHeight);
  hashFeed(seed, static_cast<int>(key.colorMode));
  feedRaw(seed, key.colorTheme);
  feedRaw(seed, key.semanticColorMode);
  hashFeed(seed, key.recognizedAIModelPatternEnabled);
  hashFeed(seed, key.semanticBaselineRevisionID);
  hashFeed(seed, key.semanticReferenceTime);
  hashFeed(seed, key.semanticAgeHorizonTime);
  // The presence flag goes in first, so an absent category and a present one feed different
  // sequences whatever the raw value.
  hashFeed(seed, key.highlightedCategory.has_value());
  if (key.highlightedCategory) {
    feedRaw(seed, *key.highlightedCategory);
  }
  hashFeed(seed, key.freeSpaceBytes);
  hashFeed(seed, key.unscannedSpaceBytes);
  hashFeed(seed, key.scannedCapacityBytes);
  feedRaw(seed, key.freeSpaceStyle);
  feedRaw(seed, key.freeSpacePlacement);
  feedRaw(seed, key.verticalOrdering);
  return seed;
}

}  // namespace quorrel
