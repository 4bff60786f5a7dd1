/*
 * Follows the first-scan lesson through its stored states: armed once, claimed by one root, shown
 * for that root and finally dismissed. The state lives in the user defaults passed to each call,
 * so the tests check transitions by calling the functions in order on the same settings. The last
 * test covers the sentences chosen for a chart kind and colour mode.
 */
#include <gtest/gtest.h>

#include "Quorrel/viewer/content/FirstScanLesson.h"
#include "platform/defaults/UserDefaults.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

struct FirstScanLessonFixture : ::testing::Test {
  testing::TemporaryDirectory folder;
  // Opened with an empty storage description; the relaunch test opens its own settings on `folder`
  // instead.
  std::shared_ptr<UserDefaults> settings = UserDefaults::open("lesson", {});
};

// The order of calls is the test: a claim before arming fails, a saved scan leaves the lesson
// free, `/a` then takes it, and `/b` comes too late.
TEST_F(FirstScanLessonFixture, FirstWindowClaimsAnotherRootNeverShowsIt) {
  EXPECT_FALSE(FirstScanLesson::claim(*settings, "/a", false));  // not armed
  ASSERT_TRUE(FirstScanLesson::arm(*settings, false));
  EXPECT_FALSE(FirstScanLesson::claim(*settings, "/saved", true));  // a saved scan neither claims
  EXPECT_FALSE(FirstScanLesson::shows(*settings, "/saved", true));
  EXPECT_TRUE(FirstScanLesson::claim(*settings, "/a", false));
  EXPECT_FALSE(FirstScanLesson::claim(*settings, "/b", false));
  EXPECT_TRUE(FirstScanLesson::shows(*settings, "/a", false));
  EXPECT_FALSE(FirstScanLesson::shows(*settings, "/b", false));
  EXPECT_FALSE(FirstScanLesson::shows(*settings, "/a/", false));  // exact comparison
  // The claimed path alone is not enough: the same root opened as a saved scan shows no lesson.
  EXPECT_FALSE(FirstScanLesson::shows(*settings, "/a", true));
}

TEST_F(FirstScanLessonFixture, DismissedLessonIsNeverArmedAgain) {
  EXPECT_FALSE(FirstScanLesson::arm(*settings, true));  // a marker: not the first run
  ASSERT_TRUE(FirstScanLesson::arm(*settings, false));
  FirstScanLesson::claim(*settings, "/a", false);
  FirstScanLesson::dismiss(*settings);
  EXPECT_FALSE(FirstScanLesson::shows(*settings, "/a", false));
  // Dismissal removes the stored root, yet arming fails afterwards. The dismissal must therefore
  // be remembered apart from the root, or the lesson could start over.
  EXPECT_FALSE(settings->object(FirstScanLesson::rootKey));
  EXPECT_FALSE(FirstScanLesson::arm(*settings, false));
  EXPECT_FALSE(FirstScanLesson::claim(*settings, "/a", false));
}

TEST_F(FirstScanLessonFixture, ClaimSurvivesARelaunch) {
  const UserDefaultsStorage storage{folder.path()};
  {
    // The inner scope releases the first settings object before the same storage is opened again,
    // so the second one has to read what was stored.
    auto stored = UserDefaults::open("lesson", storage);
    FirstScanLesson::arm(*stored, false);
    FirstScanLesson::claim(*stored, "/a", false);
  }
  auto relaunched = UserDefaults::open("lesson", storage);
  EXPECT_TRUE(FirstScanLesson::shows(*relaunched, "/a", false));
  FirstScanLesson::dismiss(*relaunched);
  // Released for the same reason, to show that the dismissal lasts beyond the object that recorded
  // it.
  relaunched.reset();
  EXPECT_FALSE(FirstScanLesson::shows(*UserDefaults::open("lesson", storage), "/a", false));
}

TEST(FirstScanLessonTexts, SentencesFollowKindAndColourMode) {
  EXPECT_EQ(FirstScanLesson::explanation(VisualizationKind::treemap, SemanticColorMode::modifiedAge),
            "Area shows allocated file bytes. Color shows modified age; use Color Legend for the key.");
  // These two modes have no sentence of their own here and fall back to the one for file kind.
  for (const auto unshown : {SemanticColorMode::growthDelta, SemanticColorMode::recentWatchActivity}) {
    EXPECT_EQ(FirstScanLesson::explanation(VisualizationKind::sunburst, unshown),
              "Slice width shows relative allocated size; rings show folder depth. Color shows file kind; use Color "
              "Legend for the key.");
  }
  EXPECT_NE(FirstScanLesson::explanation(VisualizationKind::sunburst, SemanticColorMode::topFolder).find("top folder"),
            std::string::npos);
  // The growth text compares scans and leaves out the colour sentence, even though a colour mode
  // is passed.
  EXPECT_EQ(FirstScanLesson::explanation(VisualizationKind::growth, SemanticColorMode::fileKind),
            "Growth compares two scans; saving a starting scan does not make a backup of your files.");
  EXPECT_EQ(FirstScanLesson::navigation(VisualizationKind::heatmap), FirstScanLesson::navigation(VisualizationKind::leaderboard));
  EXPECT_EQ(FirstScanLesson::navigation(VisualizationKind::growth),
            "Save a starting scan with Use This Scan, then choose File \u2192 Re-scan Now to see what grew or shrank.");
}

}  // namespace
}  // namespace quorrel
