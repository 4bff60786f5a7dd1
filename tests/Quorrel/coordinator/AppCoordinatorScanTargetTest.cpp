/*
 * Tests the way from a requested path to a running scan: resolving it, choosing between a live
 * watch and a snapshot, and answering the one who asked. Paths resolve from a fixed table instead
 * of the disk, while the coordinator does the rest. An answer can arrive later, so open() waits
 * for it and then drains what is left on the queue. Whole volumes also need a confirmation, which
 * the last test holds back and gives at chosen moments.
 */
#include <gtest/gtest.h>

#include "tests/Quorrel/coordinator/CoordinatorFixture.h"

namespace quorrel::testing {
namespace {

using namespace std::chrono_literals;
using Resolution = CoordinatorFilesystemPathResolution;

// Paths resolve from a table: "/nfs/..." is a directory on NFS, "/data/..." a local one,
// "/file" a file, anything else missing.
Resolution resolveFromTable(const std::string& path, const ScanIOControl&) {
  if (path == "/file") {
    return {Resolution::File{path}};
  }
  // The prefix switches several arguments together: "/nfs/share" becomes a non-local directory
  // with "/nfs" and "nfs4", "/data/photos" a local one with "/" and "ext4".
  const bool network = path.starts_with("/nfs");
  if (network || path.starts_with("/data")) {
    return {Resolution::Directory{VolumeInfo::make(path, ScanRootKind::directory, network ? "/nfs" : "/", "Target",
                                                   !network, false, false, true, network ? "nfs4" : "ext4",
                                                   std::nullopt)}};
  }
  return {Resolution::Missing{path}};
}

class AppCoordinatorScanTargetTest : public CoordinatorFixture {
 protected:
  AppCoordinatorScanTargetTest() {
    services.pathResolver = std::make_shared<CoordinatorFilesystemPathResolver>(&resolveFromTable, Clock::system());
  }

