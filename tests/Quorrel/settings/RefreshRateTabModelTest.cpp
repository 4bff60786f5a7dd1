/*
 * Drives the refresh rate tab's model against a defaults store and counts the notifications that
 * result. The model reads its values when it is made, follows changes announced by other writers,
 * and writes a followed value back once. The exact post counts guard that last step, because a
 * write-back that answered its own notification would not end.
 */
#include "Quorrel/settings/RefreshRateTabModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"

namespace quorrel {
namespace {

namespace notify = settings_notifications;

class RefreshRateTabModelTest : public testing::SettingsDefaultsTest {
 protected:
  // Records both names in one list, so a size check covers rate and cadence posts together and in
  // order.
  testing::PostedNotifications posted{{notify::uiRefreshRateChanged, notify::watchVisualizationCadenceChanged}};
};

TEST_F(RefreshRateTabModelTest, UnusableStoredValuesShowAsDefaultsWithoutWriting) {
  struct Case {
    double interval;
    std::int64_t samples;
  };
  // The values lie below and above the accepted ranges. NaN needs its own case because it compares
  // false with any bound, so a check for "too small or too large" alone would let it through.
  for (const Case& stored : {Case{0.2, 0}, Case{90, 500}, Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
    defaults->set("quorrel.ui.refreshRate", std::string("turbo"));
    defaults->set(settings::watchVisualizationMinimumInterval.key, stored.interval);
    defaults->set(settings::watchVisualizationSampleCount.key, stored.samples);
    const RefreshRateTabModel model(defaults);
    EXPECT_EQ(model.rate(), UIRefreshRate::standard);
    EXPECT_EQ(model.minimumInterval(), 2.0) << stored.interval;
    EXPECT_EQ(model.sampleCount(), 30) << stored.samples;
  }
  EXPECT_TRUE(posted.posted.empty());
  EXPECT_EQ(defaults->stringValue("quorrel.ui.refreshRate"), "turbo");
}

TEST_F(RefreshRateTabModelTest, AnOutsideRateMovesTheChoiceAndIsWrittenBackOnce) {
  RefreshRateTabModel model(defaults);
  model.chooseRate(UIRefreshRate::standard);
  EXPECT_TRUE(posted.posted.empty()) << "the selected rate writes nothing";

  setUIRefreshRate(UIRefreshRate::slow, *defaults);
  EXPECT_EQ(model.rate(), UIRefreshRate::slow);
  // The first post comes from the outside write, the second from the model writing the same rate
  // back.
  ASSERT_EQ(posted.posted.size(), 2u);
  EXPECT_EQ(posted.posted[1].value<std::string>("rate"), "slow");
}

TEST_F(RefreshRateTabModelTest, AdaptiveOffDisablesSamplesAndPostsOnce) {
  RefreshRateTabModel model(defaults);
  ASSERT_TRUE(model.sampleCountEnabled());
  model.setAdaptiveCadenceEnabled(false);
  EXPECT_FALSE(model.sampleCountEnabled());
  // The sample count is locked, not reset: 30 is still there when adaptive cadence is turned on
  // again.
  EXPECT_EQ(model.sampleCount(), 30);
  EXPECT_TRUE(model.watchCaption().starts_with("After a scan completes, Watch-driven visualization updates use the slower"));
  EXPECT_EQ(posted.posted.size(), 1u);
}

TEST_F(RefreshRateTabModelTest, RestoredCadenceIsFollowedAndEachValueWrittenBackOnce) {
  SettingsStore::setWatchVisualizationAdaptiveCadenceEnabled(false, *defaults);
  SettingsStore::setWatchVisualizationMinimumInterval(10, *defaults);
  SettingsStore::setWatchVisualizationSampleCount(100, *defaults);
  RefreshRateTabModel model(defaults);
  // Drops the posts of the three setup writes, so the count at the end starts from zero.
  posted.posted.clear();

  defaults->remove(settings::watchVisualizationAdaptiveCadenceEnabled.key);
  defaults->remove(settings::watchVisualizationMinimumInterval.key);
  defaults->remove(settings::watchVisualizationSampleCount.key);
  // Removing the keys adds nothing to the recorded posts, so the change is announced by hand. The
  // model then finds true, 2.0 and 30 where it held false, 10 and 100: one post here plus three
  // write-backs makes four.
  NotificationCenter::defaultCenter().post(std::string(notify::watchVisualizationCadenceChanged));

  EXPECT_TRUE(model.adaptiveCadenceEnabled());
  EXPECT_EQ(model.minimumInterval(), 2.0);
  EXPECT_EQ(model.sampleCount(), 30);
  EXPECT_EQ(posted.posted.size(), 4u) << "the outside post and one write-back per value that differed";
  EXPECT_EQ(defaults->doubleValue(settings::watchVisualizationMinimumInterval.key), 2.0);
}

}  // namespace
}  // namespace quorrel
