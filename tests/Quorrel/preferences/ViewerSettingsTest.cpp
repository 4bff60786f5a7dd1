/*
 * Covers the viewer's settings: visualization, file list, leaderboard, colours, free space and
 * chain animation. Most values follow a plain path of stored value, rule and typed result, but two
 * depend on more than their own key. Free space visibility is reset once and tracked by a marker,
 * and the active visualization depends on whether the heat map experiment is enabled. Setters are
 * checked both for the value they leave in the store and for what their notification carries.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"

namespace quorrel {
namespace {

namespace notify = settings_notifications;

using ViewerSettingsTest = testing::SettingsDefaultsTest;

TEST_F(ViewerSettingsTest, AnEmptyStoreGivesEveryDefault) {
  const UserDefaults& store = *defaults;
  EXPECT_EQ(SettingsStore::activeVisualization(store), VisualizationKind::treemap);
  EXPECT_FALSE(SettingsStore::heatmapVisualizationEnabled(store));
  EXPECT_TRUE(SettingsStore::volumeRailExpanded(store));
  EXPECT_FALSE(SettingsStore::volumeRailAutoScanUnscannedSelection(store));
  EXPECT_EQ(SettingsStore::fileListFontSize(store), 13.0);
  EXPECT_EQ(SettingsStore::fileBrowserDisplayStyle(store), FileBrowserDisplayStyle::detailsList);
  EXPECT_TRUE(SettingsStore::showParentDirectoryEntry(store));
  EXPECT_EQ(SettingsStore::fileBrowserMinimumVisibleColumns(store), 3);
  EXPECT_EQ(SettingsStore::colorTheme(store), ColorTheme::casino);
  EXPECT_EQ(SettingsStore::semanticColorMode(store), SemanticColorMode::modifiedAge);
  EXPECT_FALSE(SettingsStore::semanticColorLegendVisible(store));
  EXPECT_TRUE(SettingsStore::recognizedAIModelsPatternEnabled(store));
  EXPECT_EQ(SettingsStore::freeSpaceStyle(store), FreeSpaceStyle::solid);
  EXPECT_EQ(SettingsStore::freeSpacePlacement(store), FreeSpacePlacement::left);
  EXPECT_EQ(SettingsStore::treemapVerticalOrdering(store), TreemapVerticalOrdering::balanced);
  EXPECT_EQ(SettingsStore::read(store, settings::treemapLabelMinimumWidth), 60.0);
  EXPECT_EQ(SettingsStore::read(store, settings::treemapLabelFontSize), 10.0);
  EXPECT_FALSE(SettingsStore::read(store, settings::storageColorBlindPalette));
  EXPECT_EQ(SettingsStore::leaderboardCount(store), 100);
  EXPECT_EQ(SettingsStore::leaderboardRowDesign(store), LeaderboardRowDesign::table);
  EXPECT_TRUE(SettingsStore::chainAnimationEnabled(store));
  EXPECT_EQ(SettingsStore::chainAnimationStepDelayMilliseconds(store), 100);
  // With true as the first argument the delay is 0, although the store alone gives 100.
  EXPECT_EQ(SettingsStore::chainAnimationStepDelayMilliseconds(true, store), 0);
}

TEST_F(ViewerSettingsTest, FreeSpaceIsHiddenOnceForEveryoneThenFollowsTheUser) {
  // A true with no marker beside it counts as left over from before the reset. The first read
  // returns false, stores false and sets the marker, so this getter modifies the store and the
  // order of calls matters.
  defaults->set(settings::freeSpaceVisible.key, true);
  EXPECT_FALSE(SettingsStore::freeSpaceVisible(*defaults));
  EXPECT_EQ(defaults->boolValue(settings::freeSpaceVisible.key), false);
  EXPECT_EQ(defaults->boolValue(settings::freeSpaceDefaultOffMarkerKey), true);

  // The recorder is created after that first read, so the single post counted below belongs to the
  // setter. With the marker already set, the next read leaves the stored true alone.
  testing::PostedNotifications posted({notify::freeSpaceSettingsChanged});
  SettingsStore::setFreeSpaceVisible(true, *defaults);
  EXPECT_TRUE(SettingsStore::freeSpaceVisible(*defaults)) << "a later choice sticks";
  ASSERT_EQ(posted.posted.size(), 1u);
  EXPECT_EQ(posted.posted[0].value<bool>("visibility"), true);
}

TEST_F(ViewerSettingsTest, TheHeatMapIsShownOnlyWhileItsExperimentIsOn) {
  // While the experiment is off, the read substitutes treemap but keeps the stored choice, which
  // is why enabling the experiment is enough to bring the heat map back.
  SettingsStore::setActiveVisualization(VisualizationKind::heatmap, *defaults);
  EXPECT_EQ(SettingsStore::activeVisualization(*defaults), VisualizationKind::treemap);
  EXPECT_EQ(defaults->stringValue(settings::activeVisualization.key), "heatmap") << "the read rewrites nothing";
  SettingsStore::setHeatmapVisualizationEnabled(true, *defaults);
  EXPECT_EQ(SettingsStore::activeVisualization(*defaults), VisualizationKind::heatmap);

  testing::PostedNotifications posted({notify::experimentalVisualizationsChanged});
  // Turning the experiment off does rewrite the store when the heat map is selected, so enabling
  // it again later would not restore that choice.
  SettingsStore::setHeatmapVisualizationEnabled(false, *defaults);
  EXPECT_EQ(defaults->stringValue(settings::activeVisualization.key), "treemap");
  EXPECT_EQ(posted.posted.size(), 1u);

  // Any rewrite is limited to the heat map: with sunburst selected, turning the experiment off
  // leaves the selection untouched.
  SettingsStore::setActiveVisualization(VisualizationKind::sunburst, *defaults);
  SettingsStore::setHeatmapVisualizationEnabled(false, *defaults);
  EXPECT_EQ(defaults->stringValue(settings::activeVisualization.key), "sunburst");
}

TEST_F(ViewerSettingsTest, StoredNumbersAreCheckedByTheirRule) {
  // One stored value is put under four keys, and each remaining column is what that key's own rule
  // makes of it. The stored type is DefaultsValue so that a row can hold an integer, a double or
  // text.
  struct Case {
    DefaultsValue stored;
    double fontSize;
    std::int64_t columns;
    std::int64_t leaderboard;
    std::int64_t stepDelay;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // Font size clamps to 11 to 20 and columns to 1 to 5, while the leaderboard and the step delay
  // fall back to 100 when a value is not allowed. So 500 reads as font size 20, 5 columns, a
  // leaderboard of 500 and a delay of 100. Text and values that are not finite give all four
  // defaults.
  for (const Case& c : {
           Case{25, 20, 5, 100, 25},
           Case{5, 11, 5, 100, 5},
           Case{0, 11, 1, 100, 0},
           Case{-4, 11, 1, 100, 100},
           Case{250, 20, 5, 250, 250},
           Case{500, 20, 5, 500, 100},
           Case{"12", 13, 3, 100, 100},
           Case{nan, 13, 3, 100, 100},
           Case{infinity, 13, 3, 100, 100},
       }) {
    defaults->set(settings::fileListFontSize.key, c.stored);
    defaults->set(settings::fileBrowserMinimumVisibleColumns.key, c.stored);
    defaults->set(settings::leaderboardCountKey, c.stored);
    defaults->set(settings::chainAnimationStepDelayMilliseconds.key, c.stored);
    // The row's value can be of several types, so its JSON text is what identifies a failing row.
    const std::string label = c.stored.toJson().dump();
    EXPECT_EQ(SettingsStore::fileListFontSize(*defaults), c.fontSize) << label;
    EXPECT_EQ(SettingsStore::fileBrowserMinimumVisibleColumns(*defaults), c.columns) << label;
    EXPECT_EQ(SettingsStore::leaderboardCount(*defaults), c.leaderboard) << label;
    EXPECT_EQ(SettingsStore::chainAnimationStepDelayMilliseconds(*defaults), c.stepDelay) << label;
  }
}

TEST_F(ViewerSettingsTest, SettersNormaliseBeforeTheyWrite) {
  // NaN has no nearest bound, so the default 13 is written, whereas the finite 40 below clamps to
  // 20.
  SettingsStore::setFileListFontSize(std::numeric_limits<double>::quiet_NaN(), *defaults);
  EXPECT_EQ(defaults->doubleValue(settings::fileListFontSize.key), 13.0);
  SettingsStore::setFileListFontSize(40, *defaults);
  EXPECT_EQ(defaults->doubleValue(settings::fileListFontSize.key), 20.0);
  SettingsStore::setFileBrowserMinimumVisibleColumns(9, *defaults);
  EXPECT_EQ(defaults->integerValue(settings::fileBrowserMinimumVisibleColumns.key), 5);
  // An unlisted count becomes the default and not the closest allowed one: 200 is nearer to 250,
  // yet 100 is stored.
  SettingsStore::setLeaderboardCount(200, *defaults);
  EXPECT_EQ(defaults->integerValue(settings::leaderboardCountKey), 100);
  SettingsStore::setLeaderboardCount(250, *defaults);
  EXPECT_EQ(defaults->integerValue(settings::leaderboardCountKey), 250);
  // Writing and reading treat this setting differently. A written -5 is clamped to 0 and 900 to
  // 300, but an out-of-range number already in the store, such as -4 or 500, reads as the default
  // 100.
  SettingsStore::setChainAnimationStepDelayMilliseconds(-5, *defaults);
  EXPECT_EQ(defaults->integerValue(settings::chainAnimationStepDelayMilliseconds.key), 0) << "written values clamp";
  SettingsStore::setChainAnimationStepDelayMilliseconds(900, *defaults);
  EXPECT_EQ(defaults->integerValue(settings::chainAnimationStepDelayMilliseconds.key), 300);
}

TEST_F(ViewerSettingsTest, StoredTextReadsOnlyAsTheExactRawValue) {
  defaults->set(settings::leaderboardRowDesign.key, "cards");
  EXPECT_EQ(SettingsStore::leaderboardRowDesign(*defaults), LeaderboardRowDesign::table);
  defaults->set(settings::leaderboardRowDesign.key, "bars");
  EXPECT_EQ(SettingsStore::leaderboardRowDesign(*defaults), LeaderboardRowDesign::bars);
  // FreeSpacePlacement has an automatic case, yet its stored name still reads as left, so this key
  // needs more than a plain lookup of raw values.
  defaults->set(settings::freeSpacePlacementKey, "automatic");
  EXPECT_EQ(SettingsStore::freeSpacePlacement(*defaults), FreeSpacePlacement::left);
  // The stored name is "polkaDot", so one capital letter is enough to lose the match and fall back
  // to solid.
  defaults->set(settings::freeSpaceStyle.key, "PolkaDot");
  EXPECT_EQ(SettingsStore::freeSpaceStyle(*defaults), FreeSpaceStyle::solid);
  defaults->set(settings::colorTheme.key, "neon");
  EXPECT_EQ(SettingsStore::colorTheme(*defaults), ColorTheme::casino);
  defaults->set(settings::semanticColorMode.key, 3);
  EXPECT_EQ(SettingsStore::semanticColorMode(*defaults), SemanticColorMode::modifiedAge);
}

TEST_F(ViewerSettingsTest, SettersPostTheirNotificationWithWhatTheyWrote) {
  // A single recorder watches all five names, so its list keeps the order of the calls and can be
  // checked by index. Placement and style share one name, which is how five names yield six posts.
  testing::PostedNotifications posted({notify::freeSpaceSettingsChanged, notify::treemapLayoutSettingsChanged,
                                       notify::aiModelPatternSettingsChanged, notify::colorThemeChanged,
                                       notify::fileBrowserAppearanceChanged});
  // Automatic is turned into left before the write, and the post carries left as well, so
  // observers see the value that was stored and not the one requested.
  SettingsStore::setFreeSpacePlacement(FreeSpacePlacement::automatic, *defaults);
  SettingsStore::setFreeSpaceStyle(FreeSpaceStyle::polkaDot, *defaults);
  SettingsStore::setTreemapVerticalOrdering(TreemapVerticalOrdering::largerTowardBottom, *defaults);
  SettingsStore::setRecognizedAIModelsPatternEnabled(false, *defaults);
  SettingsStore::setColorTheme(ColorTheme::sakura, *defaults);
  SettingsStore::setFileBrowserDisplayStyle(FileBrowserDisplayStyle::columnBrowser, *defaults);

  EXPECT_EQ(defaults->stringValue(settings::freeSpacePlacementKey), "left");
  // Stops the test on a wrong count, since indexing past the end of the vector would be undefined.
  ASSERT_EQ(posted.posted.size(), 6u);
  EXPECT_EQ(posted.posted[0].value<std::string>("placement"), "left");
  EXPECT_EQ(posted.posted[1].value<std::string>("style"), "polkaDot");
  EXPECT_EQ(posted.posted[2].value<std::string>("verticalOrdering"), "largerTowardBottom");
  EXPECT_EQ(posted.posted[3].value<bool>("enabled"), false);
  // The colour theme post carries no value, so an observer has to read the new theme from the
  // store.
  EXPECT_TRUE(posted.posted[4].userInfo.empty());
  EXPECT_EQ(SettingsStore::colorTheme(*defaults), ColorTheme::sakura);
  EXPECT_EQ(SettingsStore::fileBrowserDisplayStyle(*defaults), FileBrowserDisplayStyle::columnBrowser);
}

}  // namespace
}  // namespace quorrel
