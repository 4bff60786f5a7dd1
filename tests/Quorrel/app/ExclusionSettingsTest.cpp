/*
 * Checks how the user's exclusion choices are cleaned, stored, announced and read back. The
 * setters and getters work on one defaults store from the fixture, and a recorder created before
 * each announced write captures what that write posts. One test puts raw values into the store
 * past the setters, to see what the readers accept. The last two tie the settings to the scanner's
 * own rule catalogue and to the request that opens the exclusions section.
 */
#include <gtest/gtest.h>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/app/SettingsRoutingEnvironmentActions.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "core/scanner/ExclusionRules.h"

namespace quorrel {
namespace {

namespace notify = settings_notifications;

using ExclusionSettingsTest = testing::SettingsDefaultsTest;

TEST_F(ExclusionSettingsTest, StoresTrimmedPatternsWithoutTheBlankOnes) {
  testing::PostedNotifications posted({notify::customExclusionsChanged});
  // Blankness is judged after trimming, so the newline goes the same way as the empty string.
  // Order and duplicates survive: five entries go in, three come out.
  SettingsStore::setCustomExclusionPatterns({"  *.tmp  ", "", "\n", "~/Downloads/*", "~/Downloads/*"}, *defaults);
  const std::vector<std::string> expected{"*.tmp", "~/Downloads/*", "~/Downloads/*"};
  EXPECT_EQ(SettingsStore::customExclusionPatterns(*defaults), expected);
  ASSERT_EQ(posted.posted.size(), 1u);
  EXPECT_EQ(posted.posted[0].value<std::vector<std::string>>("patterns"), expected);
  // The post carries just the list that was changed; asking it for the other list gives no value
  // rather than an empty one.
  EXPECT_FALSE(posted.posted[0].value<std::vector<std::string>>("disabledBuiltInCodes"));
}

TEST_F(ExclusionSettingsTest, DisabledCodesAreCatalogueCodesInAscendingOrder) {
  testing::PostedNotifications posted({notify::customExclusionsChanged});
  // The unknown code is dropped before storing, so neither the store nor the post shows it.
  SettingsStore::setDisabledBuiltInExclusionCodes({"virtual_memory", "no_such_rule", "system_volume"}, *defaults);
  const std::vector<std::string> expected{"system_volume", "virtual_memory"};
  EXPECT_EQ(defaults->object(settings::disabledBuiltInExclusionCodesKey),
            DefaultsValue(DefaultsValue::Array{"system_volume", "virtual_memory"}));
  ASSERT_EQ(posted.posted.size(), 1u);
  EXPECT_EQ(posted.posted[0].value<std::vector<std::string>>("disabledBuiltInCodes"), expected);
}

TEST_F(ExclusionSettingsTest, ReadsOnlyTheStringsOfAStoredArray) {
  EXPECT_TRUE(SettingsStore::customExclusionPatterns(*defaults).empty());
  EXPECT_TRUE(SettingsStore::disabledBuiltInExclusionCodes(*defaults).empty());
  // Blanks are removed on writing, not on reading: the number and the boolean are skipped here,
  // but the stored empty string comes back.
  defaults->set(settings::customExclusionPatternsKey, DefaultsValue::Array{"/a", 3, "", true, "/b"});
  EXPECT_EQ(SettingsStore::customExclusionPatterns(*defaults), (std::vector<std::string>{"/a", "", "/b"}));
  // This reader also filters by the catalogue, so "other" is dropped although it is a string.
  defaults->set(settings::disabledBuiltInExclusionCodesKey, DefaultsValue::Array{"mobile_backups", "other", 4});
  EXPECT_EQ(SettingsStore::disabledBuiltInExclusionCodes(*defaults), (std::set<std::string>{"mobile_backups"}));
  // A stored value that is no array at all reads like an unset key.
  defaults->set(settings::customExclusionPatternsKey, "/not/an/array");
  EXPECT_TRUE(SettingsStore::customExclusionPatterns(*defaults).empty());
}

TEST_F(ExclusionSettingsTest, TheCatalogueCodesAreTheScannersOwn) {
  ASSERT_EQ(SettingsStore::builtInExclusionPatterns().size(), 7u);
  EXPECT_EQ(SettingsStore::builtInExclusionPatterns()[6], "/Volumes/*");
  // Turning every code off leaves the scanner no built-in rule for the root of everything.
  std::set<std::string, std::less<>> allCodes;
  for (const auto& rule : SettingsStore::builtInExclusionRules) {
    allCodes.emplace(rule.code);
  }
  // The baseline matters: if "/" had no built-in rules to begin with, the zero below would prove
  // nothing.
  EXPECT_GT(ExclusionRules::builtIn("/", {}).descriptors().size(), 0u);
  EXPECT_EQ(ExclusionRules::builtIn("/", allCodes).descriptors().size(), 0u);
}

TEST_F(ExclusionSettingsTest, AViewerWindowAsksForTheExclusionsSectionAndTheDefaultDoesNothing) {
  testing::PostedNotifications posted({notify::openSettingsSectionRequested});
  SettingsRoutingEnvironmentActions::sharedDefault()->openExclusions();
  // Must be checked before the second call, because both calls report to the same recorder.
  EXPECT_TRUE(posted.posted.empty());
  SettingsRoutingEnvironmentActions::forViewerWindow()->openExclusions();
  ASSERT_EQ(posted.posted.size(), 1u);
  EXPECT_EQ(posted.posted[0].value<std::string>("section"), "exclusions");
}

}  // namespace
}  // namespace quorrel
