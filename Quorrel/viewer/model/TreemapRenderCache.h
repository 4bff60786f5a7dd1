#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "Quorrel/diagnostics/SaturatingCount.h"
#include "Quorrel/diagnostics/ViewerRetainedAllocationEstimate.h"
#include "Quorrel/viewer/model/TreemapRenderCacheKey.h"

namespace quorrel {

// A finished treemap picture: the layout key it answers, and the same picture under another key.
// The real render draws with Qt, which this library must not see.
template <typename Render>
concept KeyedTreemapRender = requires(const Render& render, TreemapLayoutKey key) {
  { render.key } -> std::convertible_to<const TreemapLayoutKey&>;
  { render.withKey(key) } -> std::same_as<Render>;
};

// A picture as the cache needs it: keyed, and telling the allocations it keeps alive.
template <typename Render>
concept CacheableTreemapRender = KeyedTreemapRender<Render> && requires(const Render& render) {
  { render.retainedAllocations } -> std::convertible_to<const std::vector<ViewerRetainedAllocationEstimate>&>;
};

// The last few finished treemap renders of a viewer, so zooming back to a recent folder or a new
// index that left the zoomed subtree alone shows a picture without a new layout. Least recently
// stored or used first; the oldest go when a store exceeds the capacity or the byte budget. The
// most recent entry always stays, however large, so switching back to the treemap never lays out
// again what was just shown. A handful of entries, so a list scanned in order beats a hashed
// table. Main queue only.
template <CacheableTreemapRender Render>
class TreemapRenderCache {
 public:
  static constexpr std::size_t kCapacity = 6;
  // The picture of a whole million-file tree in a large window holds about 100 MiB: some 80 of
  // tiles and their index, 20 of bitmap. The same tiles in other colours (the other appearance, a
  // colour mode) share the tiles and add only a bitmap, so the cache keeps such a picture with a
  // recolouring of it, or several pictures of smaller folders.
  static constexpr std::uint64_t kDefaultByteBudget = std::uint64_t{128} << 20;

  struct Entry {
    TreemapRenderCacheKey key;
    Render render;
  };

  explicit TreemapRenderCache(std::uint64_t byteBudget = kDefaultByteBudget) : byteBudget_(byteBudget) {}

  // Keeps `render` for `subtree` under its own layout key, replacing a render of an equal key;
  // either way the entry becomes the most recent. Returns the renders that left the cache, for
  // the caller to free where freeing them costs nothing on the main queue.
  [[nodiscard]] std::vector<Render> store(const IndexNode& subtree, Render render) {
    std::vector<Render> released;
    TreemapRenderCacheKey key = TreemapRenderCacheKey::of(subtree, render.key);
    if (const std::optional<std::size_t> index = indexOf(key)) {
      released.push_back(std::exchange(entries_[*index].render, std::move(render)));
      touch(*index);
    } else {
      entries_.push_back({std::move(key), std::move(render)});
    }
    while (entries_.size() > 1 && (entries_.size() > kCapacity || retainedBytes() > byteBudget_)) {
      released.push_back(std::move(entries_.front().render));
      entries_.erase(entries_.begin());
    }
    return released;
  }

  // What the entries keep alive, an allocation several of them share counted once; saturating.
  std::uint64_t retainedBytes() const {
    std::vector<const void*> counted;
    std::uint64_t total = 0;
    for (const Entry& entry : entries_) {
      for (const ViewerRetainedAllocationEstimate& allocation : entry.render.retainedAllocations) {
        const void* identity = allocation.identity.get();
        if (identity != nullptr && std::ranges::find(counted, identity) != counted.end()) {
          continue;
        }
        counted.push_back(identity);
        total = saturatingAdd(total, allocation.estimatedRetainedBytes);
      }
    }
    return total;
  }

  // The render kept for `subtree` and `request`, relabelled with `request` (its index version
  // and root path may differ from the stored one's), and made the most recent; nothing on a miss.
  std::optional<Render> lookup(const IndexNode& subtree, const TreemapLayoutKey& request) {
    const std::optional<std::size_t> index = indexOf(TreemapRenderCacheKey::of(subtree, request));
    if (!index) {
      return std::nullopt;
    }
    touch(*index);
    return entries_.back().render.withKey(request);
  }

  // Drops the renders coloured against a Growth baseline revision, whose colours are stale once
  // the baseline changes.
  void removeGrowthRenders() {
    std::erase_if(entries_, [](const Entry& entry) {
      return entry.key.view.semanticColorMode == SemanticColorMode::growthDelta &&
             entry.key.view.semanticBaselineRevisionID.has_value();
    });
  }

  void clear() { entries_.clear(); }

  const std::vector<Entry>& entries() const noexcept { return entries_; }

 private:
  // Moves the entry at `index` to the end, as the most recently used.
  void touch(std::size_t index) {
    const auto at = entries_.begin() + static_cast<std::ptrdiff_t>(index);
    std::rotate(at, at + 1, entries_.end());
  }

  std::optional<std::size_t> indexOf(const TreemapRenderCacheKey& key) const {
    const auto found = std::ranges::find(entries_, key, &Entry::key);
    if (found == entries_.end()) {
      return std::nullopt;
    }
    return static_cast<std::size_t>(found - entries_.begin());
  }

  std::uint64_t byteBudget_;
  std::vector<Entry> entries_;
};

}  // namespace quorrel
