/*
 * Runs a real VolumeActor on a temporary folder, with a clock the test moves and file events the
 * test supplies. The constructor only prepares the configuration; start() builds the actor,
 * subscribes to its updates and waits for the first scan, so it must come before deliver(),
 * published() or lastUpdate(). Each delivered batch is followed through the actor's own batch
 * counter, after which the test reads the published tree or the updates.
 */
#pragma once

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/volume/actor/VolumeActor.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/fsevents/ScriptedFileEventStreams.h"
#include "tests/core/volume/actor/VolumeActorTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel::testing {

// A watching volume over a temporary folder whose file events the test scripts.
class ScriptedWatch {
 public:
  explicit ScriptedWatch(VolumeTier tier = VolumeTier::liveLocal, VolumeActorTestHooks hooks = {},
                         std::function<void(VolumeActorConfiguration&)> configure = {}) {
    VolumeActorConfiguration configuration;
    configuration.rootPath = root.path();
    configuration.tier = tier;
    configuration.publishPolicy = PublishPolicy::immediate();
    configuration.clock = &clock;
    configuration.fileEventStreamFactory = streams->factory();
    // Set whatever hooks the caller passed: the manual clock stands still, so a delay measured on
    // it would not run out by itself.
    hooks.fsEventCoalescingLatency = Clock::Duration::zero();
    // Runs after the defaults above, so a test can replace any of them.
    if (configure) {
      configure(configuration);
    }
    hooks_ = std::move(hooks);
    configuration_ = std::move(configuration);
  }
  ~ScriptedWatch() {
    // Stays null when a test never called start().
    if (actor) {
      // The shutdown only stops a running full recovery; its scan reads `clock` until it ends.
      std::future<void> recoveryEnded = actor->waitForFullRescan();
      actor->shutdown().get();
      EXPECT_EQ(recoveryEnded.wait_for(std::chrono::seconds(10)), std::future_status::ready)
          << "a full recovery outlived the volume's shutdown";
    }
  }

  void start() {
    actor = VolumeActor::make(configuration_, hooks_);
    // Subscribed before the actor starts, so the first scan's updates are not missed.
    updates.emplace(actor->indexUpdates().get());
    actor->start().get();
    ASSERT_TRUE(eventually([&] { return scanEnded(*actor); }));
  }

  // Hands one batch of events to the volume and waits until it handled it.
  void deliver(std::vector<FileEvent> events) {
    // Read before the delivery: a count taken afterwards might already include this batch, and the
    // wait would then need one more.
    const std::int64_t before = batchesHandled();
    ASSERT_TRUE(streams->deliver(std::move(events)));
    ASSERT_TRUE(eventually([&] { return batchesHandled() > before; }));
  }

  std::int64_t batchesHandled() {
    const auto snapshot = actor->watchPerformanceSnapshot().get();
    return snapshot ? snapshot->batchesReceived : -1;
  }

  // The published node at a path relative to the root.
  std::optional<IndexNode> published(const std::string& relative) const {
    IndexNode node = actor->publishedRoot();
    std::size_t start = 0;
    while (start < relative.size()) {
      // Without a further slash, find() gives npos, which min() cuts to the path's length. For
      // "a/b" the steps take "a" (0 to 1), then "b" (2 to 3), and start = 4 ends the loop. An
      // empty path returns the root.
      const std::size_t slash = std::min(relative.find('/', start), relative.size());
      const std::optional<IndexNodeView> child = node.children().find(relative.substr(start, slash - start));
      if (!child) {
        return std::nullopt;
      }
      node = IndexNode(*child);
      start = slash + 1;
    }
    return node;
  }

  // The last update of `kind` received so far.
  std::optional<IndexUpdate> lastUpdate(IndexUpdate::Kind kind) {
    // Draining takes updates of other kinds off the subscription too, so each is kept in
    // `lastOfKind` for a later call that asks for it.
    while (auto update = updates->tryNext()) {
      if (update->kind == kind) {
        lastOfKind[kind] = *update;
      }
    }
    const auto found = lastOfKind.find(kind);
    return found == lastOfKind.end() ? std::nullopt : std::optional(found->second);
  }

  TemporaryDirectory root;
  // Declared before `actor` so that it is destroyed after it: the configuration holds a plain
  // pointer to this clock.
  ManualClock clock;
  std::shared_ptr<ScriptedFileEventStreams> streams = ScriptedFileEventStreams::make();
  std::shared_ptr<VolumeActor> actor;
  std::optional<LatestValueSubscription<IndexUpdate>> updates;
  std::map<IndexUpdate::Kind, IndexUpdate> lastOfKind;
  const VolumeActorConfiguration& configuration() const { return configuration_; }
  const VolumeActorTestHooks& hooks() const { return hooks_; }

 private:
  VolumeActorConfiguration configuration_;
  VolumeActorTestHooks hooks_;
};

inline FileEvent event(const std::string& path, std::uint32_t flags) { return {path, flags, 0}; }

}  // namespace quorrel::testing