  // Returns the answer as a plain value. If none comes within ten seconds, the expectation fails
  // and the caller gets a default opening, so the test can go on without reading an empty
  // optional.
  ScanTargetOpening open(const std::string& path) {
    std::optional<ScanTargetOpening> answer;
    coordinator->openScanTarget(path, AnalyticsEvent::ScanSource::commandLine,
                                [&](ScanTargetOpening opening) { answer = std::move(opening); });
    EXPECT_TRUE(queue.drainUntil([&] { return answer.has_value(); }, 10s)) << path;
    // The answer may come before all queued work has run, and tests read actors and handles right
    // after this call.
    queue.drain();
    return answer.value_or(ScanTargetOpening{});
  }
};

TEST_F(AppCoordinatorScanTargetTest, OnlyExistingDirectoriesAreScanned) {
  make().start();
  for (const std::string path : {"/missing", "/file"}) {
    // Without this, the message left by "/missing" would satisfy the check for "/file" as well.
    coordinator->clearAuthorizationErrorMessage();
    const ScanTargetOpening opening = open(path);
    EXPECT_FALSE(opening.opened()) << path;
    EXPECT_EQ(opening.failureReason, std::string(AppCoordinator::notADirectoryMessage)) << "the one who asked is told";
    EXPECT_EQ(coordinator->authorizationErrorMessage(), std::string(AppCoordinator::notADirectoryMessage)) << path;
  }
  EXPECT_TRUE(actors.empty());
  EXPECT_TRUE(coordinator->handles().empty());
}

TEST_F(AppCoordinatorScanTargetTest, NetworkRootIsScannedAsASnapshotWithoutWatch) {
  make().start();
  const ScanTargetOpening opening = open("/nfs/share");
  ASSERT_TRUE(opening.opened());
  EXPECT_EQ(opening.watchUnavailableReason, std::string(AppCoordinator::watchUnavailableReason));
  ASSERT_EQ(actors.size(), 1u);
  EXPECT_EQ(actors[0]->configuration.tier, VolumeTier::snapshot);
  EXPECT_EQ(actors[0]->count("start"), 1);
  const VolumeActorHandle& handle = coordinator->handles().at("/nfs/share");
  EXPECT_EQ(handle.watchState, QuorrelCLIWatchState::snapshot);
  ASSERT_EQ(analytics.size(), 1u);
  EXPECT_EQ(analytics[0].fileSystem, AnalyticsEvent::FileSystemFamily::network);
  EXPECT_EQ(analytics[0].tier, AnalyticsEvent::ScanTier::snapshot);

  // Asking to watch a root that already runs as a snapshot must leave it one, so the actor never
  // receives enableWatch.
  coordinator->startWatching(*opening.volume, AnalyticsEvent::ScanSource::commandLine);
  queue.drain();
  EXPECT_EQ(actors[0]->count("enableWatch"), 0);
  EXPECT_TRUE(coordinator->usesSnapshotTier(*opening.volume));
  const VolumeInfo local = localFolder("/data/local");
  EXPECT_FALSE(coordinator->usesSnapshotTier(local)) << "a local folder would be watched live";
  // The same folder answers false before this call and true after it, because the tier of an
  // existing runtime outranks what the volume itself suggests.
  coordinator->ensureVolumeActor(local, AnalyticsEvent::ScanSource::menu, std::nullopt, false, [](auto) {});
  EXPECT_TRUE(coordinator->usesSnapshotTier(local)) << "its runtime decides once it has one";
}

TEST_F(AppCoordinatorScanTargetTest, OpeningARootTwiceKeepsOneRuntimeAndOnlyTheNewestRequestAnswers) {
  make().start();
  EXPECT_TRUE(open("/data/photos").opened());
  EXPECT_TRUE(open("/data/photos").opened());
  EXPECT_EQ(actors.size(), 1u);
  EXPECT_EQ(actors[0]->count("start"), 1);

  std::map<std::string, bool> answered;  // request → opened
  std::optional<std::string> firstReason;
  // No drain comes between the two requests, so the second arrives while the first is still open
  // and takes its place.
  coordinator->openScanTarget("/data/first", AnalyticsEvent::ScanSource::menu, [&](ScanTargetOpening opening) {
    answered["first"] = opening.opened();
    firstReason = opening.failureReason;
  });
  coordinator->openScanTarget("/data/second", AnalyticsEvent::ScanSource::menu,
                              [&](ScanTargetOpening opening) { answered["second"] = opening.opened(); });
  // Both callbacks run, so a superseded caller is not left waiting. It hears that nothing opened
  // and gets no reason, unlike the caller of a missing path.
  ASSERT_TRUE(queue.drainUntil([&] { return answered.size() == 2; }, 10s));
  EXPECT_EQ(answered, (std::map<std::string, bool>{{"first", false}, {"second", true}}));
  EXPECT_EQ(firstReason, std::nullopt);
  EXPECT_FALSE(coordinator->handles().contains("/data/first"));
  EXPECT_FALSE(coordinator->authorizationErrorMessage()) << "a superseded request says nothing";
}

TEST_F(AppCoordinatorScanTargetTest, WholeVolumesAreWatchedOnlyOnceConfirmedLater) {
  // Keeps the reply callbacks unanswered, so the test decides when and how each question is
  // settled.
  std::vector<std::function<void(bool)>> questions;
  services.confirmWholeVolumeWatch = [&](std::function<void(bool)> answered) { questions.push_back(std::move(answered)); };
  make().start();
  const VolumeInfo disk = VolumeInfo::make("/media/disk", ScanRootKind::volume, std::nullopt, "Disk", true, false,
                                           false, true, "ext4", std::nullopt);
  coordinator->startWatchingAfterConfirmation(disk);
  coordinator->startWatchingAfterConfirmation(localFolder("/data/folder"));
  queue.drain();
  ASSERT_EQ(questions.size(), 1u) << "a folder needs no confirmation";
  EXPECT_EQ(actors.size(), 1u) << "the volume waits for its answer";
  // A refusal starts nothing and is not remembered: the next request for the same disk asks again.
  questions[0](false);
  queue.drain();
  EXPECT_EQ(actors.size(), 1u);

  coordinator->startWatchingAfterConfirmation(disk);
  // The new question is there without a drain, so it is asked during the call itself.
  ASSERT_EQ(questions.size(), 2u);
  questions[1](true);
  queue.drain();
  ASSERT_EQ(actors.size(), 2u);
  // Index 1 is the disk, since the folder's actor was made first while the disk waited.
  EXPECT_EQ(actors[1]->configuration.accessScope, ScanAccessScope::directMountedRoot);

  coordinator->startWatchingAfterConfirmation(
      VolumeInfo::make("/media/other", ScanRootKind::volume, std::nullopt, "Other", true, false, false, true, "ext4",
                       std::nullopt));
  coordinator->shutDown([] {});
  // The question was asked before shutDown(), so this is a yes to a request that is no longer
  // valid.
  questions.back()(true);
  queue.drain();
  EXPECT_EQ(actors.size(), 2u) << "an answer arriving after shutdown began starts nothing";
}

}  // namespace
}  // namespace quorrel::testing
