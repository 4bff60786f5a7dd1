#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/layout/TreemapLayoutKey.h"
#include "Quorrel/preferences/ViewerSettingOptions.h"

namespace quorrel {

// The strip above the treemap naming its free-space and other-used-space tiles: whether it shows
// for the render on screen, and its entries with their texts. A value; any thread.
struct CapacitySpaceLegendContent {
  enum class EntryKind { otherUsed, free };

  struct Entry {
    EntryKind kind;
    std::string title;   // "Other used · 12 GB (estimated)", "Free · 40 GB"
    std::string detail;  // the secondary line
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  std::int64_t otherUsedBytes = 0;
  std::int64_t freeBytes = 0;
  FreeSpaceStyle freeSpaceStyle = FreeSpaceStyle::solid;

  static constexpr std::string_view kOtherUsedHelp =
      "Used capacity without scanned-file attribution. It can include unreadable files, snapshots, filesystem "
      "overhead, and files outside a folder scan. It is not free space.";

  // The legend of the treemap render on screen: only for the treemap, for a render of the folder
  // the treemap shows, carrying free or other-used space.
  static std::optional<CapacitySpaceLegendContent> of(bool treemapActive, const TreemapLayoutKey* renderKey,
                                                      std::string_view treemapZoomedPath);

  std::vector<Entry> entries() const;

  friend bool operator==(const CapacitySpaceLegendContent&, const CapacitySpaceLegendContent&) = default;
};

}  // namespace quorrel
