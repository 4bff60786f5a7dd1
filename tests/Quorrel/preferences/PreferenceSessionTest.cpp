/*
 * Checks how a launch picks the settings store: the user's own in a normal session, a separate and
 * freshly seeded one in a recovery session. The choice is made once by configureAtLaunch, and
 * later calls for the defaults or the read-only state follow it. The tests read the recovery
 * store's file on disk as well as the live store, and check that the user's settings stay
 * untouched throughout.
 */
#include "Quorrel/preferences/PreferenceSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "platform/json/JsonReader.h"

namespace quorrel {
namespace {

class RecoverySessionTest : public testing::PreferenceSessionTest {
 protected:
  // The recovery domain's file as saved on disk; nothing when there is none.
  std::optional<nlohmann::json> recoveryFile() {
    std::ifstream file(suitePath());
    if (!file) {
      return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // Text that does not parse gives nothing, just like a missing file, so callers check for a
    // value before comparing.
    auto json = parseJson(text.str());
    return json ? std::optional(*json) : std::nullopt;
  }
  std::string suitePath() const {
    return folder.directory / (std::string(PreferenceSession::recoverySuiteName) + ".json");
  }
};

TEST_F(RecoverySessionTest, ARecoveryLaunchRunsOnAFreshSeededDomainAndLeavesTheUsersSettingsAlone) {
  // Both values are the opposite of what a recovery session seeds, so a mix-up of the two stores
  // would show in either direction.
  standard->set(settings::analyticsCollectionEnabled.key, true);
  standard->set(settings::safeModeEnabled.key, false);
  // A leftover from a recovery session that ended abnormally.
  auto leftover = standard->openSuite(PreferenceSession::recoverySuiteName);
  leftover->set("stale", true);
  // The leftover must be on disk and the test's own handle gone before launch, as it would be
  // after an earlier process had ended.
  ASSERT_TRUE(leftover->synchronize());
  leftover.reset();

  PreferenceSession::configureAtLaunch(true, standard);
  EXPECT_TRUE(PreferenceSession::isRecoverySession());
  const auto store = PreferenceSession::defaults();
  EXPECT_NE(store, standard);
  EXPECT_TRUE(isReadOnlyModeEnabled());
  EXPECT_FALSE(SettingsStore::analyticsCollectionEnabled(*store));
  EXPECT_TRUE(SettingsStore::analyticsDisclosureAcknowledged(*store));
  EXPECT_TRUE(SettingsStore::firstRunAccessModeChosen(*store));
  EXPECT_TRUE(SettingsStore::read(*store, settings::featureGuideSuppressAutomaticPrompts));
  // Seeding alone would leave this key in place; its absence shows that the domain is emptied
  // first.
  EXPECT_EQ(store->object("stale"), std::nullopt);

  ASSERT_TRUE(store->synchronize());
  const auto onDisk = recoveryFile();
  ASSERT_TRUE(onDisk.has_value());
  // The whole file is compared, so a sixth key would fail as well. Values are stored under the
  // name of their type.
  EXPECT_EQ(*onDisk, nlohmann::json::parse(R"({
      "quorrel.safety.safeModeEnabled": {"bool": true},
      "quorrel.safety.firstRunAccessModeChosen": {"bool": true},
      "quorrel.analytics.collectionEnabled": {"bool": false},
      "quorrel.analytics.disclosureAcknowledged": {"bool": true},
      "quorrel.featureGuide.suppressAutomaticPrompts": {"bool": true}})"));
  EXPECT_TRUE(SettingsStore::analyticsCollectionEnabled(*standard));
  EXPECT_FALSE(SettingsStore::safeModeEnabled(*standard));
}

TEST_F(RecoverySessionTest, ARecoverySessionStaysReadOnlyWhateverIsStored) {
  PreferenceSession::configureAtLaunch(true, standard);
  // The stored key really becomes false, yet the session remains read-only: in recovery the
  // session decides, not the key.
  SettingsStore::setSafeModeEnabled(false, *PreferenceSession::defaults());
  EXPECT_TRUE(isReadOnlyModeEnabled());
  EXPECT_FALSE(SettingsStore::safeModeEnabled(*PreferenceSession::defaults())) << "the settings view sees the key";
}

TEST_F(RecoverySessionTest, ANormalLaunchEmptiesALeftoverRecoveryDomainAndUsesTheStandardStore) {
  auto leftover = standard->openSuite(PreferenceSession::recoverySuiteName);
  // If this value leaked into the normal session, the read-only check below would report true.
  leftover->set(settings::safeModeEnabled.key, true);
  ASSERT_TRUE(leftover->synchronize());
  leftover.reset();

  PreferenceSession::configureAtLaunch(false, standard);
  EXPECT_FALSE(PreferenceSession::isRecoverySession());
  EXPECT_EQ(PreferenceSession::defaults(), standard);
  EXPECT_FALSE(std::filesystem::exists(suitePath()));
  EXPECT_FALSE(isReadOnlyModeEnabled()) << "absent: off";
  standard->set(settings::safeModeEnabled.key, true);
  EXPECT_TRUE(isReadOnlyModeEnabled());
  // A string is not converted to a Boolean, so it replaces the true set before and turns the mode
  // off.
  standard->set(settings::safeModeEnabled.key, "yes");
  EXPECT_FALSE(isReadOnlyModeEnabled()) << "not a Boolean: off";
}

TEST_F(RecoverySessionTest, DiscardingEmptiesOnlyTheRecoveryDomain) {
  standard->set(settings::safeModeEnabled.key, true);
  PreferenceSession::configureAtLaunch(false, standard);
  // Called outside a recovery session, this must not reach the standard store, which is the one in
  // use.
  PreferenceSession::discardRecoveryPreferences();
  EXPECT_EQ(standard->boolValue(settings::safeModeEnabled.key), true) << "a normal session changes nothing";

  PreferenceSession::configureAtLaunch(true, standard);
  ASSERT_TRUE(PreferenceSession::defaults()->synchronize());
  ASSERT_TRUE(recoveryFile().has_value());
  // This removes the seeded file while the session is running. Read-only mode must survive it,
  // which it does because it does not depend on the stored key.
  PreferenceSession::discardRecoveryPreferences();
  EXPECT_FALSE(std::filesystem::exists(suitePath()));
  EXPECT_TRUE(PreferenceSession::isRecoverySession()) << "the session stays what it was";
  EXPECT_TRUE(isReadOnlyModeEnabled());
  EXPECT_EQ(standard->boolValue(settings::safeModeEnabled.key), true);
}

}  // namespace
}  // namespace quorrel
