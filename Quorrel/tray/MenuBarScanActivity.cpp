/*
 * Turns the running scans into the tray's tool tip: one scan gets its kind, name and progress,
 * several get a count and some names.
 */
#include "Quorrel/tray/MenuBarScanActivity.h"
#include "platform/format/DisplayText.h"
#include "platform/text/CountedNoun.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace quorrel {
namespace {

std::string progressSuffix(const MenuBarScanActivity& scan) {
  if (scan.fractionCompleted && std::isfinite(*scan.fractionCompleted)) {
    const double fraction = *scan.fractionCompleted;
    // Limits the fraction to 0...1 and rounds it: 0.426 gives 43%, 1.3 gives 100%. A NaN never
    // gets here; it falls through to the file count.
    const long percent = fraction <= 0 ? 0 : std::lround(std::min(fraction, 1.0) * 100);
    return ": " + std::to_string(percent) + "%";
  }
  if (scan.filesSeen && *scan.filesSeen >= 1) {
    return ": " + std::to_string(*scan.filesSeen) + " " + std::string(nounFor(*scan.filesSeen, "file", "files")) +
           " scanned (total unknown)";
  }
  return ": progress indeterminate";
}

}  // namespace

std::string_view scanActivityLabel(std::optional<VolumeScanActivity> scanActivity) {
  if (scanActivity == VolumeScanActivity::fullRecovery) return "Full recovery scan";
  if (scanActivity == VolumeScanActivity::targetedRecovery) return "Targeted recovery scan";
  return "Scanning";
}

MenuBarScanSummary statusItemScanSummary(std::vector<MenuBarScanActivity> scans) {
  // Sorting the function's own copy makes the text independent of the order given; the path
  // decides between volumes of the same name.
  std::ranges::sort(scans, {}, [](const MenuBarScanActivity& scan) { return std::tie(scan.volumeName, scan.rootPath); });
  if (scans.empty()) {
    return {false, "Quorrel"};
  }
  if (scans.size() == 1) {
    const MenuBarScanActivity& scan = scans.front();
    return {true, std::string(scanActivityLabel(scan.scanActivity)) + " " + displayedName(scan.volumeName) + progressSuffix(scan)};
  }
  std::string text = "Scanning " + std::to_string(scans.size()) + " volumes: ";
  for (std::size_t index = 0; index < std::min<std::size_t>(scans.size(), 3); ++index) {
    text += (index == 0 ? "" : ", ") + displayedName(scans[index].volumeName);
  }
  // Five scans name three and end in ", and 2 more".
  if (scans.size() > 3) {
    text += ", and " + std::to_string(scans.size() - 3) + " more";
  }
  return {true, std::move(text)};
}

}  // namespace quorrel
