#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Quorrel/viewer/browsers/ItemInspectorBaselineComparison.h"
#include "Quorrel/viewer/browsers/ItemInspectorWatchState.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// Everything the inspector needs of the viewer's selected item at one published index version.
// Equal selections share the very node storage: a rebuilt tree is a new selection even where
// its contents are the same.
struct ItemInspectorSelection {
  std::string path;
  std::string rootPath;
  std::uint64_t publishedVersion = 0;
  IndexNode node;
  ItemInspectorWatchState watchState;
  bool safeModeEnabled = false;
  bool includesCompression = false;
  std::optional<ItemInspectorBaselineComparison> baselineComparison;

  friend bool operator==(const ItemInspectorSelection& a, const ItemInspectorSelection& b) {
    return a.path == b.path && a.rootPath == b.rootPath && a.publishedVersion == b.publishedVersion &&
           a.node.isSameNode(b.node) && a.watchState == b.watchState && a.safeModeEnabled == b.safeModeEnabled &&
           a.includesCompression == b.includesCompression && a.baselineComparison == b.baselineComparison;
  }
};

}  // namespace quorrel
