/*
 * Covers both directions of a saved scan: a document becomes a read-only viewer, and a live viewer
 * becomes an export snapshot, an error or a toast. The opened document goes through the codec's
 * encode and decode first, so the model is built from decoded data rather than from the sample in
 * memory. The export test keeps one model and changes its state step by step, so each expected
 * error depends on the steps before it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "core/documents/savedscan/SavedScanDocumentCodec.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"
#include "tests/core/documents/savedscan/SavedScanTestSupport.h"

namespace quorrel {
namespace {

using testing::ViewerModelHarness;

// The sample document as the codec opens it, its coverage at version 4 with the given progress.
ImportedSavedScanDocument openedDocument(std::optional<ScanProgress> progress) {
  SavedScanDocument document = testing::sampleDocument();
  ScanCoverageSnapshot::Fields coverage;
  coverage.outcome = ScanCoverageOutcome::complete;
  // Stays empty when no progress is given, which is how the test below gets a document without
  // counts.
  coverage.bestKnownProgress = progress;
  coverage.completedAt = testing::moment(1'749'000'000);
  coverage.publishedVersion = 4;
  document.coverage = ScanCoverageSnapshot(std::move(coverage));
  const auto text = SavedScanDocumentCodec::encode(document, SavedScanImportPolicy::defaultPolicy());
  return SavedScanDocumentCodec::decodeImported(text.value(), SavedScanImportPolicy::defaultPolicy()).value();
}

TEST(ViewerSavedScansTest, AnOpenedDocumentIsShownCompleteAndReadOnlyAtItsCoveragesVersion) {
  ViewerModelHarness h;
  ScanProgress progress;
  progress.unreadableCount = 3;
  // The second round has no progress at all; the unreadable count must then read 0.
  for (const auto& [given, unreadable] : {std::pair{std::optional(progress), 3}, std::pair{std::optional<ScanProgress>(), 0}}) {
    auto model = ViewerViewModel::makeForImportedSavedScan(h.services(), openedDocument(given), std::nullopt, h.filterStore);
    h.queue.drain();
    ASSERT_TRUE(model->isImportedSavedScan());
    EXPECT_EQ((*model->importedSavedScan)->displayText(), "Saved scan — read-only local document from Projects");
    EXPECT_EQ(*model->rootPath, "/home/ann/Projects");
    EXPECT_EQ(*model->scanState, ViewerScanState::complete);
    // The 4 is the publishedVersion that openedDocument stored in the coverage, not a version this
    // viewer counted itself.
    EXPECT_EQ(*model->snapshotIndexVersion, 4u) << "rebuilt from the document";
    EXPECT_EQ(*model->snapshotFileCount, 2);
    EXPECT_EQ(*model->unreadableCount, unreadable);
    EXPECT_EQ(*model->lastScanCompletedAt, testing::moment(1'749'000'000));
    EXPECT_TRUE(model->scanEarliestPlausibleModificationDate->has_value()) << "from the stored tree";

    // Nothing here describes this computer: no save, no starting scan, no measurement.
    EXPECT_FALSE(model->canSaveCompletedScan());
    EXPECT_FALSE(model->growthBaseline().canSaveStartingScan());
    // The setting is on and the call is made directly, so a missing baseline means the model
    // declined it, not that the feature was off.
    h.settings->set("quorrel.growth.automaticBaselineOnScanComplete", true);
    model->growthBaseline().makeAutomaticBaselineIfNeeded();
    EXPECT_EQ(model->growthBaseline().lastAutomaticallyBaselinedSnapshotVersion(), std::nullopt);
    model->setShowFreeSpace(true);
    // The flag speaks just for this moment, so the generation is checked as well: still 0 after
    // free space was switched on.
    EXPECT_FALSE(model->capacity().isSampling());
    EXPECT_EQ(model->capacity().sampleGeneration(), 0u);

    const PrimaryVisualizationCompleteness chip = model->completenessPresentation();
    EXPECT_EQ(chip.state, CompletenessState::unavailable);
    EXPECT_EQ(chip.unavailableDetail, std::string(ViewerViewModel::noCoherentCompletenessText));
  }
}

TEST(ViewerSavedScansTest, ExportingChecksScanThenTreeThenCoverageAndNamesTheSourceRoot) {
  ViewerModelHarness h;
  auto model = h.make();
  // Each call makes a new attempt against the model's present state. Reading error() requires that
  // the attempt fails, so this is used only until the model can be exported.
  auto failure = [&] { return model->makeSavedScanExportSnapshot(Timestamp{}).error(); };
  model->adoptSnapshot(ViewerModelHarness::tree(2), 1);
  model->scanState = ViewerScanState::scanning;
  EXPECT_EQ(failure(), SavedScanWorkflowError::scanNotComplete) << "first, even with other parts missing";
  model->scanState = ViewerScanState::complete;
  EXPECT_EQ(failure(), SavedScanWorkflowError::coverageUnavailable);
  // Coverage is still unset here, yet the answer changes from coverageUnavailable to
  // snapshotUnavailable: the tree is checked before the coverage.
  model->stop();
  EXPECT_EQ(failure(), SavedScanWorkflowError::snapshotUnavailable);

  model->adoptSnapshot(ViewerModelHarness::tree(2), 2);
  // Default fields are enough for the export to go ahead, so the coverage has to be present but
  // need not report a complete outcome.
  model->scanCoverage = ScanCoverageSnapshot({});
  EXPECT_TRUE(model->canSaveCompletedScan());
  auto snapshot = model->makeSavedScanExportSnapshot(testing::moment(5));
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_EQ(snapshot->capturedAt, testing::moment(5));
  EXPECT_EQ(snapshot->sourceRoot.kind, ScanRootKind::directory) << "no root kind and an unknown scope";
  EXPECT_EQ(snapshot->sourceRoot.label, "root");
  EXPECT_EQ(snapshot->root.fileCount(), 2);
  EXPECT_TRUE(snapshot->storageAccounting.has_value());

  // Changes both parts of the source root: "/" has no last component to serve as the label, and
  // the measured whole-volume scope turns the kind from directory to volume.
  model->rootPath = "/";
  ViewerModelHarness::measure(*model, {1000, 400, 400, 400, StorageAccountingScanScope::wholeVolume});
  snapshot = model->makeSavedScanExportSnapshot(Timestamp{});
  EXPECT_EQ(snapshot->sourceRoot.label, "/") << "no last component: the whole path";
  EXPECT_EQ(snapshot->sourceRoot.kind, ScanRootKind::volume);
}

TEST(ViewerSavedScansTest, SaveOutcomesAreToldInAToast) {
  ViewerModelHarness h;
  auto model = h.make();
  model->presentSaveScanFailure(SavedScanWorkflowError::scanNotComplete);
  EXPECT_EQ((*model->toasts().activeToast)->message, "Finish the scan before saving it.");
  EXPECT_TRUE((*model->toasts().activeToast)->isError);
  model->presentSaveScanFailure(SavedScanWorkflowError::coverageUnavailable);
  EXPECT_EQ((*model->toasts().activeToast)->message, "The completed scan coverage evidence is unavailable.");

  // Only the last path component appears in the message, so the folder it was saved in is not
  // shown.
  model->presentSaveScanSuccess("/home/ann/Saved/Projects.quorrelscan");
  EXPECT_EQ((*model->toasts().activeToast)->message, "Saved scan to Projects.quorrelscan.");
  EXPECT_FALSE((*model->toasts().activeToast)->isError);
  EXPECT_FALSE((*model->toasts().activeToast)->undoLabel.has_value());
}

}  // namespace
}  // namespace quorrel
