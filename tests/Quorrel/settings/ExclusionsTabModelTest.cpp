/*
 * Checks the exclusions tab's model, which combines the user's own patterns with built-in rules
 * that can be switched off. Changes go straight to the settings store, so the tests compare the
 * model with what is stored. The model is given a function that decides whether a rule's pattern
 * can match on this system; most tests let each rule through, so their results do not depend on
 * the folders of the machine they run on.
 */
#include "Quorrel/settings/ExclusionsTabModel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using Patterns = std::vector<std::string>;

// As on the system the rules were written for, where each names a folder that exists.
bool everyRuleApplies(std::string_view) { return true; }

class ExclusionsTabModelTest : public testing::SettingsDefaultsTest {
 protected:
  // Keeps the order in which the model lists its rules, so comparisons check that order as well as
  // the codes.
  std::vector<std::string> activeCodes(const ExclusionsTabModel& model) const {
    std::vector<std::string> codes;
    for (const auto& rule : model.activeRules()) {
      codes.emplace_back(rule.code);
    }
    return codes;
  }

  testing::PostedNotifications posted{{settings_notifications::customExclusionsChanged}};
};

TEST_F(ExclusionsTabModelTest, AddsTrimmedNewPatternsOnlyAndAlwaysEmptiesTheField) {
  // Both values are stored before the model is made, so it starts with one custom pattern and one
  // rule switched off.
  SettingsStore::setCustomExclusionPatterns({"*.tmp"}, *defaults);
  SettingsStore::setDisabledBuiltInExclusionCodes({"nested_mounted_volumes"}, *defaults);
  ExclusionsTabModel model(defaults, everyRuleApplies);
  posted.posted.clear();
  struct Case {
    std::string draft;
    bool canAdd;
    Patterns stored;
  };
  // The cases run in turn on one model, so each expected list builds on the case before. The first
  // draft is trimmed and added, the next is already in the list, and the two after it equal
  // built-in patterns. canAdd only tells whether the draft has text besides blanks; duplicates are
  // turned away later, in addPattern.
  const std::vector<Case> cases{
      {"  ~/Library/Caches \t", true, {"*.tmp", "~/Library/Caches"}},
      {"*.tmp", true, {"*.tmp", "~/Library/Caches"}},
      {"/System", true, {"*.tmp", "~/Library/Caches"}},
      {"/Volumes/*", true, {"*.tmp", "~/Library/Caches"}},  // a built-in pattern, though its rule is off
      {" \t ", false, {"*.tmp", "~/Library/Caches"}},
  };
  for (const Case& entry : cases) {
    model.setNewPatternDraft(entry.draft);
    EXPECT_EQ(model.canAddPattern(), entry.canAdd) << entry.draft;
    model.addPattern();
    EXPECT_EQ(model.newPatternDraft(), "") << entry.draft;
    EXPECT_EQ(model.customPatterns(), entry.stored) << entry.draft;
    EXPECT_EQ(SettingsStore::customExclusionPatterns(*defaults), entry.stored) << entry.draft;
  }
  EXPECT_EQ(model.addPatternHelp(), "Add Exclusion \u2014 enter a path or pattern first");
  // Five calls to addPattern, but only the first changed the list, so only that one was written
  // and announced.
  ASSERT_EQ(posted.posted.size(), 1u) << "a refused pattern is not written";
  EXPECT_EQ(posted.posted[0].value<Patterns>("patterns"), (Patterns{"*.tmp", "~/Library/Caches"}));
}

