/*
 * Checks how guide progress is stored on disk, which topics still count as new, and how the menu
 * entry reflects that. Most store tests use a temporary folder: they seed it with a progress file
 * or an onboarding marker, ask for pending topics, mark some as seen, then read the JSON back
 * independently of the store. A topic is pending while its recorded revision is lower than its
 * current one. The menu tests turn the pending count and the user's hide choice into a title and a
 * visibility flag.
 */
#include "Quorrel/guide/FeatureGuideProgressStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/fs/WholeFileRead.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using Topics = std::vector<FeatureGuideTopic>;
using enum FeatureGuideTopic;

// Vector equality compares order too, so tests that compare against this list also require
// pendingTopics to keep the order it was given.
Topics everyTopic() {
  const auto topics = allCases<FeatureGuideTopic>();
  return {topics.begin(), topics.end()};
}

// A missing file gives a null value and malformed text gives a discarded value, because the last
// parse argument turns exceptions off. Either way the test fails on its comparison with the
// expected JSON and not inside this helper's parse.
nlohmann::json storedFile(const std::string& folder) {
  const auto text = readWholeFile(folder + "/feature-guide-progress.json");
  return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
}

TEST(FeatureGuideProgressStore, NewUserHasEveryTopicPendingUntilSeen) {
  testing::TemporaryDirectory folder;
  // The test does not create this subfolder itself, so the first markSeen has to leave both the
  // folder and the file in place.
  const FeatureGuideProgressStore store(folder.path() + "/Quorrel");
  EXPECT_EQ(store.pendingTopics(everyTopic()), everyTopic());
  ASSERT_TRUE(store.markSeen(customize));
  // The seen topic is dropped at both of its positions, and the remaining one is returned.
  EXPECT_EQ(store.pendingTopics(Topics{customize, welcome, customize}), Topics{welcome});
  EXPECT_EQ(storedFile(folder / "Quorrel")["seenRevisionByTopicID"], (nlohmann::json{{"customize", 2}}));
}

TEST(FeatureGuideProgressStore, LegacyMarkerCountsTheFirstGuidesTopicsAsSeen) {
  testing::TemporaryDirectory folder;
  folder.writeFile("onboarded.marker");
  const FeatureGuideProgressStore store(folder.path());
  // The marker alone settles three of the eleven topics, welcome, scanAccess and volumeSelection,
  // which leaves these eight before any progress file is written.
  EXPECT_EQ(store.pendingTopics(everyTopic()),
            (Topics{scanTargets, exploreStorage, findWhatMatters, understandChanges, investigateThoroughly,
                    cleanUpSafely, customize, automationPrivacy}));
  ASSERT_TRUE(store.markSeen(customize));
  // The first write stores the marker's three topics along with the new one. If it stored
  // customize alone, a store that prefers the file to the marker would show those three as new
  // again.
  EXPECT_EQ(storedFile(folder.path()), (nlohmann::json{{"schemaVersion", 1},
                                                {"seenRevisionByTopicID",
                                                 {{"getting-started", 3}, {"scan-access", 3}, {"volume-selection", 2},
                                                  {"customize", 2}}}}));
}

TEST(FeatureGuideProgressStore, InitialSetupLeavesOnlyItsOwnTopicsPending) {
  testing::TemporaryDirectory folder;
  const FeatureGuideProgressStore store(folder.path());
  ASSERT_TRUE(store.recordOptionalInitialRevisions());
  // Nine topics are recorded as optional and these two are not, which accounts for all eleven. The
  // nine go into a map of their own, apart from the seen revisions.
  EXPECT_EQ(store.pendingTopics(everyTopic()), (Topics{scanAccess, automationPrivacy}));
  const auto optional = storedFile(folder.path())["optionalInitialRevisionByTopicID"];
  EXPECT_EQ(optional.size(), 9U);
  EXPECT_FALSE(optional.contains("scan-access"));
}

