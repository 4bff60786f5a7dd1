/*
 * Drives the dashboard's view model through refreshes, deletes and purges while the test controls
 * time and threading. A refresh passes from the model through the filesystem reader and its broker
 * to the staged capacity read, and its outcome comes back over the main queue, which the test must
 * drain before it looks at the model. Deletes and purges run on a second queue, drained by hand,
 * and then report over the main queue too. The last test calls the reader's sampling directly,
 * without a model.
 */
#include "Quorrel/storage/StorageDashboardViewModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/BackgroundWork.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

StorageCapacityObservation dashboardCapacity() {
  return {1000, 300, 300, std::nullopt, StorageAccountingScanScope::wholeVolume};
}

// A dashboard on a main queue the test drains, a manual clock for the broker's deadline, a
// capacity read the test can hold up, and a worker queue the test drains for deletes and purges.
struct StorageDashboardFixture : ::testing::Test {
  // Declared ahead of the model, so that queue, clock and the state its callbacks use are
  // destroyed after the fixture's own reference to it.
  MainQueue queue;
  ManualClock clock;
  std::shared_ptr<MainQueue> worker = std::make_shared<MainQueue>();
  std::promise<void> release;
  // Shared, because two held reads can wait for the one release.
  std::shared_future<void> released = release.get_future().share();
  // Atomic, as the capacity read that looks at it may run off the test's thread.
  std::atomic<bool> holdReads = false;
  std::optional<StorageDashboardViewerLink::Facts> viewerFacts = StorageDashboardViewerLink::Facts{600, std::nullopt};
  std::vector<std::string> mutations;
  LocalSnapshotPurgeService::Result mutationResult = LocalSnapshotPurgeReceipt{};
  bool mutationThrows = false;
  std::shared_ptr<StorageDashboardViewModel> model;

  StorageDashboardFixture() {
    auto reader = std::make_shared<StorageDashboardFilesystemReader>(
        std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(10), clock),
        [this](const StorageCapacityRequest&, const ScanIOControl&) {
          if (holdReads) {
            released.wait();
          }
          return dashboardCapacity();
        },
        [](const std::string&, const ScanIOControl&) { return LocalSnapshotInventory{}; });
    StorageDashboardViewModel::PurgeOperations purge{
        [this](const std::string&, const LocalSnapshotInventory&) { return mutate("purge"); },
        [this](const Uuid&, const std::string&, const LocalSnapshotInventory&) { return mutate("delete"); }};
    // The sampling time is fixed at five seconds past the zero timestamp, so sampledAt can be
    // compared exactly.
    model = StorageDashboardViewModel::make({queue, worker, reader, purge, [] { return Timestamp{} + 5s; }},
                                            {"/data", "", ScanRootKind::volume},
                                            {[this] { return viewerFacts; }, nullptr});
  }
  ~StorageDashboardFixture() override {
    // Held reads must be let go first, or the settling below would wait for work that can't end.
    // It has to finish while the members the callbacks reach through `this` still exist.
    if (holdReads) {
      release.set_value();
    }
    settleBackgroundWork(queue);
  }
  LocalSnapshotPurgeService::Result mutate(std::string name) {
    // Noted before the throw, so a failing operation is counted as well.
    mutations.push_back(std::move(name));
    if (mutationThrows) {
      throw std::runtime_error("tool crashed");
    }
    return mutationResult;
  }
  void settle() {
    ASSERT_TRUE(queue.drainUntil([&] { return !*model->isLoading; }, 20s));
  }
};

TEST_F(StorageDashboardFixture, ARefreshSetsTheSampleAgainstTheViewersScannedBytes) {
  model->refresh();
  // Loading is set before refresh() returns; nothing has been drained yet.
  EXPECT_TRUE(*model->isLoading);
  settle();
  ASSERT_TRUE(model->result->has_value());
  EXPECT_EQ((*model->result)->indexedAllocatedBytes, 600);
  EXPECT_EQ((*model->result)->totalCapacityBytes, 1000);
  EXPECT_EQ(*model->sampledAt, Timestamp{} + 5s);
  EXPECT_TRUE(model->localSnapshotInventory->has_value());

  viewerFacts.reset();  // the viewer closed
  // The viewer's facts are asked for again on each of these refreshes, so the earlier 600 isn't
  // carried over.
  model->refresh();
  settle();
  EXPECT_EQ((*model->result)->indexedAllocatedBytes, std::nullopt);
}

