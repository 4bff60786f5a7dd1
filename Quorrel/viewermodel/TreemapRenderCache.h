#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <optional>
#include <vector>

#include "Quorrel/viewermodel/TreemapRenderCacheKey.h"

namespace quorrel {

// A finished treemap picture as the cache needs it: the layout key it answers, and the same
// picture under another key. The real render draws with Qt, which this library must not see.
template <typename Render>
concept KeyedTreemapRender = requires(const Render& render, TreemapLayoutKey key) {
  { render.key } -> std::convertible_to<const TreemapLayoutKey&>;
  { render.withKey(key) } -> std::same_as<Render>;
};

// The last few finished treemap renders of a viewer, so zooming back to a recent folder or a new
// index that left the zoomed subtree alone shows a picture without a new layout. Least recently
// stored or used first; the oldest goes when a store exceeds the capacity. A handful of entries,
// so a list scanned in order beats a hashed table. Main queue only.
template <KeyedTreemapRender Render>
class TreemapRenderCache {
 public:
  static constexpr std::size_t kCapacity = 6;

  struct Entry {
    TreemapRenderCacheKey key;
    Render render;
  };

  // Keeps `render` for `subtree` under its own layout key, replacing a render of an equal key;
  // either way the entry becomes the most recent.
  void store(const IndexNode& subtree, Render render) {
    TreemapRenderCacheKey key = TreemapRenderCacheKey::of(subtree, render.key);
    if (const std::optional<std::size_t> index = indexOf(key)) {
      entries_[*index].render = std::move(render);
      touch(*index);
      return;
    }
    entries_.push_back({std::move(key), std::move(render)});
    if (entries_.size() > kCapacity) {
      entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - kCapacity));
    }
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

  std::vector<Entry> entries_;
};

}  // namespace quorrel
