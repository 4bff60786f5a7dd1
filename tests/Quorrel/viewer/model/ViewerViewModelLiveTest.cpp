/*
 * Runs the viewer model against a real volume actor and real file changes in a temporary
 * directory. Scan results and file events pass from the actor through the forwarding to the main
 * queue, and take effect in the model as the test drains that queue. The tests therefore wait for
 * a condition on the model with drainUntil, up to 30 seconds, instead of sleeping. The fixture
 * shortens the delays along the way and shuts the actor down at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Quorrel/coordinator/VolumeActorAdapter.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/viewer/model/ViewerPresentationForwarding.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

// A viewer model following a real volume actor, watching live, on a temporary tree.
struct LiveViewer {
  // Declared first and so destroyed last: the directory outlives the actor that watches it.
  testing::TemporaryDirectory root;
  MainQueue queue;
  NotificationCenter notifications;
  std::shared_ptr<UserDefaults> settings = UserDefaults::open("viewer-model-live-test", {});
  std::shared_ptr<VolumeActorAdapter> actor;
  std::shared_ptr<ViewerViewModel> model;
  std::shared_ptr<ViewerPresentationForwarding> forwarding;

  explicit LiveViewer(int files) {
    // The files are written before the actor exists, so the first scan covers them.
    for (int index = 0; index < files; ++index) {
      root.writeFile("file" + std::to_string(index), "content");
    }
    // Live changes reach the screen at the shortest pace the settings allow.
    settings->set(settings::watchVisualizationMinimumInterval.key, 0.5);
    VolumeActorConfiguration configuration;
    configuration.rootPath = root.path();
    configuration.tier = VolumeTier::liveLocal;
    VolumeActorTestHooks hooks;
    hooks.fsEventStreamLatency = 100ms;  // a change reaches the model within a fraction of a second
    hooks.fsEventCoalescingLatency = 100ms;
    actor = std::make_shared<VolumeActorAdapter>(VolumeActor::make(configuration, std::move(hooks)));
    ViewerViewModel::Arguments arguments;
    arguments.rootPath = root.path();
    arguments.volumeActor = actor;
    arguments.flushInterval = 100ms;
    model = ViewerViewModel::make({.mainQueue = queue, .clock = Clock::system(), .settings = settings,
                                   .notifications = notifications},
                                  std::move(arguments));
    // The forwarding gets a weak reference and does not keep the model alive, which the last test
    // relies on to drop it.
    forwarding = ViewerPresentationForwarding::start(actor, model->weakRef(), queue, true);
  }

  // Stops the forwarding before the actor, so that nothing more is passed on during shutdown; the
  // check is for a test that has already released it. Completion is reported through the queue, so
  // the queue has to be drained for the flag to be set.
  ~LiveViewer() {
    if (forwarding) {
      forwarding->stop();
    }
    bool shutDown = false;
    actor->shutdown(queue, [&] { shutDown = true; });
    EXPECT_TRUE(queue.drainUntil([&] { return shutDown; }, 30s)) << "the actor did not shut down";
  }

  // The count alone is not enough, since a tree shown during a scan could already have it. The
  // tree is tested for presence before it is read, because there is none at the start.
  bool shows(std::int64_t files) const {
    return *model->scanState == ViewerScanState::complete && model->snapshotRoot->has_value() &&
           (*model->snapshotRoot)->fileCount() == files;
  }
};

TEST(ViewerViewModelLiveTest, AdoptsTheCompletedTreeAndThenALiveChange) {
  LiveViewer viewer(3);
  ASSERT_TRUE(viewer.queue.drainUntil([&] { return viewer.shows(3); }, 30s))
      << "files shown: " << *viewer.model->snapshotFileCount;
  EXPECT_EQ(*viewer.model->snapshotFileCount, 3);
  EXPECT_GT(*viewer.model->snapshotIndexVersion, 0u);

  viewer.root.writeFile("created", "new");
  ASSERT_TRUE(viewer.queue.drainUntil([&] { return viewer.shows(4); }, 30s))
      << "files shown: " << *viewer.model->snapshotFileCount;
  // Waited for separately, so the test does not assume that the tree and the change log are
  // updated in the same step.
  ASSERT_TRUE(viewer.queue.drainUntil([&] { return !viewer.model->changeLog().changeLog->empty(); }, 30s));
  EXPECT_EQ(viewer.model->changeLog().changeLog->front().relativePath, "created");
}

TEST(ViewerViewModelLiveTest, ListsFilesCreatedChangedRenamedAndDeletedNewestFirst) {
  LiveViewer viewer(1);
  ASSERT_TRUE(viewer.queue.drainUntil([&] { return viewer.shows(1); }, 30s));
  const std::string note = viewer.root / "note";
  const std::string kept = viewer.root / "kept";
  // A failed ASSERT inside a lambda leaves just that lambda; the loop then still waits for a new
  // entry.
  const std::function<void()> steps[] = {
      [&] { viewer.root.writeFile("note", "first"); },
      [&] { std::ofstream(note, std::ios::app) << "second"; },
      [&] { ASSERT_EQ(std::rename(note.c_str(), kept.c_str()), 0); },
      [&] { ASSERT_EQ(std::remove(kept.c_str()), 0); },
  };
  // Each change waits for the one before to be listed: the watch gathers what happens together.
  for (const auto& step : steps) {
    // Read before the step runs, so a change listed quickly still counts as new.
    const std::int64_t before = *viewer.model->changeLog().changeCount;
    step();
    ASSERT_TRUE(viewer.queue.drainUntil([&] { return *viewer.model->changeLog().changeCount > before; }, 30s));
  }

  using Kind = FSDelta::Kind;
  std::vector<std::pair<std::string, Kind>> listed;
  for (const ViewerChangeLogEntry& entry : *viewer.model->changeLog().changeLog) {
    listed.emplace_back(entry.relativePath, entry.kind);
  }
  // Four steps give five entries because the rename lists both its names. Newest first, the
  // removal is at 0, the rename pair at 1 and 2, the modification at 3 and the creation at 4.
  ASSERT_EQ(listed.size(), 5u);
  EXPECT_EQ(listed[0], std::pair(std::string("kept"), Kind::removed));
  // Both sides of the rename come in one batch.
  EXPECT_TRUE(std::ranges::is_permutation(std::vector(listed.begin() + 1, listed.begin() + 3),
                                          std::vector{std::pair(std::string("note"), Kind::renamed),
                                                      std::pair(std::string("kept"), Kind::renamed)}));
  EXPECT_EQ(listed[3], std::pair(std::string("note"), Kind::modified));
  EXPECT_EQ(listed[4], std::pair(std::string("note"), Kind::added));
  EXPECT_EQ(viewer.model->secondaryCompletenessStatus(SecondaryCompletenessSurface::changes).state,
            CompletenessState::complete)
      << "the evidence follows the live tree";
}

TEST(ViewerViewModelLiveTest, AModelDroppedMidFlightLeavesItsWorkNothingToTouch) {
  // Many files make it likely that the scan still has work to do when the first presentation
  // arrives.
  LiveViewer viewer(200);
  ASSERT_TRUE(viewer.queue.drainUntil([&] { return viewer.model->presentationIntake().lastPresentationRevision().has_value(); }, 30s));
  // Requested just before the model is dropped, so that its reply may come when the model is gone.
  viewer.model->refreshScanCoverage();
  viewer.model.reset();
  // The scan goes on: its notifications, snapshots and replies arrive with no model to apply to.
  viewer.queue.drainUntil([] { return false; }, 300ms);
  viewer.forwarding.reset();
}

}  // namespace
}  // namespace quorrel