TEST_F(ExclusionsTabModelTest, RemovedRulesAreStoredSortedAndResetBringsAllBack) {
  ExclusionsTabModel model(defaults, everyRuleApplies);
  EXPECT_FALSE(model.canResetDefaults());
  model.removeRule("nested_mounted_volumes");
  model.removeRule("system_volume");
  const auto stored = defaults->object(settings::disabledBuiltInExclusionCodesKey);
  ASSERT_TRUE(stored && stored->arrayValue());
  ASSERT_EQ(stored->arrayValue()->size(), 2u);
  // The stored list is in alphabetical order, which is not the order of the rules themselves:
  // there system_volume comes first.
  EXPECT_EQ(*stored->arrayValue()->at(0).stringValue(), "nested_mounted_volumes");
  EXPECT_EQ(*stored->arrayValue()->at(1).stringValue(), "system_volume");

  // Two of these rules are off already; removing them again changes nothing.
  for (const auto& rule : SettingsStore::builtInExclusionRules) {
    model.removeRule(rule.code);
  }
  EXPECT_TRUE(model.activeRules().empty());
  EXPECT_TRUE(model.canResetDefaults());
  model.resetDefaults();
  EXPECT_EQ(activeCodes(model),
            (std::vector<std::string>{"system_volume", "time_machine_local_snapshots", "time_machine_hidden_mount",
                                      "mobile_backups", "virtual_memory", "alternate_root_namespace",
                                      "nested_mounted_volumes"}));
  // A reset stores an empty list instead of removing the key.
  const auto cleared = defaults->object(settings::disabledBuiltInExclusionCodesKey);
  ASSERT_TRUE(cleared && cleared->arrayValue());
  EXPECT_TRUE(cleared->arrayValue()->empty());
  EXPECT_FALSE(model.canResetDefaults());
}

TEST_F(ExclusionsTabModelTest, OnlyRulesThatCanMatchHereAreShownAndTheOthersStayStored) {
  SettingsStore::setDisabledBuiltInExclusionCodes({"virtual_memory"}, *defaults);
  ExclusionsTabModel model(defaults, [](std::string_view pattern) {
    // Three patterns pass, but virtual_memory is stored as off, so two rules are left to show.
    return pattern == "/System" || pattern == "/private/var/vm" || pattern == "/Volumes/*";
  });
  EXPECT_EQ(activeCodes(model), (std::vector<std::string>{"system_volume", "nested_mounted_volumes"}));
  model.removeRule("system_volume");
  EXPECT_EQ(activeCodes(model), (std::vector<std::string>{"nested_mounted_volumes"}));
  // The removal adds to the stored set. Writing back only what is shown would lose codes that were
  // stored earlier.
  EXPECT_EQ(SettingsStore::disabledBuiltInExclusionCodes(*defaults),
            (std::set<std::string>{"system_volume", "virtual_memory"}));

  const testing::TemporaryDirectory scratch;
  testing::makeDirectory(scratch / "kept");
  EXPECT_TRUE(ExclusionsTabModel::ruleCanMatchOnThisSystem(scratch / "kept"));
  EXPECT_TRUE(ExclusionsTabModel::ruleCanMatchOnThisSystem(scratch / "kept/*"));
  EXPECT_FALSE(ExclusionsTabModel::ruleCanMatchOnThisSystem(scratch / "gone"));
  EXPECT_FALSE(ExclusionsTabModel::ruleCanMatchOnThisSystem(scratch / "gone/*"));
}

TEST_F(ExclusionsTabModelTest, RemovingTheSelectedPatternClearsTheSelection) {
  SettingsStore::setCustomExclusionPatterns({"/a", "/b"}, *defaults);
  ExclusionsTabModel model(defaults, everyRuleApplies);
  EXPECT_FALSE(model.canRemovePattern());
  EXPECT_EQ(model.removePatternHelp(), "Remove Exclusion \u2014 select a custom pattern first");
  model.selectPattern("/a");
  model.removeSelectedPattern();
  EXPECT_EQ(model.customPatterns(), Patterns{"/b"});
  EXPECT_EQ(SettingsStore::customExclusionPatterns(*defaults), Patterns{"/b"});
  // The selection is cleared and does not move on to the remaining /b.
  EXPECT_FALSE(model.canRemovePattern());
}

TEST_F(ExclusionsTabModelTest, TheCoverageSwitchWritesAtOnceWithoutANotification) {
  ExclusionsTabModel model(defaults, everyRuleApplies);
  EXPECT_FALSE(model.includeExpectedSystemUnreadablePaths());
  model.setIncludeExpectedSystemUnreadablePaths(true);
  EXPECT_EQ(defaults->boolValue(settings::includeExpectedSystemUnreadablePaths.key), true);
  // The fixture listens only for changes of the custom patterns, so the missing notification is
  // checked on the setting itself.
  EXPECT_TRUE(settings::includeExpectedSystemUnreadablePaths.notification.empty());
}

}  // namespace
}  // namespace quorrel
