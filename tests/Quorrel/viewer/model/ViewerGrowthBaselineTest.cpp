/*
 * Tests how the viewer saves starting scans, reads their headers, loads them and compares them
 * with the tree shown now. A GrowthViewer sets up the model with a temporary store and waits for
 * the root's identity. The location key from that identity says where files belong, so bytes a
 * test files under it are found by the model. Tests then set the scan state, adopt a tree with a
 * version, make a request and wait on the harness queue for its answer. Several also check the
 * state right after the request, because some changes must show before the answer arrives.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "Quorrel/viewer/model/FindBaselineNode.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "core/documents/baseline/BaselineCodec.h"
#include "core/index/metadata/FilesystemMetadataSnapshot.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/savedscans/BaselineStoreTestSupport.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using testing::ViewerModelHarness;
using BaselineAvailability = GrowthBaselineAvailability;

const Timestamp kStartingScanDate{std::chrono::seconds(1'760'000'000)};
Timestamp viewerNow() { return ViewerModelHarness().services().currentDate(); }

// A live model of a root whose identity the test fixes, filing starting scans in a temporary
// store. Loads can be held at their first step so the test can act in between.
struct GrowthViewer {
  ViewerModelHarness h;
  testing::BaselineStoreFolder folder;
  BaselineStore::RootIdentity identity{std::string(ViewerModelHarness::root), "uuid-1", "/volume"};
  // The services read this flag, and the loader's checkpoint reads the next one, at each call
  // through the captured fixture, so a test can flip them after the model is built.
  bool readOnly = false;
  bool holdLoads = false;
  std::mutex heldMutex;
  std::vector<GrowthBaselineLoader::Resume> held;
  std::vector<DiagnosticsEvent> diagnostics;
  // Shared with the identity reader's callback, which holds its own pointer to the count and does
  // not reach through the fixture.
  std::shared_ptr<std::atomic<int>> identityReads = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<ViewerViewModel> model;

  explicit GrowthViewer(bool identityReadable = true) {
    ViewerViewModel::Services services = h.services();
    // These callbacks capture the fixture's address, so it must stay where it is and outlive the
    // work that calls them. The destructor waits for that work.
    services.isReadOnlyMode = [this] { return readOnly; };
    services.recordDiagnostic = [this](DiagnosticsEvent event, const DiagnosticsError&) {
      diagnostics.push_back(event);
    };
    services.baselineStore = folder.store;
    services.makeGrowthBaselineLoader = [this](BaselineStore store, std::string key) {
      return std::make_shared<GrowthBaselineLoader>(
          std::move(store), std::move(key), [this](GrowthBaselineLoader::Checkpoint, GrowthBaselineLoader::Resume resume) {
            std::unique_lock lock(heldMutex);
            if (holdLoads) {
              held.push_back(std::move(resume));
              lock.unlock();
              h.queue.post([] {});  // wakes a test waiting on the queue for the held step
            } else {
              // The lock is dropped before the load goes on. If the resumed load reached this
              // callback again on the same thread, it would lock a std::mutex that thread already
              // holds.
              lock.unlock();
              resume();
            }
          });
    };
    ViewerViewModel::Arguments arguments;
    arguments.rootPath = std::string(ViewerModelHarness::root);
    arguments.volumeActor = h.actor;
    arguments.investigationFilterStore = h.filterStore;
    arguments.viewerFilesystemReader = std::make_shared<ViewerFilesystemReader>(
        std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(10), h.clock),
        std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(10), h.clock),
        [](const ViewerFilesystemReader::CapacityRequest&, const ScanIOControl&) { return StorageCapacityObservation{}; },
        [identity = identity, identityReadable, reads = identityReads](const std::string&, const ScanIOControl&) {
          ++*reads;
          // Without a readable identity the reader answers nullopt, although the fixture still
          // keeps the identity for its own look at the store.
          return identityReadable ? std::optional(identity) : std::nullopt;
        });
    model = ViewerViewModel::make(services, std::move(arguments));
    // The first identity read is finished before a test starts, so what the test does next is not
    // mixed up with it.
    EXPECT_TRUE(wait([&] { return !model->growthBaseline().isReadingBaselineRootIdentity(); }));
    EXPECT_EQ(model->growthBaseline().baselineRootIdentity().has_value(), identityReadable);
  }

  // A starting-scan write or load still running would answer into a fixture that is gone.
  ~GrowthViewer() {
    // A load parked in the held list cannot finish by itself, so it is let go before the remaining
    // work is waited for.
    releaseHeldLoads();
    settleBackgroundWork(h.queue);
  }

  // Runs queued work until the condition holds and gives false if that takes longer than 20
  // seconds. The condition is checked on the way, so work may still be queued on return; tests
  // that need the queue empty drain it afterwards.
  bool wait(const std::function<bool()>& done) { return h.queue.drainUntil(done, 20s); }

  // Adopts tree(2), which has two children under the root. That tells it apart from the tree(1)
  // that fileStartingScan files and the tree(3) that one test gives the actor.
  void complete(std::uint64_t version) {
    model->scanState = ViewerScanState::complete;
    model->adoptSnapshot(ViewerModelHarness::tree(2), version);
  }

  std::size_t startingScanCount() const { return folder.store.baselineFileURLs(identity.locationKey())->size(); }

  // Writes the bytes as they are, so a test can file something that is no starting scan.
  // ASSERT_TRUE returns only from this helper, which must therefore return void.
  void file(std::string_view bytes) { ASSERT_TRUE(folder.store.write(bytes, identity.locationKey(), kStartingScanDate)); }

  void fileStartingScan() {
    // The key inside the encoded scan is the same one it is filed under, so it belongs to this
    // root.
    file(BaselineCodec::encode(ViewerModelHarness::tree(1), identity.locationKey(), kStartingScanDate, "1",
                               FilesystemMetadataSnapshot::empty())
             .value());
  }

  void releaseHeldLoads() {
    std::vector<GrowthBaselineLoader::Resume> resumes;
    {
      std::lock_guard lock(heldMutex);
      // Holding ends in the same locked step that empties the list, so a load arriving afterwards
      // runs straight on and is not left behind in it. The resumes run after the lock is released,
      // as they may come back to the checkpoint.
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
  model.growthBaseline().makeAutomaticBaselineIfNeeded();
  EXPECT_EQ(model.growthBaseline().lastAutomaticallyBaselinedSnapshotVersion(), std::nullopt) << "the setting is off by default";

  viewer.h.settings->set("quorrel.growth.automaticBaselineOnScanComplete", true);
  viewer.readOnly = true;
  // Each refused attempt must leave the version unset. Otherwise version 3 would count as done,
  // and the call made once all conditions hold would save nothing.
  model.growthBaseline().makeAutomaticBaselineIfNeeded();
  EXPECT_EQ(model.growthBaseline().lastAutomaticallyBaselinedSnapshotVersion(), std::nullopt) << "Read-Only Mode";
  viewer.readOnly = false;
  model.scanState = ViewerScanState::scanning;
  model.growthBaseline().makeAutomaticBaselineIfNeeded();
  EXPECT_EQ(model.growthBaseline().lastAutomaticallyBaselinedSnapshotVersion(), std::nullopt) << "an incomplete scan";

  model.scanState = ViewerScanState::complete;
  model.growthBaseline().makeAutomaticBaselineIfNeeded();
  model.growthBaseline().makeAutomaticBaselineIfNeeded();  // the same version's second completion flush
  // The version is noted when the save is asked for, not when it has been written. That is how the
  // second call, made while the write may still be running, knows to do nothing.
  EXPECT_EQ(model.growthBaseline().lastAutomaticallyBaselinedSnapshotVersion(), 3u);
  ASSERT_TRUE(viewer.wait([&] { return !*model.growthBaseline().baselineWriteInProgress; }));
  EXPECT_EQ(model.growthBaseline().completedBaselineWriteCount(), 1);
  EXPECT_EQ(viewer.startingScanCount(), 1u);
  EXPECT_EQ(*model.growthBaseline().baselineDate, viewer.h.services().currentDate());
  EXPECT_EQ((*model.toasts().activeToast)->message, std::string(ViewerGrowthBaseline::startingScanSavedText));

  viewer.complete(4);
  model.growthBaseline().makeAutomaticBaselineIfNeeded();
  ASSERT_TRUE(viewer.wait([&] { return model.growthBaseline().completedBaselineWriteCount() == 2; }));
  EXPECT_EQ(viewer.startingScanCount(), 2u) << "a newer version gets its own";
}

TEST(ViewerGrowthBaselineTest, LoadsLandOnlyUnderTheLoaderGenerationTheyStartedWith) {
  GrowthViewer viewer;
  ViewerViewModel& model = *viewer.model;
  viewer.fileStartingScan();
  model.growthBaseline().loadGrowthBaselineForComparison();
  ASSERT_TRUE(viewer.wait([&] { return model.growthBaseline().growthBaselineAvailability->state == BaselineAvailability::State::available; }));
  EXPECT_EQ(*model.growthBaseline().baselineDate, kStartingScanDate);
  EXPECT_EQ(model.growthBaseline().growthBaselineSettledAvailability(), *model.growthBaseline().growthBaselineAvailability);
  EXPECT_EQ(model.growthBaseline().growthBaselineLoadsInFlight(), 0);

  // The only load, cancelled, gives back what was shown before it.
  model.growthBaseline().showForTesting({.availability = BaselineAvailability::of(BaselineAvailability::State::absent)});
  viewer.holdLoads = true;
  bool landed = false;
  model.growthBaseline().loadGrowthBaselineForComparison([&](const ViewerGrowthBaseline::GrowthComparisonLoad&) { landed = true; });
  EXPECT_EQ(model.growthBaseline().growthBaselineAvailability->state, BaselineAvailability::State::loading);
  ASSERT_TRUE(viewer.wait([&] { return viewer.heldOne(); }));
  model.growthBaseline().growthBaselineLoader()->invalidate();
  viewer.releaseHeldLoads();
  // The completion callback runs for a cancelled load too, so a caller waiting for it is not left
  // hanging.
  ASSERT_TRUE(viewer.wait([&] { return landed; }));
  EXPECT_EQ(*model.growthBaseline().growthBaselineAvailability, BaselineAvailability::of(BaselineAvailability::State::absent));
  EXPECT_EQ(model.growthBaseline().growthBaselinePreflightAvailability(), std::nullopt);

  // A load outliving a replaced loader, or stop(), changes nothing.
  for (bool stopping : {false, true}) {
    viewer.holdLoads = true;
    model.growthBaseline().loadGrowthBaselineForComparison();
    ASSERT_TRUE(viewer.wait([&] { return viewer.heldOne(); }));
    // The refresh may leave the model without this loader, so the test keeps its own pointer to
    // read the cancellation count later.
    const std::shared_ptr<GrowthBaselineLoader> replaced = model.growthBaseline().growthBaselineLoader();
    if (stopping) {
      model.stop();
    } else {
      model.growthBaseline().refreshGrowthBaseline();
    }
    // The shown state is reset as soon as the loader is replaced or stopped, while the old load is
    // still held. The same check after the release shows that the late answer did not overwrite
    // it.
    EXPECT_EQ(*model.growthBaseline().growthBaselineAvailability, BaselineAvailability{});
    viewer.h.queue.drain();  // the replaced loader's invalidation
    viewer.releaseHeldLoads();
    // Once the held step has run, its answer is on the queue.
    EXPECT_GE(replaced->state().get().metrics.cancellationCount, 1);
    viewer.h.queue.drain();
    EXPECT_EQ(*model.growthBaseline().growthBaselineAvailability, BaselineAvailability{}) << stopping;
    EXPECT_EQ(model.growthBaseline().growthBaselineLoadsInFlight(), 0);
  }
}

TEST(ViewerGrowthBaselineTest, AHeaderThatCannotBeReadIsAFailureThatKeepsTheDateShown) {
  // This date differs from the one fileStartingScan files under, so the checks can tell a date
  // that was kept from one that was read.
  const Timestamp shown{std::chrono::seconds(1'700'000'000)};
  for (std::string_view header : {std::string_view("QRB"), std::string_view("not a starting scan at all")}) {
    GrowthViewer viewer;
    ViewerViewModel& model = *viewer.model;
    viewer.file(header);
    model.growthBaseline().showForTesting({.baselineDate = shown});
    model.growthBaseline().refreshBaselineInfo();
    // The request ID is set while a header read runs and empty once it has been answered, whether
    // it succeeded or failed.
    ASSERT_TRUE(viewer.wait([&] { return !model.growthBaseline().baselineInfoRequestID(); }));
    EXPECT_EQ(*model.growthBaseline().baselineFailure, ViewerGrowthBaseline::BaselineFailure::headerLoad) << header;
    EXPECT_FALSE(*model.growthBaseline().baselineFailureDismissed);
    EXPECT_EQ(*model.growthBaseline().baselineDate, shown);
    EXPECT_EQ(viewer.diagnostics, std::vector{DiagnosticsEvent::growthBaselineHeaderLoadFailed});

    // A readable newest header clears the failure and gives the date.
    viewer.fileStartingScan();
    model.growthBaseline().refreshBaselineInfo();
    // The old failure goes before the new header has been read, so the banner does not linger
    // during the read.
    EXPECT_EQ(*model.growthBaseline().baselineFailure, std::nullopt) << "cleared as the read starts";
    ASSERT_TRUE(viewer.wait([&] { return !model.growthBaseline().baselineInfoRequestID(); }));
    EXPECT_EQ(*model.growthBaseline().baselineDate, kStartingScanDate);
  }
}

// Reading the information clears only its own failure: another step's banner, dismissed by the
// user, stays as it was, whether the read succeeds or not.
TEST(ViewerGrowthBaselineTest, ReadingTheInformationLeavesAnotherStepsDismissedFailureAlone) {
  GrowthViewer viewer;
  ViewerViewModel& model = *viewer.model;
  // Both passes use one store, so the second files its unreadable bytes beside the good scan from
  // the first, and the header read then fails.
  for (bool readable : {true, false}) {
    if (readable) {
      viewer.fileStartingScan();
    } else {
      viewer.file("not a starting scan at all");
    }
    model.growthBaseline().reportBaselineFailure(ViewerGrowthBaseline::BaselineFailure::retentionCleanup);
    model.growthBaseline().dismissBaselineFailure();
    model.growthBaseline().refreshBaselineInfo();
    // Checked before the answer arrives: starting a read must not bring the dismissed banner back.
    EXPECT_TRUE(*model.growthBaseline().baselineFailureDismissed) << readable;
    ASSERT_TRUE(viewer.wait([&] { return !model.growthBaseline().baselineInfoRequestID(); }));
    const auto expected =
        readable ? ViewerGrowthBaseline::BaselineFailure::retentionCleanup : ViewerGrowthBaseline::BaselineFailure::headerLoad;
    EXPECT_EQ(*model.growthBaseline().baselineFailure, expected) << readable;
    // A readable header leaves the cleanup failure and its dismissal alone, so the flag stays
    // true. An unreadable one puts a header failure in its place, which the user has not dismissed
    // yet, so the flag turns false. The expected flag thus equals readable in both passes.
    EXPECT_EQ(*model.growthBaseline().baselineFailureDismissed, readable) << "a new failure shows";
  }
}

TEST(ViewerGrowthBaselineTest, WithoutTheRootsIdentityThereIsNoLoaderAndTheHeaderReadFails) {
  GrowthViewer viewer(false);
  ViewerViewModel& model = *viewer.model;
  model.growthBaseline().refreshGrowthBaseline();
  EXPECT_EQ(model.growthBaseline().growthBaselineLoader(), nullptr);
  EXPECT_EQ(*model.growthBaseline().growthBaselineAvailability, BaselineAvailability{});
  model.growthBaseline().refreshBaselineInfo();
  ASSERT_TRUE(viewer.wait([&] { return !model.growthBaseline().baselineInfoRequestID(); }));
  EXPECT_EQ(*model.growthBaseline().baselineFailure, ViewerGrowthBaseline::BaselineFailure::headerLoad);
  EXPECT_TRUE(model.growthBaseline().baselineRootIdentity() == std::nullopt) << "read again, and still unknown";

  // Nowhere to file a starting scan: the save fails and nothing is written.
  viewer.complete(3);
  model.growthBaseline().saveStartingScan();
  ASSERT_TRUE(viewer.wait([&] { return !*model.growthBaseline().baselineWriteInProgress; }));
  EXPECT_EQ(*model.growthBaseline().baselineFailure, ViewerGrowthBaseline::BaselineFailure::save);
  // Counted under the fixture's own identity, which the model never learned.
  EXPECT_EQ(viewer.startingScanCount(), 0u);
}

TEST(ViewerGrowthBaselineTest, FindsANodeOnlyBelowTheRootsOwnFolder) {
  const BaselineNode root{"/a", NodeKind::directory, 0,
                          {BaselineNode{"b", NodeKind::directory, 0, {BaselineNode{"c", NodeKind::file, 1, {}}}}}};
  // The result points into the tree passed in, so the checks compare addresses and the tree must
  // outlive the pointer.
  EXPECT_EQ(findBaselineNode(root, "/a", "/a"), &root);
  // "/ab/c" begins with the characters "/a", but the next one is "b" and not a slash, so a plain
  // prefix test would wrongly accept it.
  EXPECT_EQ(findBaselineNode(root, "/a", "/ab/c"), nullptr) << "a longer name is not below it";
  // The slash at the end of the root and the doubled one in the path are ignored: the walk goes
  // from the root to "b" and then to "c".
  EXPECT_EQ(findBaselineNode(root, "/a/", "/a/b//c"), &root.children[0].children[0]);
  EXPECT_EQ(findBaselineNode(root, "/a", "/a/b/x"), nullptr);
}

// Encodes with the date, version name and empty metadata that a save in this fixture uses, so the
// result is the exact number of bytes such a save needs.
std::int64_t encodedSize(const IndexNode& tree, const std::string& key) {
  return static_cast<std::int64_t>(
      BaselineCodec::encode(tree, key, viewerNow(), "dev", FilesystemMetadataSnapshot::empty())->size());
}

TEST(ViewerGrowthBaselineTest, ASaveNeedsACompletedTreeAndWritesOnlyWithinTheBudget) {
  GrowthViewer viewer;
  ViewerViewModel& model = *viewer.model;
  model.growthBaseline().saveStartingScan();
  EXPECT_FALSE(*model.growthBaseline().baselineWriteInProgress) << "no tree";
  viewer.complete(3);
  for (ViewerScanState state : {ViewerScanState::scanning, ViewerScanState::aborted}) {
    model.scanState = state;
    model.growthBaseline().saveStartingScan();
    EXPECT_FALSE(*model.growthBaseline().baselineWriteInProgress);
  }
  model.scanState = ViewerScanState::complete;
  viewer.readOnly = true;
  model.growthBaseline().saveStartingScan();
  EXPECT_FALSE(*model.growthBaseline().baselineWriteInProgress) << "Read-Only Mode";
  // A save that is refused up front is not a failure, so no banner appears. Only a save that
  // started can leave one.
  EXPECT_EQ(*model.growthBaseline().baselineFailure, std::nullopt);
  viewer.readOnly = false;

  const std::int64_t size = encodedSize(ViewerModelHarness::tree(2), viewer.identity.locationKey());
  // One byte too few must stop the write, and later a budget of exactly this size must let it
  // through, so the limit itself is still allowed.
  model.growthBaseline().setBaselineStorageBudgetBytesForTesting(size - 1);
  model.growthBaseline().saveStartingScan();
  ASSERT_TRUE(viewer.wait([&] { return !*model.growthBaseline().baselineWriteInProgress; }));
  EXPECT_EQ(*model.growthBaseline().baselineFailure, ViewerGrowthBaseline::BaselineFailure::storageLimit);
  EXPECT_EQ(viewer.startingScanCount(), 0u) << "nothing written over the budget";
  EXPECT_EQ(*model.growthBaseline().baselineDate, std::nullopt);

  model.growthBaseline().setBaselineStorageBudgetBytesForTesting(size);
  // The retry goes by the failure on show. Here that is the storage limit of a save, so it saves
  // again.
  model.growthBaseline().retryGrowthBaselineOperation(std::string(ViewerModelHarness::root));
  EXPECT_EQ(*model.growthBaseline().baselineFailure, std::nullopt) << "the retry clears the banner at once";
  EXPECT_TRUE(*model.growthBaseline().baselineWriteInProgress) << "and saves again";
  ASSERT_TRUE(viewer.wait([&] { return !*model.growthBaseline().baselineWriteInProgress; }));
  EXPECT_EQ(viewer.startingScanCount(), 1u);
  EXPECT_EQ(*model.growthBaseline().baselineFailure, std::nullopt);
}

TEST(ViewerGrowthBaselineTest, ASecondSaveSupersedesTheFirstAndARescanDoesNotChangeWhatIsStored) {
  GrowthViewer viewer;
  ViewerViewModel& model = *viewer.model;
  viewer.complete(3);
  model.growthBaseline().saveStartingScan();
  // Asked for before the first save has been answered. Only the later request counts as completed,
  // even if a worker of the first still leaves a file, so the count is 1 while the store may hold
  // 2 files.
  model.growthBaseline().saveStartingScan();
  model.scanStateDidChange();  // a rescan drops the tree shown while the save runs
  ASSERT_TRUE(viewer.wait([&] { return !*model.growthBaseline().baselineWriteInProgress; }));
  viewer.h.queue.drain();
  EXPECT_EQ(model.growthBaseline().completedBaselineWriteCount(), 1);
  const std::vector<std::string> files = viewer.folder.store.baselineFileURLs(viewer.identity.locationKey()).value();
  // The first request stops at its next check; a worker that had already begun writes its file.
  ASSERT_TRUE(files.size() == 1u || files.size() == 2u) << files.size();
  // Both saves were asked for while tree(2) was shown, so the stored tree should have its two
  // children whichever request wrote this file.
  auto stored = BaselineCodec::decode(viewer.folder.store.readData(files.back()).value());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->root.children.size(), 2u) << "the completed tree, not the rescan's";
  EXPECT_EQ(stored->appVersion, "dev") << "a build that names no version";
}

// The window's actor hands over its live tree with the item metadata, so the file carries the
// root's identity that a later comparison checks.
TEST(ViewerGrowthBaselineTest, ASaveFilesTheActorsLiveTreeWithItsMetadata) {
  GrowthViewer viewer;
  ViewerViewModel& model = *viewer.model;
  viewer.complete(3);
  // Three children here against two in the tree shown, so the number of stored children tells
  // which tree was saved.
  const IndexNode live = ViewerModelHarness::tree(3);
  FilesystemMetadataSnapshot metadata;
  metadata.rootIdentity = std::make_shared<const FilesystemRootIdentity>("device:1|root-inode:2");
  auto record = std::make_shared<FilesystemItemMetadata>();
  record->identity = {metadata.rootIdentity, 7, 2, std::nullopt, std::nullopt, 0};
  record->completeness = FilesystemMetadataCompleteness::complete;
  // The record belongs to the root node, which is why it is looked up at index 0 after decoding.
  metadata.bind(live, record);
  viewer.h.actor->live = VolumeActor::IndexRootWithMetadata{live, metadata};
  model.growthBaseline().saveStartingScan();
  ASSERT_TRUE(viewer.wait([&] { return !*model.growthBaseline().baselineWriteInProgress; }));
  const std::vector<std::string> files = viewer.folder.store.baselineFileURLs(viewer.identity.locationKey()).value();
  ASSERT_EQ(files.size(), 1u);
  auto stored = BaselineCodec::decode(viewer.folder.store.readData(files.back()).value());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->root.children.size(), 3u) << "the actor's tree, not the one shown";
  EXPECT_EQ(stored->metadata.rootIdentityValue, "device:1|root-inode:2");
  ASSERT_NE(stored->metadata.metadata(0), nullptr);
  // Compared by value, since decoding builds a record of its own and the pointers differ.
  EXPECT_EQ(*stored->metadata.metadata(0), *record);
}

TEST(ViewerGrowthBaselineTest, AWindowClosedDuringASaveGetsNothingAfterwards) {
  GrowthViewer viewer;
  viewer.complete(3);
  viewer.model->growthBaseline().saveStartingScan();
  std::weak_ptr<ViewerViewModel> gone = viewer.model;
  // Drops the fixture's own handle while the save is unanswered. After the drain the weak pointer
  // must be expired, so no queued work keeps the model alive. The fixture's destructor does not
  // use the model and still works.
  viewer.model.reset();
  viewer.h.queue.drain();
  EXPECT_TRUE(gone.expired());
  EXPECT_TRUE(viewer.diagnostics.empty());
}

// Comparisons of folder "/volume/root/d" and the root, with the starting scan tree(1) plus "d".
struct ComparisonCase {
  const char* name;
  bool nowHasFolder;
  bool startHadFolder;
  std::int64_t totalDelta;
  std::size_t growers;
  std::size_t shrinkers;
};

// Both sides start from the same tree(1), so the folder "d" with its one file is the only
// difference between them.
IndexNode treeWithFolder(bool withFolder, std::int64_t fileSize) {
  IndexNode root = ViewerModelHarness::tree(1);
  if (withFolder) {
    IndexNode folder("d", 0, Timestamp{}, NodeKind::directory, std::nullopt);
    folder.addChild(IndexNode("x", fileSize, Timestamp{}, NodeKind::file, std::nullopt));
    root.addChild(std::move(folder));
  }
  return root;
}

TEST(ViewerGrowthBaselineTest, TheGrowthTabComparesAFolderOnOneSideWithAnEmptyOne) {
  const std::string folder = std::string(ViewerModelHarness::root) + "/d";
  // The file "x" has 5 bytes in the starting scan and 7 now, and a missing folder counts as 0.
  // Added gives 7 - 0 = 7, removed 0 - 5 = -5 and both 7 - 5 = 2. With the folder on neither side
  // there is still a tab, with no change and no rows.
  for (const ComparisonCase& test : {ComparisonCase{"added", true, false, 7, 1, 0},
                                     ComparisonCase{"removed", false, true, -5, 0, 1},
                                     ComparisonCase{"neither", false, false, 0, 0, 0},
                                     ComparisonCase{"both", true, true, 2, 1, 0}}) {
    GrowthViewer viewer;
    ViewerViewModel& model = *viewer.model;
    viewer.file(BaselineCodec::encode(treeWithFolder(test.startHadFolder, 5), viewer.identity.locationKey(),
                                      kStartingScanDate, "1", FilesystemMetadataSnapshot::empty())
                    .value());
    model.scanState = ViewerScanState::complete;
    model.adoptSnapshot(treeWithFolder(test.nowHasFolder, 7), 3);
    model.growthComparison().requestGrowthAggregation(folder);
    ASSERT_TRUE(viewer.wait([&] { return model.growthComparison().growthTab->has_value(); })) << test.name;
    const GrowthTabModel& tab = **model.growthComparison().growthTab;
    EXPECT_EQ(tab.baselineDate, kStartingScanDate);
    EXPECT_EQ(tab.totalDelta, test.totalDelta) << test.name;
    EXPECT_EQ(tab.growers.size(), test.growers) << test.name;
    EXPECT_EQ(tab.shrinkers.size(), test.shrinkers) << test.name;
    if (test.growers == 1) {
      EXPECT_EQ(tab.growers[0].path, folder + "/x");
    }
  }
}

TEST(ViewerGrowthBaselineTest, TheGrowthTabListsTheLargest25AndASupersededRequestPublishesNothing) {
  GrowthViewer viewer;
  ViewerViewModel& model = *viewer.model;
  // The starting scan is an empty root, so the whole size of each file added below counts as
  // growth.
  viewer.file(BaselineCodec::encode(IndexNode(ViewerModelHarness::root, 0, Timestamp{}, NodeKind::directory,
                                              std::nullopt),
                                    viewer.identity.locationKey(), kStartingScanDate, "1",
                                    FilesystemMetadataSnapshot::empty())
                  .value());
  IndexNode now(ViewerModelHarness::root, 0, Timestamp{}, NodeKind::directory, std::nullopt);
  for (int index = 0; index < 30; ++index) {
    now.addChild(IndexNode("g" + std::to_string(100 + index), 100 + index, Timestamp{}, NodeKind::file, std::nullopt));
  }
  model.scanState = ViewerScanState::complete;
  model.adoptSnapshot(now, 3);
  const std::string root(ViewerModelHarness::root);
  model.growthComparison().requestGrowthAggregation(root + "/g100");  // superseded before its starting scan is loaded
  model.growthComparison().requestGrowthAggregation(root);
  ASSERT_TRUE(viewer.wait([&] { return model.growthComparison().growthTab->has_value(); }));
  viewer.h.queue.drain();
  // The 30 files grow by 100 to 129 bytes. The largest 25 are g129 down to g105, so g104 to g100
  // are left out and g129 comes first.
  ASSERT_EQ((*model.growthComparison().growthTab)->growers.size(), 25u);
  EXPECT_EQ((*model.growthComparison().growthTab)->growers.front().path, root + "/g129");
  EXPECT_EQ(model.growthComparison().growthPublishedKey()->zoomedPath, root);
  // A count of 1 shows that the first request was dropped before its comparison completed, not
  // just covered by the later result.
  EXPECT_EQ(model.growthComparison().growthPipeline().completedCount(), 1);
}

// A request for the same folder and tree leaves a running comparison be; one for another folder
// drops it before its own starting scan has loaded, so the old folder's tab never shows.
TEST(ViewerGrowthBaselineTest, ARequestForAnotherFolderDropsTheRunningComparison) {
  const std::string root(ViewerModelHarness::root);
  for (const bool sameFolder : {true, false}) {
    GrowthViewer viewer;
    ViewerViewModel& model = *viewer.model;
    viewer.fileStartingScan();
    viewer.complete(3);
    model.growthComparison().requestGrowthAggregation(root);
    // Stops as soon as a comparison is running and before its result is taken in, so the next
    // request meets it midway.
    ASSERT_TRUE(viewer.wait([&] { return model.growthComparison().growthPipeline().active().has_value(); }));
    {
      std::lock_guard lock(viewer.heldMutex);
      viewer.holdLoads = true;  // the next request's starting scan stays unloaded
    }
    model.growthComparison().requestGrowthAggregation(sameFolder ? root : root + "/elsewhere");
    EXPECT_EQ(model.growthComparison().growthPipeline().active().has_value(), sameFolder) << sameFolder;
    viewer.h.queue.drain();
    // For the same folder the comparison runs on and its tab appears. For the other folder it was
    // dropped and the new load is still held, so no tab may show.
    EXPECT_EQ(model.growthComparison().growthTab->has_value(), sameFolder) << sameFolder;
    {
      std::lock_guard lock(viewer.heldMutex);
      viewer.holdLoads = false;
    }
    for (GrowthBaselineLoader::Resume& resume : std::exchange(viewer.held, {})) {
      resume();
    }
    // Lets the load just resumed finish before the viewer of this pass is destroyed.
    viewer.wait([&] { return !model.growthComparison().isLoadingGrowthBaseline(); });
  }
}

TEST(ViewerGrowthBaselineTest, WithoutAStartingScanThereIsNoTabAndAnUnreadableOneIsAComparisonFailure) {
  GrowthViewer viewer;
  ViewerViewModel& model = *viewer.model;
  viewer.complete(3);
  model.growthComparison().requestGrowthAggregation(std::string(ViewerModelHarness::root));
  ASSERT_TRUE(viewer.wait([&] { return !model.growthComparison().isLoadingGrowthBaseline(); }));
  EXPECT_EQ(*model.growthComparison().growthTab, std::nullopt);
  // Having no starting scan is an ordinary state: the request ends without a tab and without a
  // failure.
  EXPECT_EQ(*model.growthBaseline().baselineFailure, std::nullopt);

  viewer.file("QRB-not-a-starting-scan-of-any-kind");
  // The refresh replaces the loader, so the next request does not go by the earlier answer that
  // nothing was filed.
  model.growthBaseline().refreshGrowthBaseline();
  model.growthComparison().requestGrowthAggregation(std::string(ViewerModelHarness::root));
  ASSERT_TRUE(viewer.wait([&] { return !model.growthComparison().isLoadingGrowthBaseline(); }));
  EXPECT_EQ(*model.growthComparison().growthTab, std::nullopt);
  // The same kind of unreadable file gives a comparison failure here and a header failure when
  // only the information is read, so the banner names the step that failed.
  EXPECT_EQ(*model.growthBaseline().baselineFailure, ViewerGrowthBaseline::BaselineFailure::comparisonLoad);
  EXPECT_EQ(viewer.diagnostics, std::vector{DiagnosticsEvent::growthBaselineLoadFailed});
}

TEST(ViewerGrowthBaselineTest, ASaveAndAnInformationReadWaitingForTheIdentityShareOneRead) {
  GrowthViewer viewer;
  ViewerViewModel& model = *viewer.model;
  viewer.complete(3);
  // The constructor has already read the identity. Forgetting it makes the save and the
  // information read both wait for a new one.
  model.growthBaseline().forgetBaselineRootIdentityForTesting();
  const int before = *viewer.identityReads;
  model.growthBaseline().saveStartingScan();
  model.growthBaseline().refreshBaselineInfo();
  ASSERT_TRUE(viewer.wait([&] { return !*model.growthBaseline().baselineWriteInProgress && !model.growthBaseline().baselineInfoRequestID(); }));
  // Both requests were made before the queue ran, so the second joins the read begun for the
  // first: one more read, not two.
  EXPECT_EQ(*viewer.identityReads, before + 1);
  EXPECT_EQ(viewer.startingScanCount(), 1u);
  EXPECT_EQ(*model.growthBaseline().baselineFailure, std::nullopt);
}

}  // namespace
}  // namespace quorrel
