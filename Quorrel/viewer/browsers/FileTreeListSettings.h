#pragma once

#include <cstdint>

#include "Quorrel/preferences/ViewerSettingOptions.h"
#include "platform/defaults/UserDefaults.h"

namespace quorrel {

// The four stored choices of the file list and the sizes they give. Every figure clamps again,
// so a value stored by hand, out of range or not a number, still gives a sound list.
struct FileTreeListSettings {
  double fontSize = 13;
  FileBrowserDisplayStyle displayStyle = FileBrowserDisplayStyle::detailsList;
  bool showsParentDirectoryEntry = true;
  std::int64_t minimumVisibleColumns = 3;

  static FileTreeListSettings read(const UserDefaults& defaults);

  static constexpr double minimumLaneWidth = 220;

  // Rows: the font size clamped to 11 ... 20 (13 when not a number), at least 28 points high
  // with 15 points around the text; the column header two points smaller, within 10 ... 18.
  double rowFontSize() const;
  double rowHeight() const;
  double columnHeaderFontSize() const;
  // Each lane takes an equal share of `availableWidth` for 1 ... 5 lanes, never below 220.
  double laneWidth(double availableWidth) const;
};

}  // namespace quorrel
