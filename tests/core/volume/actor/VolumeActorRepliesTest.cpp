#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "core/volume/actor/ScanStatusDeliveryGate.h"
#include "core/volume/actor/VolumeActor.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/core/volume/actor/VolumeActorTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::eventually;
using testing::scanEnded;
using testing::TemporaryDirectory;

VolumeActorConfiguration repliesConfiguration(const std::string& rootPath, Clock& clock) {
  VolumeActorConfiguration configuration;
  configuration.rootPath = rootPath;
  configuration.publishPolicy = PublishPolicy::immediate();
  configuration.clock = &clock;
  return configuration;
}

// The actor answers on its own queue and goes on: a reply nobody has taken yet holds up neither
// the actor nor its other callers, and runs on the thread that drains the caller's queue.
TEST(VolumeActorRepliesTest, AReplyWaitsOnTheCallersQueueWhileTheActorServesOthers) {
  TemporaryDirectory root;
  root.writeFile("a", std::string(5000, 'a'));
  ManualClock clock;
  auto actor = VolumeActor::make(repliesConfiguration(root.path(), clock));
  MainQueue mainQueue;
  std::optional<VolumeScanState> stateBeforeScan;
  std::thread::id repliedOn;
  actor->scanStatus(mainQueue, [&](VolumeActorScanStatus status) {
    stateBeforeScan = status.scanState;
    repliedOn = std::this_thread::get_id();
  });

  actor->start().get();
  ASSERT_TRUE(eventually([&] { return scanEnded(*actor); })) << "the actor scanned while the reply waited";
  EXPECT_FALSE(stateBeforeScan) << "nothing runs on the caller's queue until it drains";

  EXPECT_EQ(mainQueue.drain(), 1U);
  EXPECT_EQ(stateBeforeScan, VolumeScanState::idle);
  EXPECT_EQ(repliedOn, std::this_thread::get_id());
  actor->shutdown().get();
}

// A subscriber that leaves while a status delivery waits for its 100 ms window takes that delivery
// with it: with nobody to tell, no revision moves when the window ends.
TEST(VolumeActorRepliesTest, TheLastSubscriberLeavingCancelsThePendingStatusDelivery) {
  TemporaryDirectory root;
  for (int file = 0; file < 3000; ++file) {
    root.writeFile("f" + std::to_string(file), "x");
  }
  ManualClock clock;
  // The scan is held after its first progress, which asked for a delivery inside the window.
  auto progressed = std::make_shared<testing::Gate>();
  auto release = std::make_shared<testing::Gate>();
  VolumeActorTestHooks hooks;
  hooks.scanEvent = [progressed, release](const ScanEvent& event) {
    if (std::holds_alternative<ScanProgress>(event) && !progressed->isOpen()) {
      progressed->open();
      (void)release->waitFor(std::chrono::seconds(10));
    }
  };
  auto actor = VolumeActor::make(repliesConfiguration(root.path(), clock), hooks);
  std::optional<LatestValueSubscription<VolumeUpdateNotification>> subscriber = actor->presentationUpdates().get();
  actor->start().get();
  ASSERT_TRUE(progressed->waitFor(std::chrono::seconds(10)));
  const std::uint64_t statusRevision = actor->statusPresentationSnapshot().get().statusRevision;

  subscriber.reset();
  actor->currentIndexVersion().get();  // the actor has heard that the subscriber left
  clock.advance(ScanStatusDeliveryGate::spacing);
  EXPECT_EQ(actor->statusPresentationSnapshot().get().statusRevision, statusRevision);

  release->open();
  ASSERT_TRUE(eventually([&] { return scanEnded(*actor); }));
  actor->shutdown().get();
}

}  // namespace
}  // namespace quorrel
