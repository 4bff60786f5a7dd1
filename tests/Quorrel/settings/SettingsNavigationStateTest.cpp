/*
 * Checks how the settings sidebar picks its section and how the feature guide settings are stored.
 * Arrow steps walk the sections visible in the given distribution mode, select the one they reach
 * and return it, or return nothing at either end. Selecting signals listeners only on a change,
 * while writing a guide setting posts even if the value is the same.
 */
#include "Quorrel/settings/SettingsNavigationState.h"

#include <gtest/gtest.h>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"

namespace quorrel {
namespace {

using Step = SettingsNavigationState::Step;

TEST(SettingsNavigationStateTest, TheStoreBuildHidesSoftwareUpdatesAndArrowsSkipIt) {
  EXPECT_EQ(visibleSettingsSections(DistributionMode::direct).size(), 13u);
  SettingsNavigationState navigation(SettingsSection::refreshRate, DistributionMode::appStore);
  ASSERT_EQ(navigation.visibleSections().size(), 12u);
  // The hidden section lies between these two, so one step must pass over it in both directions.
  EXPECT_EQ(navigation.step(SettingsSection::refreshRate, Step::down), SettingsSection::changeLog);
  EXPECT_EQ(navigation.selectedSection(), SettingsSection::changeLog);
  EXPECT_EQ(navigation.step(SettingsSection::changeLog, Step::up), SettingsSection::refreshRate);
  EXPECT_EQ(sectionTitle(SettingsSection::visualization), "Visuals");
}

TEST(SettingsNavigationStateTest, ArrowsStopAtEitherEndWithoutWrapping) {
  SettingsNavigationState navigation(SettingsSection::general);
  int told = 0;
  const auto token = navigation.selectionChanged.subscribe([&] { ++told; });
  EXPECT_EQ(navigation.step(SettingsSection::general, Step::up), std::nullopt);
  navigation.select(SettingsSection::about);
  EXPECT_EQ(navigation.step(SettingsSection::about, Step::down), std::nullopt);
  // Selecting the current section again is silent, and so are the two blocked steps, which leaves
  // one signal for the move to about.
  navigation.select(SettingsSection::about);
  EXPECT_EQ(navigation.selectedSection(), SettingsSection::about);
  EXPECT_EQ(told, 1) << "only a different section is told";
}

using FeatureGuidePreferencesTest = testing::SettingsDefaultsTest;

TEST_F(FeatureGuidePreferencesTest, AbsentKeysGiveTheirDefaultsAndEveryWritePosts) {
  EXPECT_TRUE(SettingsStore::read(*defaults, settings::featureGuideHideUntilNewFeatures));
  EXPECT_FALSE(SettingsStore::read(*defaults, settings::featureGuideSuppressAutomaticPrompts));
  // Set up after the reads, so just the writes below are counted.
  testing::PostedNotifications posted({settings_notifications::featureGuideSettingsChanged});
  // Both writes store what the absent keys already gave, true and false, so neither changes a
  // value, and each must still post.
  SettingsStore::write(*defaults, settings::featureGuideHideUntilNewFeatures, true);
  SettingsStore::write(*defaults, settings::featureGuideSuppressAutomaticPrompts, false);
  EXPECT_EQ(posted.posted.size(), 2u) << "the same value still posts";
}

}  // namespace
}  // namespace quorrel
