/*
 * Tests how a viewer model saves, loads and describes starting scans, the baselines that growth is
 * measured against. A viewer helper joins a live model to a temporary store and fixes the root's
 * identity, whose location key files and finds the scans. Work finishes asynchronously and lands
 * through the main queue, so tests start an operation, wait for a condition and then check the
 * model. Loads can be parked at a checkpoint, which lets a test cancel or replace the loader
 * halfway. A last test covers finding a node by path in a baseline tree.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "Quorrel/viewermodel/FindBaselineNode.h"
#include "Quorrel/viewermodel/ViewerViewModel.h"
#include "core/documents/baseline/BaselineCodec.h"
#include "core/index/metadata/FilesystemMetadataSnapshot.h"
#include "tests/Quorrel/savedscans/BaselineStoreTestSupport.h"
#include "tests/Quorrel/viewermodel/ViewerModelHarness.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using testing::ViewerModelHarness;
using BaselineAvailability = GrowthBaselineAvailability;

// Used both as the date encoded in a filed scan and as the date it is written under, so a model
// showing it must have taken it from the store.
const Timestamp kStartingScanDate{std::chrono::seconds(1'760'000'000)};

// A live model of a root whose identity the test fixes, filing starting scans in a temporary
// store. Loads can be held at their first step so the test can act in between.
struct GrowthViewer {
  ViewerModelHarness h;
  testing::BaselineStoreFolder folder;
  BaselineStore::RootIdentity identity{std::string(ViewerModelHarness::root), "uuid-1", "/volume"};
  bool readOnly = false;
  bool holdLoads = false;
  // Taken by the loader's checkpoint callback and by the helpers that read or empty the held
  // steps.
  std::mutex heldMutex;
  std::vector<GrowthBaselineLoader::Resume> held;
  std::vector<DiagnosticsEvent> diagnostics;
  std::shared_ptr<ViewerViewModel> model;

  // Returns only once the identity read has ended, so tests start with the identity either known
  // or settled as unknown. Passing false makes that read yield nothing.
  explicit GrowthViewer(bool identityReadable = true) {
    ViewerViewModel::Services services = h.services();
    services.isReadOnlyMode = [this] { return readOnly; };
    services.recordDiagnostic = [this](DiagnosticsEvent event, const DiagnosticsError&) {
      diagnostics.push_back(event);
    };
    services.baselineStore = folder.store;
    // Any loader the model makes, including a replacement, reports to this checkpoint. The load
    // goes straight on unless holdLoads is set, in which case its continuation is parked until
    // releaseHeldLoads.
    services.makeGrowthBaselineLoader = [this](BaselineStore store, std::string key) {
      return std::make_shared<GrowthBaselineLoader>(
          std::move(store), std::move(key), [this](GrowthBaselineLoader::Checkpoint, GrowthBaselineLoader::Resume resume) {
            std::lock_guard lock(heldMutex);
            if (holdLoads) {
              held.push_back(std::move(resume));
            } else {
              resume();
            }
          });
    };
    ViewerViewModel::Arguments arguments;
    arguments.rootPath = std::string(ViewerModelHarness::root);
    arguments.volumeActor = h.actor;
    arguments.investigationFilterStore = h.filterStore;
    // Storage reads are replaced by fixed answers: an empty capacity observation, and the test's
    // identity or nothing. The identity is copied into the callback, so the reader does not reach
    // back into this object for it.
    arguments.viewerFilesystemReader = std::make_shared<ViewerFilesystemReader>(
        std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(10), h.clock),
        std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(10), h.clock),
        [](const ViewerFilesystemReader::CapacityRequest&, const ScanIOControl&) { return StorageCapacityObservation{}; },
        [identity = identity, identityReadable](const std::string&, const ScanIOControl&) {
          return identityReadable ? std::optional(identity) : std::nullopt;
        });
    model = ViewerViewModel::make(services, std::move(arguments));
    EXPECT_TRUE(wait([&] { return !model->baselineRootIdentityTask; }));
    EXPECT_EQ(model->baselineRootIdentity.has_value(), identityReadable);
  }

  // Runs main queue work until the condition holds, for at most 20 s. Callers assert the result,
  // so a hang becomes a test failure.
  bool wait(const std::function<bool()>& done) { return h.queue.drainUntil(done, 20s); }

  // Sets both things an automatic save looks at: a completed state, and a snapshot under the given
  // version.
  void complete(std::uint64_t version) {
    model->scanState = ViewerScanState::complete;
    model->adoptSnapshot(ViewerModelHarness::tree(2), version);
  }

  std::size_t startingScanCount() const { return folder.store.baselineFileURLs(identity.locationKey())->size(); }

  // Writes the bytes unchecked, so a test can file something that is not a valid scan. A fatal
  // assertion in here leaves only this helper, not the calling test.
  void file(std::string_view bytes) { ASSERT_TRUE(folder.store.write(bytes, identity.locationKey(), kStartingScanDate)); }

  void fileStartingScan() {
    file(BaselineCodec::encode(ViewerModelHarness::tree(1), identity.locationKey(), kStartingScanDate, "1",
                               FilesystemMetadataSnapshot::empty())
             .value());
  }

  // Holding is switched off and the list emptied under the lock, and the continuations run after
  // it is released. A resumed load that reaches another checkpoint therefore is not parked again.
  void releaseHeldLoads() {
    std::vector<GrowthBaselineLoader::Resume> resumes;
    {
      std::lock_guard lock(heldMutex);
      holdLoads = false;
      resumes = std::exchange(held, {});
    }
    for (auto& resume : resumes) {
      resume();
    }
  }

  bool heldOne() {
    std::lock_guard lock(heldMutex);
    return !held.empty();
  }
};

TEST(ViewerGrowthBaselineTest, ACompletedScanSavesOneAutomaticStartingScanPerVersion) {
  GrowthViewer viewer;
  ViewerViewModel& model = *viewer.model;
  viewer.complete(3);
  model.makeAutomaticBaselineIfNeeded();
  EXPECT_EQ(model.lastAutomaticallyBaselinedSnapshotVersion, std::nullopt) << "the setting is off by default";

  // The conditions are tried one at a time. First only the setting stands in the way, then only
  // read-only mode, then only the unfinished scan, so each refusal has a single cause.
  viewer.h.settings->set("quorrel.growth.automaticBaselineOnScanComplete", true);
  viewer.readOnly = true;
  model.makeAutomaticBaselineIfNeeded();
  EXPECT_EQ(model.lastAutomaticallyBaselinedSnapshotVersion, std::nullopt) << "Read-Only Mode";
  viewer.readOnly = false;
  model.scanState = ViewerScanState::scanning;
  model.makeAutomaticBaselineIfNeeded();
  EXPECT_EQ(model.lastAutomaticallyBaselinedSnapshotVersion, std::nullopt) << "an incomplete scan";

  model.scanState = ViewerScanState::complete;
  model.makeAutomaticBaselineIfNeeded();
  model.makeAutomaticBaselineIfNeeded();  // the same version's second completion flush
  // The version is already noted before the write has been waited for. That is what stops the
  // second call from starting another save of version 3 while the first is still running.
  EXPECT_EQ(model.lastAutomaticallyBaselinedSnapshotVersion, 3u);
  ASSERT_TRUE(viewer.wait([&] { return !*model.baselineWriteInProgress; }));
  EXPECT_EQ(model.completedBaselineWriteCount, 1);
  EXPECT_EQ(viewer.startingScanCount(), 1u);
  EXPECT_EQ(*model.baselineDate, viewer.h.services().currentDate());
  EXPECT_EQ((*model.activeToast)->message, std::string(ViewerViewModel::startingScanSavedText));

  viewer.complete(4);
  model.makeAutomaticBaselineIfNeeded();
  ASSERT_TRUE(viewer.wait([&] { return model.completedBaselineWriteCount == 2; }));
  EXPECT_EQ(viewer.startingScanCount(), 2u) << "a newer version gets its own";
}

TEST(ViewerGrowthBaselineTest, LoadsLandOnlyUnderTheLoaderGenerationTheyStartedWith) {
  GrowthViewer viewer;
  ViewerViewModel& model = *viewer.model;
  viewer.fileStartingScan();
  model.loadGrowthBaseline();
  ASSERT_TRUE(viewer.wait([&] { return model.growthBaselineAvailability->state == BaselineAvailability::State::available; }));
  EXPECT_EQ(*model.baselineDate, kStartingScanDate);
  EXPECT_EQ(model.growthBaselineSettledAvailability, *model.growthBaselineAvailability);
  EXPECT_EQ(model.growthBaselineLoadsInFlight, 0);

  // The only load, cancelled, gives back what was shown before it.
  model.growthBaselineAvailability = BaselineAvailability::of(BaselineAvailability::State::absent);
  // The availability was just set by hand to absent although the store does hold a scan. If the
  // cancelled load landed after all, the state would turn to available instead of returning to
  // absent.
  viewer.holdLoads = true;
  bool landed = false;
  model.loadGrowthBaseline([&](const GrowthBaselineLoader::LoadResult&) { landed = true; });
  EXPECT_EQ(model.growthBaselineAvailability->state, BaselineAvailability::State::loading);
  // The load must be parked at its checkpoint before the loader is invalidated; otherwise the
  // cancellation would not hit a load in progress.
  ASSERT_TRUE(viewer.wait([&] { return viewer.heldOne(); }));
  model.growthBaselineLoader->invalidate();
  viewer.releaseHeldLoads();
  // The completion callback runs for a cancelled load too, which gives the test something to wait
  // for.
  ASSERT_TRUE(viewer.wait([&] { return landed; }));
  EXPECT_EQ(*model.growthBaselineAvailability, BaselineAvailability::of(BaselineAvailability::State::absent));
  EXPECT_EQ(model.growthBaselinePreflightAvailability, std::nullopt);

  // A load outliving a replaced loader, or stop(), changes nothing.
  for (bool stopping : {false, true}) {
    viewer.holdLoads = true;
    model.loadGrowthBaseline();
    ASSERT_TRUE(viewer.wait([&] { return viewer.heldOne(); }));
    // Keeps the old loader alive after the model lets go of it, because its cancellation count is
    // read further down.
    const std::shared_ptr<GrowthBaselineLoader> replaced = model.growthBaselineLoader;
    if (stopping) {
      model.stop();
    } else {
      model.refreshGrowthBaseline();
    }
    // The availability falls back to its default at once, before the parked load has ended.
    EXPECT_EQ(*model.growthBaselineAvailability, BaselineAvailability{});
    viewer.h.queue.drain();  // the replaced loader's invalidation
    viewer.releaseHeldLoads();
    // Once the held step has run, its answer is on the queue.
    EXPECT_GE(replaced->state().get().metrics.cancellationCount, 1);
    // Lets the late answer reach the model, so the checks that follow show it being ignored and
    // not merely still queued.
    viewer.h.queue.drain();
    EXPECT_EQ(*model.growthBaselineAvailability, BaselineAvailability{}) << stopping;
    EXPECT_EQ(model.growthBaselineLoadsInFlight, 0);
  }
}

TEST(ViewerGrowthBaselineTest, AHeaderThatCannotBeReadIsAFailureThatKeepsTheDateShown) {
  // Differs from the date of the filed scan, so a date that was kept can be told from one that was
  // read.
  const Timestamp shown{std::chrono::seconds(1'700'000'000)};
  // One input is only three bytes long and the other is longer text; both must end in the same
  // failure.
  for (std::string_view header : {std::string_view("QRB"), std::string_view("not a starting scan at all")}) {
    GrowthViewer viewer;
    ViewerViewModel& model = *viewer.model;
    viewer.file(header);
    model.baselineDate = shown;
    model.refreshBaselineInfo();
    // The request ID is set while a header read is under way and empty once its result has landed.
    ASSERT_TRUE(viewer.wait([&] { return !model.baselineInfoRequestID; }));
    EXPECT_EQ(*model.baselineFailure, ViewerViewModel::BaselineFailure::headerLoad) << header;
    EXPECT_FALSE(*model.baselineFailureDismissed);
    EXPECT_EQ(*model.baselineDate, shown);
    EXPECT_EQ(viewer.diagnostics, std::vector{DiagnosticsEvent::growthBaselineHeaderLoadFailed});

    // A readable newest header clears the failure and gives the date.
    viewer.fileStartingScan();
    // The failure is checked right after this call, before any waiting, because it is cleared when
    // the new read starts and not when it succeeds.
    model.refreshBaselineInfo();
    EXPECT_EQ(*model.baselineFailure, std::nullopt) << "cleared as the read starts";
    ASSERT_TRUE(viewer.wait([&] { return !model.baselineInfoRequestID; }));
    EXPECT_EQ(*model.baselineDate, kStartingScanDate);
  }
}

TEST(ViewerGrowthBaselineTest, WithoutTheRootsIdentityThereIsNoLoaderAndTheHeaderReadFails) {
  GrowthViewer viewer(false);
  ViewerViewModel& model = *viewer.model;
  model.refreshGrowthBaseline();
  EXPECT_EQ(model.growthBaselineLoader, nullptr);
  EXPECT_EQ(*model.growthBaselineAvailability, BaselineAvailability{});
  // Reading the header asks for the identity again. It stays unknown, so there is no location key
  // to look under and the read ends as a header failure.
  model.refreshBaselineInfo();
  ASSERT_TRUE(viewer.wait([&] { return !model.baselineInfoRequestID; }));
  EXPECT_EQ(*model.baselineFailure, ViewerViewModel::BaselineFailure::headerLoad);
  EXPECT_TRUE(model.baselineRootIdentity == std::nullopt) << "read again, and still unknown";
}

TEST(ViewerGrowthBaselineTest, FindsANodeOnlyBelowTheRootsOwnFolder) {
  // The root is named by its full path and the nodes below it by single components, so "/a/b/c" is
  // matched by removing "/a" and then walking through "b" and "c".
  const BaselineNode root{"/a", NodeKind::directory, 0,
                          {BaselineNode{"b", NodeKind::directory, 0, {BaselineNode{"c", NodeKind::file, 1, {}}}}}};
  EXPECT_EQ(findBaselineNode(root, "/a", "/a"), &root);
  // "/ab/c" starts with the characters "/a", but the prefix has to end at a separator to count as
  // the root's folder.
  EXPECT_EQ(findBaselineNode(root, "/a", "/ab/c"), nullptr) << "a longer name is not below it";
  // A trailing slash on the root and a doubled slash inside the path make no difference. The
  // result points into the tree passed in, so it is valid only as long as that tree.
  EXPECT_EQ(findBaselineNode(root, "/a/", "/a/b//c"), &root.children[0].children[0]);
  EXPECT_EQ(findBaselineNode(root, "/a", "/a/b/x"), nullptr);
}

}  // namespace
}  // namespace quorrel
