/*
 * Checks the rules behind the volume rail as plain values, with no widgets: matching a volume to a
 * root path, shortening names, and the actions and texts of one entry. An entry works out its
 * answers from its volume and a few flags, so the tests set those and compare the results. Wording
 * is compared in full, except that the fatigue warning is taken from the function that builds it.
 */
#include "Quorrel/access/VolumeRailModel.h"

#include <gtest/gtest.h>

#include <string>

#include "Quorrel/coordinator/WatchFatigueMonitor.h"

namespace quorrel {
namespace {

TEST(VolumeRailModelTest, SameRootIgnoresOneTrailingSlashOnly) {
  struct Case {
    std::string url, path;
    bool same;
  };
  // One slash is dropped from the end, but "/" itself is kept: "//" becomes "/" and matches, while
  // "/media/Data//" still ends in a slash and does not. Letter case counts.
  for (const Case& c : {Case{"/media/Data", "/media/Data/", true}, Case{"/media/Data/", "/media/Data", true},
                        Case{"/", "/", true}, Case{"/media/Data", "/", false}, Case{"/", "//", true},
                        Case{"/media/Data", "/media/data", false}, Case{"/media/Data", "/media/Data//", false}}) {
    EXPECT_EQ(VolumeRailModel::isSameRoot(c.url, c.path), c.same) << c.url << " vs " << c.path;
  }
}

TEST(VolumeRailModelTest, ShortLabelKeepsWholeCharactersAndEllipsizes) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string label;
  };
  // The ellipsis takes one place of the limit: 8 leaves 7 characters, "Backup" and its space. At
  // limit 1 there is no room for it, so "D" stands alone. The last case counts a two-code-point
  // flag and a family joined by U+200D as one character each, so both fit beside the ellipsis in
  // 3.
  for (const Case& c : {Case{"Backup Drive", 8, "Backup \u2026"}, Case{"Exactly8", 8, "Exactly8"},
                        Case{"   ", 8, ""}, Case{"  Data \n", 8, "Data"}, Case{"Data", 0, ""}, Case{"Data", 1, "D"},
                        Case{"\U0001F1E8\U0001F1E6\U0001F468\u200D\U0001F469\u200D\U0001F467abcdefgh", 3,
                             "\U0001F1E8\U0001F1E6\U0001F468\u200D\U0001F469\u200D\U0001F467\u2026"}}) {
    EXPECT_EQ(VolumeRailModel::shortLabel(c.text, c.limit), c.label) << c.text;
  }
}

TEST(VolumeRailModelTest, EntryRoutesClicksAndMenuByScanStateAndSetting) {
  struct Case {
    bool active, hasScan, autoScan;
    VolumeRailEntry::Action select;
    std::string menuTitle;
    VolumeRailEntry::Action menu;
    std::string hint;
  };
  using A = VolumeRailEntry::Action;
  // With a scan present, a click opens the viewer even with auto-scan off. The last two cases
  // differ only in `isActive`, which changes the hint and nothing else here.
  for (const Case& c : {
           Case{false, false, false, A::showScanPlaceholder, "Start Scan", A::openViewer,
                "Open this volume and show a Start Scan button."},
           Case{false, false, true, A::openViewerAndStartScan, "Open Viewer", A::openViewerAndStartScan,
                "Switch to this volume and start its first scan."},
           Case{false, true, false, A::openViewerAndStartScan, "Open Viewer", A::openViewerAndStartScan,
                "Switch to this volume."},
           Case{true, true, false, A::openViewerAndStartScan, "Open Viewer", A::openViewerAndStartScan,
                "Return to this volume's top level."},
       }) {
    VolumeRailEntry entry{.volume = VolumeInfo::make("/media/Data", ScanRootKind::volume, std::nullopt, "Data", true,
                                                     false, true, true, "ext4", std::nullopt),
                          .isActive = c.active,
                          .hasScanOrViewer = c.hasScan,
                          .autoScanUnscannedSelection = c.autoScan};
    EXPECT_EQ(entry.selectAction(), c.select);
    EXPECT_EQ(entry.openMenuTitle(), c.menuTitle);
    EXPECT_EQ(entry.openFromMenuAction(), c.menu);
    EXPECT_EQ(entry.accessibilityHintText(), c.hint);
  }
}

TEST(VolumeRailModelTest, TextsNameFolderScansAndCarryTheFatigueWarning) {
  // No flag is given, so the entry acts as not yet scanned, with auto-scan off.
  VolumeRailEntry entry{.volume = VolumeInfo::make("/home/me/Photos", ScanRootKind::directory, "/", "Photos", true,
                                                   false, false, true, "ext4", std::nullopt)};
  EXPECT_EQ(entry.helpText(), "Photos \u2014 start first scan");
  EXPECT_EQ(entry.accessibilityHintText(), "Open this folder scan and show a Start Scan button.");
  entry.hasScanOrViewer = true;
  // The warning follows a blank line in the help text but a single space in the accessibility
  // hint.
  entry.watchFatigueWarning = watchFatigueMessage("Photos");
  EXPECT_EQ(entry.helpText(), "Photos\n\n" + watchFatigueMessage("Photos"));
  EXPECT_EQ(entry.accessibilityHintText(), "Switch to this folder scan. " + watchFatigueMessage("Photos"));
}

}  // namespace
}  // namespace quorrel
