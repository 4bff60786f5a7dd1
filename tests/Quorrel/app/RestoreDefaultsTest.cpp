/*
 * Checks the reset of preferences to their defaults: what it removes, what it must leave, what it
 * announces and what the settings read afterwards. The reset is driven by a list of preferences,
 * each with a key and the notifications its change calls for. The tests first check that list,
 * then fill a store, restore it and compare the keys left and the names posted with fixed
 * expectations. Some settings are reached through the preference session instead of a store
 * argument, so tests that use them configure the session first.
 */
#include <gtest/gtest.h>

#include <set>

#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/layout/CustomColorThemeSetting.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "Quorrel/preferences/UIRefreshRate.h"
#include "Quorrel/app/VolumeIconStore.h"

namespace quorrel {
namespace {

namespace notify = settings_notifications;

// The names a restore posts, in the order it posts them.
const std::vector<std::string_view> kRestoredNotifications{
    notify::safeModeChanged,
    notify::analyticsSettingsChanged,
    notify::scanMemorySettingsChanged,
    notify::watchVisualizationCadenceChanged,
    notify::watchFatigueSettingsChanged,
    notify::lowSpaceAlertSettingsChanged,
    notify::debugSettingsChanged,
    notify::customExclusionsChanged,
    notify::colorThemeChanged,
    notify::semanticColorModeChanged,
    notify::semanticColorLegendVisibilityChanged,
    notify::aiModelPatternSettingsChanged,
    notify::freeSpaceSettingsChanged,
    notify::treemapLayoutSettingsChanged,
    notify::leaderboardSettingsChanged,
    notify::experimentalVisualizationsChanged,
    notify::changeLogSettingsChanged,
    notify::pathChainStepDelayChanged,
    notify::fileListAppearanceChanged,
    notify::fileBrowserAppearanceChanged,
    notify::volumeRailVisibilityChanged,
    notify::volumeRailAutoScanChanged,
    notify::viewerWindowModeChanged,
    notify::presentationModeChanged,
    notify::dockIconBackgroundChanged,
    notify::featureGuideSettingsChanged,
    notify::scanPriorityPathsChanged,
    notify::uiRefreshRateChanged,
    notify::volumeIconsChanged,
};

class RestoreDefaultsTest : public testing::PreferenceSessionTest {};

TEST_F(RestoreDefaultsTest, TheListHoldsSixtyFourDistinctKeys) {
  const auto& list = SettingsStore::resettablePreferences();
  // The size is asserted first, as the lines below index into the list and take its front and
  // back.
  ASSERT_EQ(list.size(), 64u);
  std::set<std::string_view> keys;
  for (const auto& preference : list) {
    keys.insert(preference.key);
    // A key may have no notification, but never more than one.
    EXPECT_LE(preference.changeNotifications.size(), 1u) << preference.key;
  }
  // A set drops repeats, so an equal count means that no key is listed twice.
  EXPECT_EQ(keys.size(), 64u);
  // These samples pin the order at both ends and at two places between. Inserting a key before one
  // of them shifts it and fails here, even if the total were corrected.
  EXPECT_EQ(list.front().key, "quorrel.safety.safeModeEnabled");
  EXPECT_EQ(list[16].key, "quorrel.lowSpaceAlerts.enabled");
  EXPECT_EQ(list[29].key, "quorrel.viz.customColorTheme");
  EXPECT_EQ(list.back().key, "quorrel.viewer.statsPanel");
}

TEST_F(RestoreDefaultsTest, RemovesEveryResettableKeyAndWindowFrameAndPostsEachNameOnce) {
  UserDefaults& store = *standard;
  for (const auto& preference : SettingsStore::resettablePreferences()) {
    // A string goes in whatever type the setting has, since the test is about keys being removed
    // and not about their values.
    store.set(preference.key, "set by the user");
  }
  // Window frames are not in the list because their names end in a window's own identifier; they
  // are removed by prefix, whatever follows it.
  store.set(std::string(settings::viewerWindowFramePrefix) + "main", "frame");
  store.set(std::string(settings::viewerWindowFramePrefix) + "uuid:1234/x", "frame");
  // Keys that have to survive. The first two look much like window frames but lack the full
  // prefix, so they show that the match is not too wide.
  const std::vector<std::string> kept{"quorrel.viewer.windowFrame.v0.main", "quorrel.viewer.windowFrame",
                                      std::string(settings::freeSpaceDefaultOffMarkerKey),
                                      std::string(settings::authorizedRootsKey),
                                      std::string(settings::investigationFiltersKey),
                                      std::string(settings::firstScanLessonPendingKey),
                                      std::string(settings::firstScanLessonRootKey)};
  for (const std::string& key : kept) {
    store.set(key, true);
  }
  // Registered defaults are listed by keys() too but are not the user's values, so this key is
  // still expected after the restore.
  store.registerDefaults({{std::string(settings::initialToolTipDelay.key), 500}});

  // A copy, so that one more name can be watched: the recorder has to listen for a name to show
  // that it is not posted.
  std::vector<std::string_view> names = kRestoredNotifications;
  names.push_back(notify::openSettingsSectionRequested);  // never posted by a restore
  testing::PostedNotifications posted(names);
  SettingsStore::restoreDefaults(store);

  // Both lists are sorted before comparing, so the order in which the store returns its keys does
  // not matter.
  std::vector<std::string> remaining = store.keys();
  std::ranges::sort(remaining);
  std::vector<std::string> expected = kept;
  expected.push_back(std::string(settings::initialToolTipDelay.key));
  std::ranges::sort(expected);
  EXPECT_EQ(remaining, expected);

  // 64 keys lead to 29 posts, so a name shared by several keys is posted once for them together.
  // The size is asserted first because the loop indexes both lists.
  ASSERT_EQ(posted.posted.size(), kRestoredNotifications.size());
  for (std::size_t index = 0; index < posted.posted.size(); ++index) {
    EXPECT_EQ(posted.posted[index].name, kRestoredNotifications[index]);
    EXPECT_TRUE(posted.posted[index].userInfo.empty()) << posted.posted[index].name;
  }
}

TEST_F(RestoreDefaultsTest, EverySettingReadsItsDefaultAfterwards) {
  // The refresh rate functions used below take no store, so the session has to be set to this one
  // before they are called.
  PreferenceSession::configureAtLaunch(false, standard);
  UserDefaults& store = *standard;
  // The result is not used; what matters is that the setting is read once before the user's choice
  // is stored.
  SettingsStore::freeSpaceVisible(store);
  SettingsStore::setFreeSpaceVisible(true, store);
  SettingsStore::setCustomExclusionPatterns({"/tmp"}, store);
  SettingsStore::setDisabledBuiltInExclusionCodes({"system_volume"}, store);
  SettingsStore::setUpdateChannel(SoftwareUpdateChannel::beta, store);
  CustomColorThemeSetting::setCategoryColor(FileKindCategory::video, 1, 1, 1, store);
  VolumeInfo usb;
  usb.rootURL = "/media/usb";
  VolumeIconStore::setSymbol("star", usb, store);
  setCurrentUIRefreshRate(UIRefreshRate::slow);

  SettingsStore::restoreDefaults(store);
  EXPECT_FALSE(SettingsStore::freeSpaceVisible(store)) << "the marker stays, so the block stays hidden";
  // Tells a removed key from a stored false, which the reader above would report in the same way.
  EXPECT_EQ(store.object(settings::freeSpaceVisible.key), std::nullopt);
  EXPECT_TRUE(SettingsStore::customExclusionPatterns(store).empty());
  EXPECT_TRUE(SettingsStore::disabledBuiltInExclusionCodes(store).empty());
  EXPECT_EQ(SettingsStore::updateChannel(store), SoftwareUpdateChannel::production);
  EXPECT_EQ(CustomColorThemeSetting::read(store), CustomColorTheme::casinoSeed());
  EXPECT_TRUE(VolumeIconStore::storedIcons(store).empty());
  EXPECT_EQ(currentUIRefreshRate(), UIRefreshRate::standard);
}

TEST_F(RestoreDefaultsTest, ARecoverySessionStaysReadOnly) {
  PreferenceSession::configureAtLaunch(true, standard);
  ASSERT_TRUE(PreferenceSession::isRecoverySession());
  // A store separate from the user's own, which is why the next steps use both: the theme is
  // written to the standard one and the restore runs on this one.
  std::shared_ptr<UserDefaults> recovery = PreferenceSession::defaults();
  // Read-only mode starts as a stored value here, so the restore below has something to remove.
  ASSERT_EQ(recovery->boolValue(settings::safeModeEnabled.key), true);
  standard->set(settings::colorTheme.key, "sakura");

  SettingsStore::restoreDefaults(*recovery);
  // The stored value is gone, yet read-only mode is still on in the next line: in a recovery
  // session it does not depend on this key.
  EXPECT_EQ(recovery->object(settings::safeModeEnabled.key), std::nullopt);
  EXPECT_TRUE(isReadOnlyModeEnabled());
  EXPECT_TRUE(SettingsStore::analyticsCollectionEnabled(*recovery));
  EXPECT_EQ(SettingsStore::colorTheme(*standard), ColorTheme::sakura) << "the user's own settings are untouched";
}

}  // namespace
}  // namespace quorrel
