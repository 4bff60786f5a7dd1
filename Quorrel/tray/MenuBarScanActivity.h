#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/volume/records/VolumeScanActivity.h"

namespace quorrel {

// One running scan as the tray's tool tip tells of it.
struct MenuBarScanActivity {
  std::string volumeName;
  std::string rootPath;
  std::optional<double> fractionCompleted;  // 0...1; a handle's progress has no total, so none
  std::optional<std::int64_t> filesSeen;    // none before the first progress report
  std::optional<VolumeScanActivity> scanActivity;

  friend bool operator==(const MenuBarScanActivity&, const MenuBarScanActivity&) = default;
};

// What a scan of this kind is called: "Full recovery scan", "Targeted recovery scan", else "Scanning".
std::string_view scanActivityLabel(std::optional<VolumeScanActivity> scanActivity);

// Whether anything scans, and the tray's tool tip saying what: "Quorrel" when nothing does, the
// one scan's label, name and progress, or for several the count and the first three names (by
// name, then path).
struct MenuBarScanSummary {
  bool isScanning = false;
  std::string text;
  friend bool operator==(const MenuBarScanSummary&, const MenuBarScanSummary&) = default;
};
MenuBarScanSummary statusItemScanSummary(std::vector<MenuBarScanActivity> scans);

}  // namespace quorrel
