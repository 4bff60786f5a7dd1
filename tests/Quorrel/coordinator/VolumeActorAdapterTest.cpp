/*
 * Runs the volume actor's adapter over real temporary directories, with answers delivered through
 * a MainQueue that the test drains itself. Each test builds a snapshot-tier configuration, calls
 * the adapter, then pumps the queue with drainUntil until a callback has changed a local flag or
 * counter, for ten seconds at most. The callbacks hold references to locals, so each test ends by
 * shutting the adapter down and waiting for that to be confirmed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "Quorrel/coordinator/VolumeActorAdapter.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::TemporaryDirectory;

// Reads the process's thread count from the Linux proc filesystem. If the line is absent the test
// is marked as failed and 0 comes back, so the caller still gets a number.
int processThreadCount() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Threads:")) {
      // The prefix is 8 characters long, and std::stoi skips the whitespace after it, so a line
      // with a tab and 12 after the colon gives 12.
      return std::stoi(line.substr(8));
    }
  }
  ADD_FAILURE() << "no thread count in /proc/self/status";
  return 0;
}

// Followers wait for updates without a thread each: two hundred viewers of one volume leave the
// process's thread count where one left it, and each hears the end when the actor shuts down.
TEST(VolumeActorAdapterTest, TwoHundredFollowersOfOneActorHoldNoThreads) {
  constexpr int kFollowers = 200;
  TemporaryDirectory root;
  root.writeFile("a", "a");
  ManualClock clock;
  VolumeActorConfiguration configuration;
  configuration.rootPath = root.path();
  configuration.tier = VolumeTier::snapshot;
  // The configuration keeps the address of a local clock. The clock is declared before the adapter
  // and so is destroyed after it.
  configuration.clock = &clock;
  VolumeActorAdapter adapter(VolumeActor::make(configuration));
  MainQueue mainQueue;
  // One counter per follower, because a single total could reach 200 while some followers had
  // heard nothing.
  std::vector<int> updates(kFollowers, 0);
  int finished = 0;
  // A default stop_token can never be asked to stop, so these followers end only when the adapter
  // shuts down. The index is captured by value because the parameter is gone by the time a
  // callback runs.
  const auto follow = [&](int index) {
    adapter.followPresentationUpdates(
        std::stop_token{}, mainQueue, [&updates, index](VolumeUpdateNotification) { ++updates[index]; },
        [&finished] { ++finished; });
  };
  // True once no counter is still 0. A follower that heard more than one update also passes.
  const auto everyoneHeardOnce = [&] { return std::ranges::count(updates, 0) == 0; };

  follow(0);
  ASSERT_TRUE(mainQueue.drainUntil([&] { return updates[0] > 0; }, std::chrono::seconds(10)));
  // Taken after the first update has arrived, so threads already started to serve one follower
  // belong to the baseline.
  const int threadsWithOne = processThreadCount();
  for (int index = 1; index < kFollowers; ++index) {
    follow(index);
  }
  ASSERT_TRUE(mainQueue.drainUntil(everyoneHeardOnce, std::chrono::seconds(10)));
  // The margin of 10 tolerates small changes in the count, while a thread for each of the 199
  // added followers would exceed it by far.
  EXPECT_LT(processThreadCount(), threadsWithOne + 10) << "threads grew with the followers";

  bool shutDown = false;
  adapter.shutdown(mainQueue, [&] { shutDown = true; });
  ASSERT_TRUE(mainQueue.drainUntil([&] { return shutDown && finished == kFollowers; }, std::chrono::seconds(10)));
}

// A follower whose stop is requested hears the end, once, and nothing after it.
TEST(VolumeActorAdapterTest, AStoppedFollowerHearsTheEndOnce) {
  TemporaryDirectory root;
  ManualClock clock;
  VolumeActorConfiguration configuration;
  configuration.rootPath = root.path();
  configuration.tier = VolumeTier::snapshot;
  configuration.clock = &clock;
  VolumeActorAdapter adapter(VolumeActor::make(configuration));
  MainQueue mainQueue;
  std::stop_source stop;
  int updates = 0;
  int finished = 0;
  adapter.followPresentationUpdates(stop.get_token(), mainQueue, [&](VolumeUpdateNotification) { ++updates; },
                                    [&] { ++finished; });
  // The stop is requested after exactly one update has been seen, so a final count of 1 shows that
  // none came later.
  ASSERT_TRUE(mainQueue.drainUntil([&] { return updates == 1; }, std::chrono::seconds(10)));
  stop.request_stop();
  ASSERT_TRUE(mainQueue.drainUntil([&] { return finished == 1; }, std::chrono::seconds(10)));

  bool shutDown = false;
  adapter.shutdown(mainQueue, [&] { shutDown = true; });
  // Draining on through shutdown gives a late update or a second end the chance to be counted
  // before the last two checks.
  ASSERT_TRUE(mainQueue.drainUntil([&] { return shutDown; }, std::chrono::seconds(10)));
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(finished, 1);
}

// The completeness report reads the actor's status and the evidence of its published version in
// one turn, and answers on the caller's queue: bound to the version the actor published.
TEST(VolumeActorAdapterTest, TheCompletenessReportIsBoundToThePublishedVersion) {
  TemporaryDirectory root;
  root.writeFile("a", std::string(5000, 'a'));
  ManualClock clock;
  VolumeActorConfiguration configuration;
  configuration.rootPath = root.path();
  configuration.tier = VolumeTier::snapshot;
  configuration.clock = &clock;
  VolumeActorAdapter adapter(VolumeActor::make(configuration));
  MainQueue mainQueue;
  bool started = false;
  adapter.start(mainQueue, [&] { started = true; });
  ASSERT_TRUE(mainQueue.drainUntil([&] { return started; }, std::chrono::seconds(10)));
  bool complete = false;
  bool asking = false;
  // Polls the scan state without piling up requests: asking is set before each request and cleared
  // by its answer, so at most one is outstanding. The answer only sets complete, and a later
  // evaluation of the predicate ends the wait.
  ASSERT_TRUE(mainQueue.drainUntil(
      [&] {
        if (!complete && !asking) {
          asking = true;
          adapter.scanStatus(mainQueue, [&](VolumeActorScanStatus status) {
            complete = status.initialScanState == VolumeScanState::complete;
            asking = false;
          });
        }
        return complete;
      },
      std::chrono::seconds(10)))
      << "the scan never completed";

  using Answer = std::optional<CoordinatedVolumeActor::StatusWithCompleteness>;
  // There are two layers of optional: the outer one tells whether the callback has run, the inner
  // one whether the adapter had an answer to give. Both are asserted before the double dereference
  // below.
  std::optional<Answer> answer;
  const VolumeInfo volume =
      VolumeInfo::make(root.path(), ScanRootKind::directory, std::nullopt, "root", true, false, false, true, "ext4",
                       std::nullopt);
  adapter.statusWithCompleteness(volume, mainQueue, [&](Answer given) { answer = std::move(given); });
  ASSERT_TRUE(mainQueue.drainUntil([&] { return answer.has_value(); }, std::chrono::seconds(10)));
  ASSERT_TRUE(answer->has_value());
  const auto& [status, completeness] = **answer;
  EXPECT_EQ(status.publishedVersion, adapter.publishedVersion());
  ASSERT_TRUE(completeness.has_value()) << "a completed scan has a report";
  ASSERT_FALSE(completeness->assessments.empty());
  for (const QuorrelCLICompletenessAssessment& assessment : completeness->assessments) {
    EXPECT_EQ(assessment.publishedVersion, status.publishedVersion);
    EXPECT_EQ(assessment.scope, CompletenessScope::subtree);
  }

  bool shutDown = false;
  adapter.shutdown(mainQueue, [&] { shutDown = true; });
  ASSERT_TRUE(mainQueue.drainUntil([&] { return shutDown; }, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace quorrel
