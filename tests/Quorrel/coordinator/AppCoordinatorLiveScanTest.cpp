#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/coordinator/VolumeActorAdapter.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/Quorrel/access/FakeResourceAPI.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel::testing {
namespace {

using namespace std::chrono_literals;

// The whole path with the real volume actor: open, scan, watch, see a change, count a full
// rescan after lost events, release.
TEST(AppCoordinatorLiveScanTest, ScansWatchesAndReleasesARealTreeLeavingNothingBehind) {
  TemporaryDirectory root;
  makeDirectory(root / "docs");
  root.writeFile("docs/a.txt", std::string(5000, 'a'));
  root.writeFile("docs/b.txt", std::string(100, 'b'));
  MainQueue queue;
  FakeResourceAPI resources;
  NotificationCenter notifications;
  std::weak_ptr<VolumeActor> realActor;

  AppCoordinatorServices services;
  services.mainQueue = &queue;
  services.defaults = UserDefaults::open("coordinator-live-test", {});
  services.distributionMode = DistributionMode::appStore;
  services.securityScopeAccess = std::make_shared<SecurityScopeAccessController>(resources.api());
  services.notifications = &notifications;
  services.isReadOnlyModeEnabled = [] { return true; };
  services.memoryPressureReader = [] { return MemoryPressureLevel::normal; };
  services.makeVolumeActor = [&](VolumeActorConfiguration configuration) {
    auto adapter = std::make_shared<VolumeActorAdapter>(VolumeActor::make(std::move(configuration)));
    realActor = adapter->actor();
    return adapter;
  };
  auto coordinator = AppCoordinator::make(services);
  coordinator->start();
  coordinator->setAuthorizedRoots({AuthorizedRoot({"grant:live"}, root.path(), "Live", std::nullopt)});

  const VolumeInfo volume = VolumeInfo::make(root.path(), ScanRootKind::directory, "/", "Live", true, false, false,
                                             true, "ext4", std::nullopt);
  coordinator->startWatching(volume, AnalyticsEvent::ScanSource::userInterface);
  ASSERT_TRUE(coordinator->holdsAccessLease(root.path()));
  const auto watching = [&] {
    const auto handle = coordinator->handles().find(root.path());
    return handle != coordinator->handles().end() && handle->second.status == VolumeActorHandleStatus::watching;
  };
  ASSERT_TRUE(queue.drainUntil(watching, 20s)) << "the scan completes and the root is watched";
  EXPECT_EQ(coordinator->handles().at(root.path()).watchState, QuorrelCLIWatchState::watching);

  root.writeFile("docs/new.txt", "fresh");
  const auto newFileIndexed = [&] {
    const std::shared_ptr<VolumeActor> actor = realActor.lock();
    const IndexNode tree = actor->publishedRoot();
    const IndexNode* docs = tree.children().find("docs");
    return docs != nullptr && docs->children().find("new.txt") != nullptr;
  };
  ASSERT_TRUE(queue.drainUntil(newFileIndexed, 20s)) << "the created file reaches the published tree";

  realActor.lock()->simulateWatchEventLoss().get();
  const auto fullRescanCounted = [&] {
    const auto count = coordinator->watchFullRescanCounts().find(root.path());
    return count != coordinator->watchFullRescanCounts().end() && count->second == 1;
  };
  EXPECT_TRUE(queue.drainUntil(fullRescanCounted, 20s)) << "the actor's full rescan reaches the Watch fatigue count";

  coordinator->releaseScan(root.path(), "Scan was forgotten to free memory.", false, false);
  EXPECT_TRUE(coordinator->handles().empty());
  const auto nothingLeft = [&] {
    const std::vector<std::string> calls = resources.calls();
    return realActor.expired() && std::ranges::find(calls, "stop " + root.path()) != calls.end();
  };
  EXPECT_TRUE(queue.drainUntil(nothingLeft, 20s)) << "no actor and no lease outlive the release";

  bool shutDown = false;
  coordinator->shutDown([&] { shutDown = true; });
  EXPECT_TRUE(queue.drainUntil([&] { return shutDown; }, 20s));
}

TEST(AppCoordinatorLiveScanTest, MissingRootsAndFilesAreNotOpened) {
  TemporaryDirectory root;
  const std::string file = root.writeFile("plain.txt", "text");
  MainQueue queue;
  NotificationCenter notifications;
  int actorsMade = 0;
  AppCoordinatorServices services;
  services.mainQueue = &queue;
  services.defaults = UserDefaults::open("coordinator-live-test", {});
  services.notifications = &notifications;
  services.memoryPressureReader = [] { return MemoryPressureLevel::normal; };
  services.pathResolver = std::make_shared<CoordinatorFilesystemPathResolver>();
  services.makeVolumeActor = [&](VolumeActorConfiguration configuration) {
    ++actorsMade;
    return std::make_shared<VolumeActorAdapter>(VolumeActor::make(std::move(configuration)));
  };
  auto coordinator = AppCoordinator::make(services);
  coordinator->start();
  for (const std::string& path : {root / "missing", file}) {
    std::optional<ScanTargetOpening> answer;
    coordinator->openScanTarget(path, AnalyticsEvent::ScanSource::commandLine,
                                [&](ScanTargetOpening opening) { answer = std::move(opening); });
    ASSERT_TRUE(queue.drainUntil([&] { return answer.has_value(); }, 20s)) << path;
    EXPECT_FALSE(answer->opened()) << path;
    EXPECT_EQ(coordinator->authorizationErrorMessage(), std::string(AppCoordinator::notADirectoryMessage)) << path;
  }
  EXPECT_EQ(actorsMade, 0);
  bool shutDown = false;
  coordinator->shutDown([&] { shutDown = true; });
  EXPECT_TRUE(queue.drainUntil([&] { return shutDown; }, 20s));
}

}  // namespace
}  // namespace quorrel::testing
