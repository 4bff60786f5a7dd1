/*
 * Pins the table behind the UI refresh rates and the way the current rate is kept. The first test
 * needs no store, because it checks pure lookups from a rate. The others go through the
 * process-wide preference session, which the fixture points at the test's own store.
 */
#include "Quorrel/preferences/UIRefreshRate.h"

#include <gtest/gtest.h>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsTestSupport.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

TEST(UIRefreshRate, PairsEachLevelWithItsPacing) {
  struct Case {
    UIRefreshRate rate;
    std::string_view raw;
    std::string_view title;
    std::chrono::nanoseconds interval;
    double fraction;
  };
  // Interval times fraction is 20 ms in each row: 250 ms × 0.08, 1 s × 0.02 and 5 s × 0.004 all
  // give it. Change one column and the other needs to follow to keep that balance.
  const Case cases[] = {
      {UIRefreshRate::fast, "fast", "Fast (up to 4×/sec)", 250ms, 0.08},
      {UIRefreshRate::medium, "medium", "Medium (up to 2×/sec)", 500ms, 0.04},
      {UIRefreshRate::standard, "standard", "Standard (up to 1×/sec)", 1s, 0.02},
      {UIRefreshRate::relaxed, "relaxed", "Relaxed (up to every 2 sec)", 2s, 0.01},
      {UIRefreshRate::slow, "slow", "Slow (up to every 5 sec)", 5s, 0.004},
  };
  // A rate added without a row here fails at this line instead of going untested.
  ASSERT_EQ(allCases<UIRefreshRate>().size(), std::size(cases));
  for (const Case& c : cases) {
    EXPECT_EQ(rawValue(c.rate), c.raw);
    EXPECT_EQ(fromRawValue<UIRefreshRate>(c.raw), c.rate);
    EXPECT_EQ(title(c.rate), c.title);
    EXPECT_EQ(flushInterval(c.rate), c.interval);
    EXPECT_EQ(publicationOverheadFraction(c.rate), c.fraction);
  }
}

// currentUIRefreshRate takes no store, so the session must be configured before the first read.
// The base class replaces it again on teardown.
class CurrentUIRefreshRateTest : public testing::PreferenceSessionTest {
 protected:
  void SetUp() override { PreferenceSession::configureAtLaunch(false, standard); }
};

TEST_F(CurrentUIRefreshRateTest, IsStandardUnlessAnExactRawValueIsStored) {
  EXPECT_EQ(currentUIRefreshRate(), UIRefreshRate::standard);
  for (const char* text : {"Slow", "SLOW", "quick", ""}) {
    standard->set(settings::uiRefreshRate.key, text);
    EXPECT_EQ(currentUIRefreshRate(), UIRefreshRate::standard) << text;
  }
  standard->set(settings::uiRefreshRate.key, 5);
  EXPECT_EQ(currentUIRefreshRate(), UIRefreshRate::standard);
}

TEST_F(CurrentUIRefreshRateTest, SettingStoresTheRawValueThenAnnouncesIt) {
  int posts = 0;
  auto token = NotificationCenter::defaultCenter().addObserver(
      "ca.norrick.Quorrel.uiRefreshRateChanged", [&](const Notification& notification) {
        ++posts;
        EXPECT_EQ(notification.value<std::string>("rate"), "slow");
        EXPECT_EQ(currentUIRefreshRate(), UIRefreshRate::slow) << "posted after the write";
      });
  setCurrentUIRefreshRate(UIRefreshRate::slow);
  EXPECT_EQ(posts, 1);
  // The key is spelled out here, so a changed constant fails the test instead of quietly losing
  // stored choices.
  EXPECT_EQ(standard->stringValue("quorrel.ui.refreshRate"), "slow");
  EXPECT_EQ(flushInterval(currentUIRefreshRate()), 5s);
  // Removing the key takes effect at the next read, so the rate must not be cached by the setter.
  standard->remove("quorrel.ui.refreshRate");
  EXPECT_EQ(currentUIRefreshRate(), UIRefreshRate::standard);
}

}  // namespace
}  // namespace quorrel
