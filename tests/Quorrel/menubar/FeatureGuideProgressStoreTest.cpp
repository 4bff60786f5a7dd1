/*
 * Checks which feature-guide topics are still pending and what is written to the progress file,
 * with each test working in its own temporary folder. A topic is pending while its stored revision
 * is below its current one, so raising a revision brings a topic back. What was seen comes from
 * the JSON file or, without a readable one, from the older marker file. Writes merge into what is
 * stored.
 */
#include "Quorrel/menubar/FeatureGuideProgressStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "platform/fs/WholeFileRead.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using Topics = std::vector<FeatureGuideTopic>;
using enum FeatureGuideTopic;

Topics everyTopic() {
  const auto topics = allCases<FeatureGuideTopic>();
  return {topics.begin(), topics.end()};
}

// A missing file gives null, and parsing runs without exceptions, so bad text fails the comparison
// in the test instead of ending it with a throw.
nlohmann::json storedFile(const std::string& folder) {
  const auto text = readWholeFile(folder + "/feature-guide-progress.json");
  return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
}

TEST(FeatureGuideProgressStore, NewUserHasEveryTopicPendingUntilSeen) {
  testing::TemporaryDirectory folder;
  // The subfolder does not exist yet; the first write has to create it.
  const FeatureGuideProgressStore store(folder.path() + "/Quorrel");
  EXPECT_EQ(store.pendingTopics(everyTopic()), everyTopic());
  ASSERT_TRUE(store.markSeen(customize));
  // The answer keeps the order asked for, and a seen topic is dropped each time it occurs.
  EXPECT_EQ(store.pendingTopics(Topics{customize, welcome, customize}), Topics{welcome});
  EXPECT_EQ(storedFile(folder / "Quorrel")["seenRevisionByTopicID"], (nlohmann::json{{"customize", 2}}));
}

TEST(FeatureGuideProgressStore, LegacyMarkerCountsTheFirstGuidesTopicsAsSeen) {
  testing::TemporaryDirectory folder;
  folder.writeFile("onboarded.marker");
  const FeatureGuideProgressStore store(folder.path());
  EXPECT_EQ(store.pendingTopics(everyTopic()),
            (Topics{scanTargets, exploreStorage, findWhatMatters, understandChanges, investigateThoroughly,
                    cleanUpSafely, customize, automationPrivacy}));
  ASSERT_TRUE(store.markSeen(customize));
  // The first write also stores the revisions the marker stood for. Without them the new file
  // would make those topics pending again.
  EXPECT_EQ(storedFile(folder.path()), (nlohmann::json{{"schemaVersion", 1},
                                                {"seenRevisionByTopicID",
                                                 {{"getting-started", 3}, {"scan-access", 3}, {"volume-selection", 2},
                                                  {"customize", 2}}}}));
}

TEST(FeatureGuideProgressStore, InitialSetupLeavesOnlyItsOwnTopicsPending) {
  testing::TemporaryDirectory folder;
  const FeatureGuideProgressStore store(folder.path());
  ASSERT_TRUE(store.recordInitialSetupFinished());
  EXPECT_EQ(store.pendingTopics(everyTopic()), (Topics{scanAccess, automationPrivacy}));
  // Topics covered by the setup are recorded apart from the seen ones. "scan-access" is not
  // recorded there, so it stays pending.
  const auto optional = storedFile(folder.path())["optionalInitialRevisionByTopicID"];
  EXPECT_EQ(optional.size(), 9U);
  EXPECT_FALSE(optional.contains("scan-access"));
}

TEST(FeatureGuideProgressStore, RewritesKeepWhatTheyDoNotOwn) {
  testing::TemporaryDirectory folder;
  // One stored revision is above the current one, one belongs to no current topic, and "customize"
  // at 1 is below its current 2 and therefore pending.
  folder.writeFile("feature-guide-progress.json",
                   R"({"schemaVersion": 7, "seenRevisionByTopicID": {"understand-changes": 9, "retired-topic": 4,
                       "customize": 1}, "somethingElse": true})");
  const FeatureGuideProgressStore store(folder.path());
  EXPECT_EQ(store.pendingTopics(Topics{understandChanges, customize}), Topics{customize});
  ASSERT_TRUE(store.markSeen(understandChanges));
  const auto stored = storedFile(folder.path());
  EXPECT_EQ(stored["schemaVersion"], 7);
  EXPECT_EQ(stored["seenRevisionByTopicID"]["understand-changes"], 9) << "a higher revision is never lowered";
  EXPECT_EQ(stored["seenRevisionByTopicID"]["retired-topic"], 4);
}

TEST(FeatureGuideProgressStore, UndecodableFileCountsAsMissing) {
  // Decoding is all or nothing: a missing map, a version stored as text or a single revision
  // stored as text discards the whole file.
  for (const char* text : {"not json", R"({"schemaVersion": 1})", R"({"schemaVersion": "1", "seenRevisionByTopicID": {}})",
                           R"({"schemaVersion": 1, "seenRevisionByTopicID": {"customize": "2"}})"}) {
    testing::TemporaryDirectory folder;
    folder.writeFile("feature-guide-progress.json", text);
    // The marker makes the fallback visible: "welcome" counts as seen only through it.
    folder.writeFile("onboarded.marker");
    EXPECT_EQ(FeatureGuideProgressStore(folder.path()).pendingTopics(Topics{welcome, customize}), Topics{customize})
        << text;
  }
}

TEST(FeatureGuideProgressStore, WriteFailuresAreReportedAndChangeNothing) {
  testing::TemporaryDirectory folder;
  // A plain file stands where the folder should be, so nothing can be created beneath it.
  const std::string blocked = folder.writeFile("not-a-folder");
  EXPECT_FALSE(FeatureGuideProgressStore(blocked).markSeen(welcome));
  // With no folder at all, writes report failure and reads treat all topics as pending.
  const FeatureGuideProgressStore withoutFolder(std::nullopt);
  EXPECT_FALSE(withoutFolder.recordInitialSetupFinished());
  EXPECT_EQ(withoutFolder.pendingTopics(everyTopic()), everyTopic());
}

}  // namespace
}  // namespace quorrel