TEST(FeatureGuideProgressStore, RewritesKeepWhatTheyDoNotOwn) {
  testing::TemporaryDirectory folder;
  // The seeded revisions cover three cases: 9 is above the current revision of understandChanges,
  // 1 is below customize's current 2, and retired-topic is not among the known topics.
  folder.writeFile("feature-guide-progress.json",
                   R"({"schemaVersion": 7, "seenRevisionByTopicID": {"understand-changes": 9, "retired-topic": 4,
                       "customize": 1}, "somethingElse": true})");
  const FeatureGuideProgressStore store(folder.path());
  // 9 counts as seen, while 1 is less than 2, so customize is pending again although an earlier
  // revision was seen.
  EXPECT_EQ(store.pendingTopics(Topics{understandChanges, customize}), Topics{customize});
  ASSERT_TRUE(store.markSeen(understandChanges));
  const auto stored = storedFile(folder.path());
  EXPECT_EQ(stored["schemaVersion"], 7);
  EXPECT_EQ(stored["seenRevisionByTopicID"]["understand-changes"], 9) << "a higher revision is never lowered";
  EXPECT_EQ(stored["seenRevisionByTopicID"]["retired-topic"], 4);
}

TEST(FeatureGuideProgressStore, UndecodableFileCountsAsMissing) {
  // The four texts are broken JSON, a missing revision map, a version of the wrong type and a
  // revision of the wrong type. One bad entry is enough to reject the whole file.
  for (const char* text : {"not json", R"({"schemaVersion": 1})", R"({"schemaVersion": "1", "seenRevisionByTopicID": {}})",
                           R"({"schemaVersion": 1, "seenRevisionByTopicID": {"customize": "2"}})"}) {
    testing::TemporaryDirectory folder;
    folder.writeFile("feature-guide-progress.json", text);
    // The marker tells "missing" apart from "empty": with the file ignored, the marker still
    // counts welcome as seen, so customize alone is pending. An empty but valid history would
    // leave both pending.
    folder.writeFile("onboarded.marker");
    EXPECT_EQ(FeatureGuideProgressStore(folder.path()).pendingTopics(Topics{welcome, customize}), Topics{customize})
        << text;
  }
}

TEST(FeatureGuideProgressStore, WriteFailuresAreReportedAndChangeNothing) {
  testing::TemporaryDirectory folder;
  // A regular file stands where the store expects a folder, so nothing can be created beneath it.
  const std::string blocked = folder.writeFile("not-a-folder");
  EXPECT_FALSE(FeatureGuideProgressStore(blocked).markSeen(welcome));
  const FeatureGuideProgressStore withoutFolder(std::nullopt);
  // Without a folder, writes report failure and reads behave as for a new user.
  EXPECT_FALSE(withoutFolder.recordOptionalInitialRevisions());
  EXPECT_EQ(withoutFolder.pendingTopics(everyTopic()), everyTopic());
}

TEST(FeatureGuideProgressStore, AnnouncesOnlySuccessfulWrites) {
  testing::TemporaryDirectory folder;
  NotificationCenter center;
  // Declared before the token, so it outlives the observer that refers to it.
  int announcements = 0;
  const auto token = center.addObserver(std::string(FeatureGuideProgressStore::didChangeNotification),
                                        [&](const Notification&) { ++announcements; });
  ASSERT_TRUE(FeatureGuideProgressStore(folder.path(), false, center).markSeen(welcome));
  EXPECT_FALSE(FeatureGuideProgressStore(folder.writeFile("plain"), false, center).markSeen(welcome));
  // The count is read straight after the two calls, so the notification must have been delivered
  // by the time markSeen returns.
  EXPECT_EQ(announcements, 1);
}

