/*
 * Checks how the change log tab turns stored numbers into shown values and list choices, and when
 * it writes. Reading may clamp a value but leaves the store alone; choosing writes only if the
 * choice differs from the current one.
 */
#include "Quorrel/settings/ChangeLogTabModel.h"

#include <gtest/gtest.h>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsTestSupport.h"

namespace quorrel {
namespace {

class ChangeLogTabModelTest : public testing::SettingsDefaultsTest {
 protected:
  testing::PostedNotifications posted{{settings_notifications::changeLogSettingsChanged}};
};

TEST_F(ChangeLogTabModelTest, StoredValuesAreClampedOrKeptBetweenChoicesWithoutWriting) {
  struct Case {
    double storedInterval;
    std::int64_t storedSize;
    double interval;
    std::int64_t size;
    std::optional<std::size_t> intervalChoice;
    std::optional<std::size_t> sizeChoice;
  };
  // An interval of 0.05 rises to 0.1 and one of 5 drops to 2.0, each landing on a listed choice.
  // The pair 0.3 and 250 is in range but not listed, so it is kept and no choice is marked.
  for (const Case& c : {Case{0.05, 5, 0.1, 10, 0u, 0u}, Case{5, 5000, 2.0, 1000, 4u, 4u},
                        Case{0.3, 250, 0.3, 250, std::nullopt, std::nullopt}}) {
    defaults->set(settings::changeLogInterval.key, c.storedInterval);
    defaults->set(settings::changeLogBufferSize.key, c.storedSize);
    const ChangeLogTabModel model(defaults);
    EXPECT_EQ(model.interval(), c.interval);
    EXPECT_EQ(model.bufferSize(), c.size);
    EXPECT_EQ(model.intervalChoice(), c.intervalChoice);
    EXPECT_EQ(model.sizeChoice(), c.sizeChoice);
  }
  EXPECT_TRUE(posted.posted.empty());
  EXPECT_EQ(defaults->doubleValue(settings::changeLogInterval.key), 0.3);
}

TEST_F(ChangeLogTabModelTest, OnlyAnotherChoiceWrites) {
  ChangeLogTabModel model(defaults);
  EXPECT_EQ(model.intervalChoice(), 3u);
  EXPECT_EQ(model.sizeChoice(), 1u);
  // With nothing stored, choices 3 and 1 are already current, so picking them again is no change.
  model.chooseInterval(3);
  model.chooseSize(1);
  EXPECT_TRUE(posted.posted.empty());
  model.chooseInterval(2);
  model.chooseSize(3);
  // Choice 2 stands for 0.5 seconds, and size choice 3 for 500 entries.
  EXPECT_EQ(defaults->doubleValue(settings::changeLogInterval.key), 0.5);
  EXPECT_EQ(defaults->integerValue(settings::changeLogBufferSize.key), 500);
  EXPECT_EQ(posted.posted.size(), 2u);
  EXPECT_EQ(ChangeLogTabModel::intervalTitle(0.5), "0.5 s");
  EXPECT_EQ(ChangeLogTabModel::sizeTitle(100), "100 entries");
}

}  // namespace
}  // namespace quorrel