TEST_F(StorageDashboardFixture, ASupersededRefreshAppliesNothingAndATimeOutKeepsTheLastResult) {
  model->refresh();
  settle();
  const auto first = *model->result;
  const auto firstSampled = *model->sampledAt;

  holdReads = true;
  // The second call supersedes the first while both reads are held, and the model stays loading.
  model->refresh();
  model->refresh();
  EXPECT_TRUE(*model->isLoading);
  // Ten seconds match the broker's protectedTimeout(10). Without this step the reads would stay
  // blocked and loading wouldn't end.
  clock.advance(10s);  // a held read passes its deadline
  settle();
  EXPECT_EQ(*model->result, first) << "no new sample: the last accounting stays";
  EXPECT_EQ(*model->sampledAt, firstSampled);
}

TEST_F(StorageDashboardFixture, OneDeleteOrPurgeAtATimeEachEndingWithARefresh) {
  // An empty inventory is enough, since the staged operations ignore it.
  LocalSnapshotInventory confirmed;
  model->deleteLocalRestorePoint(Uuid{}, confirmed);
  model->purgeLocalRestorePoints(confirmed);  // ignored while the delete runs
  model->deleteLocalRestorePoint(Uuid{}, confirmed);
  EXPECT_TRUE(model->localSnapshotPurgeState->isRunning());
  EXPECT_TRUE(model->deletingSnapshotID->has_value());
  // Runs the delete on this thread. Its result still has to travel over the main queue, hence the
  // second drain.
  worker->drain();
  queue.drainUntil([&] { return !model->localSnapshotPurgeState->isRunning(); }, 20s);
  // A single entry shows that the two calls made meanwhile were dropped, not queued for later.
  EXPECT_EQ(mutations, (std::vector<std::string>{"delete"}));
  EXPECT_EQ(model->deletingSnapshotID.get(), std::nullopt);
  EXPECT_TRUE(std::holds_alternative<LocalSnapshotPurgeReceipt>(model->localSnapshotPurgeState->value));
  settle();
  EXPECT_TRUE(model->result->has_value()) << "a refresh follows";

  mutationThrows = true;
  model->purgeLocalRestorePoints(confirmed);
  model->deleteLocalRestorePoint(Uuid{}, confirmed);  // ignored while the purge runs
  worker->drain();
  queue.drainUntil([&] { return !model->localSnapshotPurgeState->isRunning(); }, 20s);
  EXPECT_EQ(mutations, (std::vector<std::string>{"delete", "purge"}));
  // The staged operation throws a plain runtime_error; the model must turn it into an error state
  // instead of letting it escape.
  const auto* error = std::get_if<LocalSnapshotPurgeError>(&model->localSnapshotPurgeState->value);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code, LocalSnapshotPurgeErrorCode::commandFailed);
  settle();
}

TEST(StorageDashboardSampleTest, AnOperationGivenUpAfterTheCapacityReadKeepsNoCapacity) {
  // Inactive from its very first check. The staged capacity read ignores it and returns figures
  // anyway, so it is sampleWith itself that has to discard them.
  struct GoneAfterFirstCheck final : ScanIOControl {
    void sendHeartbeat() const override {}
    bool active() const override { return false; }
  };
  bool restorePointsRead = false;
  const auto sample = StorageDashboardFilesystemReader::sampleWith(
      {"/data", "", std::nullopt}, GoneAfterFirstCheck(),
      [](const StorageCapacityRequest&, const ScanIOControl&) { return dashboardCapacity(); },
      [&](const std::string&, const ScanIOControl&) {
        restorePointsRead = true;
        return LocalSnapshotInventory{};
      });
  EXPECT_EQ(sample.capacity, StorageCapacityObservation{});
  EXPECT_EQ(sample.localSnapshots.problem, "Local restore-point evidence is unavailable.");
  // The restore-point read isn't even started; the problem text above takes the place of its
  // inventory.
  EXPECT_FALSE(restorePointsRead);
}

}  // namespace
}  // namespace quorrel