TEST(FeatureGuideProgressStore, RecoveryProgressLivesOnlyInAPrivateRuntimeFolder) {
  testing::TemporaryDirectory runtime;
  const auto store = FeatureGuideProgressStore::makeDefault(true, runtime.path() + "/support", runtime.path());
  ASSERT_TRUE(store.markSeen(customize));
  struct stat info {};
  // lstat describes the entry itself and does not follow a link, so the mode checked next belongs
  // to what the store put there.
  ASSERT_EQ(::lstat((runtime.path() + "/Quorrel-Command-Key-Recovery").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700U);
  // With no runtime folder the write must fail, even though a usable support folder is supplied.
  // Recovery progress does not fall back to it.
  EXPECT_FALSE(FeatureGuideProgressStore::makeDefault(true, runtime.path(), std::nullopt).markSeen(customize));

  testing::TemporaryDirectory planted;
  testing::TemporaryDirectory elsewhere;
  ASSERT_EQ(::symlink(elsewhere.path().c_str(), (planted.path() + "/Quorrel-Command-Key-Recovery").c_str()), 0);
  // If the link were followed, this marker would make three topics count as seen. Getting every
  // topic back as pending shows that it was not read.
  elsewhere.writeFile("onboarded.marker");
  const auto linked = FeatureGuideProgressStore::makeDefault(true, std::nullopt, planted.path());
  EXPECT_EQ(linked.pendingTopics(everyTopic()), everyTopic()) << "nothing is read through a link";
  EXPECT_FALSE(linked.markSeen(customize));
  EXPECT_FALSE(readWholeFile(elsewhere.path() + "/feature-guide-progress.json"));
}

TEST(FeatureGuideMenuPresentation, TitlesTheEntryByWhatIsNew) {
  using Presentation = FeatureGuideMenuPresentation;
  // Zero pending topics hide the entry only when the hide choice is on. With one or more pending,
  // the entry is visible and its title carries the count, with a singular form for 1.
  EXPECT_EQ(Presentation::make(0, true), (Presentation{false, "Feature Guide\u2026"}));
  EXPECT_EQ(Presentation::make(0, false), (Presentation{true, "Feature Guide\u2026"}));
  EXPECT_EQ(Presentation::make(1, true), (Presentation{true, "What's New \u2014 1 Topic"}));
  EXPECT_EQ(Presentation::make(12, true), (Presentation{true, "What's New \u2014 12 Topics"}));
}

// The menu's entry: a new user hears of every topic; once all are seen it hides unless the user
// asked to keep it.
TEST(FeatureGuideMenuPresentation, ReadsTheStoreAndTheHideChoiceWhichIsOnWhenAbsent) {
  testing::TemporaryDirectory folder;
  const FeatureGuideProgressStore store(folder.path());
  const auto defaults = UserDefaults::open("feature-guide-test", {});
  // Nothing is stored yet, so all eleven topics count as new.
  EXPECT_EQ(featureGuideMenuPresentation(store, *defaults).title, "What's New \u2014 11 Topics");
  for (const FeatureGuideTopic topic : everyTopic()) {
    ASSERT_TRUE(store.markSeen(topic));
  }
  // The hide setting has not been written at this point, so the entry disappears through the
  // default alone.
  EXPECT_FALSE(featureGuideMenuPresentation(store, *defaults).isVisible);
  defaults->set("quorrel.featureGuide.hideUntilNewFeatures", false);
  EXPECT_EQ(featureGuideMenuPresentation(store, *defaults), (FeatureGuideMenuPresentation{true, "Feature Guide\u2026"}));
}

TEST(FeatureGuideTopic, IdentifiersDetailsAndPrivacyPoints) {
  // The stored identifier differs from the enumerator's name. It is also the key in the progress
  // file, so changing it would detach progress already saved under it.
  EXPECT_EQ(fromRawValue<FeatureGuideTopic>("getting-started"), welcome);
  EXPECT_EQ(fromRawValue<FeatureGuideTopic>("welcome"), std::nullopt);
  EXPECT_TRUE(featureGuideTopicDetails(scanAccess).empty());
  EXPECT_TRUE(featureGuideTopicDetails(volumeSelection).empty());
  const auto privacy = featureGuideTopicDetails(automationPrivacy);
  // The size is asserted before indexing, because reading element 5 of a shorter list would be out
  // of range.
  ASSERT_EQ(privacy.size(), 7U);
  EXPECT_TRUE(privacy[5].starts_with("The quorrel CLI"));
  const auto store = automationPrivacyDetails(false, true);
  // Both variants with seven points differ at index 5, and the remaining combination tested here
  // has five points.
  ASSERT_EQ(store.size(), 7U);
  EXPECT_TRUE(store[5].starts_with("The App Store edition"));
  EXPECT_EQ(automationPrivacyDetails(true, false).size(), 5U);
  EXPECT_EQ(featureGuideTopicSymbolName(scanAccess), featureGuideTopicSymbolName(automationPrivacy));
}

}  // namespace
}  // namespace quorrel
