#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/access/VolumeInfo.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

// The volume rail's rules: which entry stands for the window's own root, how a name is
// shortened under its icon, and what an entry's click, menu and texts do.
struct VolumeRailModel {
  static constexpr std::size_t labelCharacters = 8;

  // Exact text equality of the paths, each without one trailing "/" ("/" stays "/"): no case
  // folding, no link resolution.
  static bool isSameRoot(std::string_view rootURL, std::string_view rootPath);
  // Trimmed; longer than `maxCharacters` user-perceived characters: the first maxCharacters − 1
  // and "…".
  static std::string shortLabel(std::string_view text, std::size_t maxCharacters);
};

// What one rail entry does and says, derived afresh from the coordinator each time it is drawn.
struct VolumeRailEntry {
  enum class Action { openViewerAndStartScan, showScanPlaceholder, openViewer };

  VolumeInfo volume;
  bool isActive = false;
  bool hasScanOrViewer = false;  // the coordinator holds a runtime or a viewer for the root
  bool autoScanUnscannedSelection = false;
  // While Watch on the source is fatigued: the warning its texts carry.
  std::optional<std::string> watchFatigueWarning = std::nullopt;

  bool isWatchFatigued() const { return watchFatigueWarning.has_value(); }
  bool opensViewerDirectly() const { return hasScanOrViewer || autoScanUnscannedSelection; }
  // The primary click: the source's viewer (back at its top level), or its placeholder window.
  Action selectAction() const;
  // The context menu's second item and what it does.
  std::string openMenuTitle() const;
  Action openFromMenuAction() const;
  std::string label() const {
    return displayedName(VolumeRailModel::shortLabel(volume.name, VolumeRailModel::labelCharacters));
  }
  std::string helpText() const;
  std::string accessibilityHintText() const;

 private:
  std::string_view noun() const;
};

}  // namespace quorrel
