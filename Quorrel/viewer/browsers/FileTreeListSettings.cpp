/*
 * Reads the file list's stored choices together and turns them into sizes, with the limits applied
 * where a size is asked for, not when it is read.
 */
#include "Quorrel/viewer/browsers/FileTreeListSettings.h"

#include <algorithm>
#include <cmath>

#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {

FileTreeListSettings FileTreeListSettings::read(const UserDefaults& defaults) {
  // The values go in by position, so their order must match the order of the fields.
  return {SettingsStore::fileListFontSize(defaults), SettingsStore::fileBrowserDisplayStyle(defaults),
          SettingsStore::showParentDirectoryEntry(defaults), SettingsStore::fileBrowserMinimumVisibleColumns(defaults)};
}

double FileTreeListSettings::rowFontSize() const {
  return std::isfinite(fontSize) ? std::clamp(fontSize, 11.0, 20.0) : 13.0;
}

double FileTreeListSettings::rowHeight() const { return std::max(rowFontSize() + 15, 28.0); }

double FileTreeListSettings::columnHeaderFontSize() const {
  return std::isfinite(fontSize) ? std::clamp(fontSize - 2, 10.0, 18.0) : 11.0;
}

double FileTreeListSettings::laneWidth(double availableWidth) const {
  // At 900 points, 3 lanes get 300 each; 5 lanes would get 180, so each is raised to 220.
  const auto lanes = static_cast<double>(std::clamp<std::int64_t>(minimumVisibleColumns, 1, 5));
  return std::max(availableWidth / lanes, minimumLaneWidth);
}

}  // namespace quorrel
