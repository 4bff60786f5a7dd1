/*
 * Builds status menus from a fake source and compares them, as text dumps, with golden files, then
 * checks the helpers behind the menu one by one. Each golden case starts from a default source and
 * default settings, changes what it needs, and goes through `buildStatusMenu` and `describe`. The
 * remaining tests cover the scan summary text, the step from handles to scan activities, the
 * display of hostile names and the wording of the forget question. They call plain functions, so
 * no controller, queue or window is involved.
 */
#include "Quorrel/tray/StatusMenuContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "platform/format/DisplayText.h"
#include "tests/Quorrel/tray/FakeStatusMenuSource.h"
#include "tests/TestDataDirectory.h"

namespace quorrel {
namespace {

using testing_status_menu::FakeStatusMenuSource;
using testing_status_menu::localVolume;

// A file that cannot be opened gives an empty string instead of an error, so a wrong name shows up
// as a mismatch against the dump.
std::string goldenMenu(const std::string& name) {
  std::ifstream file(std::string(QUORREL_TEST_DATA_DIR) + "/statusmenu/" + name + ".txt");
  std::stringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

// `name` serves twice: as the stem of the golden file and, with its hyphens replaced, as the
// test's name. `arrange` edits both arguments in place.
struct GoldenCase {
  std::string name;
  std::function<void(FakeStatusMenuSource&, StatusMenuSettings&)> arrange;
};

class StatusMenuGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(StatusMenuGolden, MatchesItsDump) {
  FakeStatusMenuSource source;
  StatusMenuSettings settings;
  GetParam().arrange(source, settings);
  EXPECT_EQ(describe(buildStatusMenu(source, settings)), goldenMenu(GetParam().name));
}

// Has static storage, so the captureless lambdas below can use it without capturing it.
const VolumeInfo kData = localVolume("/mnt/data", "Data");

INSTANTIATE_TEST_SUITE_P(
    StatusMenuContent, StatusMenuGolden,
    ::testing::Values(
        GoldenCase{"direct-no-volumes", [](auto&, auto&) {}},
        GoldenCase{"volume-tiers",
                   [](FakeStatusMenuSource& source, StatusMenuSettings&) {
                     // Gives three volumes in three situations: a live handle, a snapshot handle,
                     // and `kData` with no handle at all.
                     const VolumeInfo live = localVolume("/", "/ (studio)");
                     const VolumeInfo snapshot = localVolume("/home", "home");
                     source.sources = {live, snapshot, kData};
                     source.addHandle(live, VolumeTier::liveLocal, VolumeActorHandleStatus::watching);
                     source.addHandle(snapshot, VolumeTier::snapshot, VolumeActorHandleStatus::snapshot);
                     source.forgettable = {"/", "/home"};
                     source.targetStates["/"] = {VolumeActorHandleStatus::watching, std::nullopt, std::nullopt};
                     source.targetStates["/home"] = {VolumeActorHandleStatus::snapshot, std::nullopt, std::nullopt};
                     source.handleMap["/home"].statusReason = "Monitoring stopped.";
                   }},
        GoldenCase{"network-volumes-not-watchable",
                   [](FakeStatusMenuSource& source, StatusMenuSettings&) {
                     // The second type is written partly in upper case, so the dump also fixes how
                     // letter case in a file system name is treated.
                     source.sources = {localVolume("/mnt/nas", "nas", "nfs4"),
                                       localVolume("/mnt/remote", "remote", "FUSE.sshfs")};
                   }},
        GoldenCase{"update-present-disabled",
                   [](FakeStatusMenuSource& source, StatusMenuSettings& settings) {
                     SoftwareUpdateStatusSnapshot status;
                     status.summary = "Software update metadata is not configured for this Direct build.";
                     source.updates = {SoftwareUpdateVisibility::visible, status};
                     settings.readOnlyMode = true;
                     settings.featureGuide = FeatureGuideMenuPresentation::make(0, true);
                   }},
        GoldenCase{"scan-status-lines",
                   [](FakeStatusMenuSource& source, StatusMenuSettings& settings) {
                     const VolumeInfo folder = localVolume("/srv/photos", "photos", "ext4", ScanRootKind::directory);
                     source.sources = {kData, folder};
                     source.addHandle(kData, VolumeTier::liveLocal, VolumeActorHandleStatus::scanning);
                     source.addHandle(folder, VolumeTier::liveLocal, VolumeActorHandleStatus::scanning);
                     // One scan has a count of 12 files and the other has no progress, so the dump
                     // holds a status line for each, with different scan activities.
                     source.targetStates["/mnt/data"] = {VolumeActorHandleStatus::scanning, testing_status_menu::progressOf(12),
                                                         VolumeScanActivity::initial};
                     source.targetStates["/srv/photos"] = {VolumeActorHandleStatus::scanning, std::nullopt,
                                                           VolumeScanActivity::targetedRecovery};
                     PrimaryVisualizationCompleteness chip;
                     chip.visualization = VisualizationKind::leaderboard;
                     chip.state = CompletenessState::partial;
                     source.completeness["/mnt/data"] = chip;
                     source.viewers = {{"/mnt/data", "/mnt/data"}};
                     settings.refreshRate = {UIRefreshRate::slow, false};
                     settings.featureGuide = FeatureGuideMenuPresentation::make(3, true);
                   }},
        GoldenCase{"store-build-roots",
                   [](FakeStatusMenuSource& source, StatusMenuSettings&) {
                     source.mode = DistributionMode::appStore;
                     source.errorMessage = "Folder authorization was forgotten.";
                     source.roots = {AuthorizedRoot({"grant:1"}, "/srv/media", "media", std::nullopt)};
                     // The two statuses differ in their resolution state, so the dump shows what
                     // the menu makes of a replaced root and of a renewed one.
                     source.statuses = {
                         {Uuid{}, "old", AuthorizedRootResolutionState::replaced, {"grant:2"}},
                         {Uuid{}, "fine", AuthorizedRootResolutionState::staleRenewed, {"grant:3"}},
                     };
                     source.visibleVolumes = {kData};
                   }}),
    [](const ::testing::TestParamInfo<GoldenCase>& caseInfo) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so
      // "volume-tiers" becomes "volume_tiers" here while the golden file keeps its hyphen.
      std::string name = caseInfo.param.name;
      std::ranges::replace(name, '-', '_');
      return name;
    });

TEST(StatusMenuContent, ScanSummaryNamesWhatScansAndHowFar) {
  // The defaults leave out fraction, file count and activity, so a row names only what it is
  // about.
  const auto scan = [](std::string name, std::string path, std::optional<double> fraction = std::nullopt,
                       std::optional<std::int64_t> files = std::nullopt,
                       std::optional<VolumeScanActivity> activity = std::nullopt) {
    return MenuBarScanActivity{std::move(name), std::move(path), fraction, files, activity};
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A usable fraction is shown first, then a file count above zero, else the progress is
  // indeterminate. 0.996 rounds to 100%, while 1.7 and -0.2 are clamped to 100% and 0%. NaN counts
  // as no fraction, so that row falls back to its 7 files. Several scans are sorted by name and at
  // most three are named: D, A, C, B gives "A, B, C, and 1 more". Two volumes with the same name
  // are both listed.
  const struct {
    std::vector<MenuBarScanActivity> scans;
    MenuBarScanSummary expected;
  } cases[] = {
      {{}, {false, "Quorrel"}},
      {{scan("Data", "/d", std::nullopt, 0)}, {true, "Scanning Data: progress indeterminate"}},
      {{scan("Data", "/d", std::nullopt, 1234, VolumeScanActivity::fullRecovery)},
       {true, "Full recovery scan Data: 1234 files scanned (total unknown)"}},
      {{scan("D", "/d"), scan("A", "/a"), scan("C", "/c"), scan("B", "/b")},
       {true, "Scanning 4 volumes: A, B, C, and 1 more"}},
      {{scan("Same", "/z"), scan("Same", "/a"), scan("Other", "/o")}, {true, "Scanning 3 volumes: Other, Same, Same"}},
      {{scan("Data", "/d", 0.996)}, {true, "Scanning Data: 100%"}},
      {{scan("Data", "/d", 1.7)}, {true, "Scanning Data: 100%"}},
      {{scan("Data", "/d", -0.2)}, {true, "Scanning Data: 0%"}},
      {{scan("Data", "/d", nan, 7, VolumeScanActivity::targetedRecovery)},
       {true, "Targeted recovery scan Data: 7 files scanned (total unknown)"}},
  };
  for (const auto& [scans, expected] : cases) {
    EXPECT_EQ(statusItemScanSummary(scans), expected) << expected.text;
  }
}

TEST(StatusMenuContent, ScanActivitiesComeFromScanningHandlesOnly) {
  FakeStatusMenuSource source;
  source.addHandle(kData, VolumeTier::liveLocal, VolumeActorHandleStatus::scanning);
  source.addHandle(localVolume("/", "root"), VolumeTier::liveLocal, VolumeActorHandleStatus::watching);
  // This progress carries a file count but no fraction, hence the `std::nullopt` beside the 5 in
  // the expected activity. The watching handle for "/" yields no entry.
  source.handleMap["/mnt/data"].progress = testing_status_menu::progressOf(5);
  source.handleMap["/mnt/data"].scanActivity = VolumeScanActivity::fullRecovery;
  EXPECT_EQ(scanActivities(source.handleMap),
            (std::vector<MenuBarScanActivity>{{"Data", "/mnt/data", std::nullopt, 5, VolumeScanActivity::fullRecovery}}));
}

// A folder named with a line break or a direction override must not rearrange or split the menu.
TEST(StatusMenuContent, NamesAPersonReadsAreShownThroughTheDisplayHelper) {
  const std::string spoofed = "/srv/evil\u202Etxt.exe\nnext";
  FakeStatusMenuSource source;
  source.viewers = {{spoofed, spoofed}};
  source.mode = DistributionMode::appStore;
  // A replaced authorization puts the name in the title of a submenu, while the viewer above puts
  // it in a "Show" item, so both routes into the menu are covered.
  source.statuses = {{Uuid{}, spoofed, AuthorizedRootResolutionState::replaced, {"grant:1"}}};
  const MenuModel menu = buildStatusMenu(source, {});
  const std::string shown = displayedName(spoofed);
  // If the helper returned the name unchanged, the lookups below would pass without proving
  // anything, so the test stops here.
  ASSERT_NE(shown, spoofed);
  EXPECT_NE(menu.item("Show " + shown), nullptr);
  ASSERT_NE(menu.item(shown), nullptr);
  EXPECT_EQ(menu.item(shown)->kind, MenuItem::Kind::submenu);
  // The path in the represented object is what the action works with. Were it the display form, it
  // would no longer name the folder on disk.
  EXPECT_EQ(std::get<MenuRootPath>(menu.item("Show " + shown)->representedObject).path, spoofed)
      << "the action keeps the exact bytes";
}

TEST(StatusMenuContent, ForgetScanMessageWarnsOnlyAWatchedRoot) {
  // The unwatched text is compared whole, which also proves that the watch sentence is absent. For
  // a watched root the sentence is appended, with its leading space.
  EXPECT_EQ(forgetScanMessage("/mnt/data", false),
            "Quorrel will forget the scan for /mnt/data. Your files and Memory Timeline history will not be changed, "
            "but viewing this location again requires a new scan.");
  EXPECT_TRUE(forgetScanMessage("/mnt/data", true).ends_with(" This volume is currently being watched live; Watch will stop."));
}

}  // namespace
}  // namespace quorrel
