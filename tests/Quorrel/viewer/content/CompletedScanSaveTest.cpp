/*
 * Saves a completed scan from a viewer model to disk and checks what the user and the rest of the
 * program see of it: the proposed name, the toast, the saving flag and the update gate. Saving
 * runs in two stages. `runSavePanel` checks the state and asks the dialog, then `save` hands the
 * write to a shared file runner that allows one operation at a time. The result arrives through
 * the harness queue, so the tests call `settle` before they check how a write ended.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <unistd.h>

#include "Quorrel/viewer/content/CompletedScanSave.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "core/documents/savedscan/SavedScanDocumentCodec.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

// A completed scan of three files in a viewer model, saved into a folder of the test's own
// through the real runner; the dialog answers `destination` and remembers what it proposed.
struct CompletedScanSaveFixture {
  // The model must count as complete before a save is allowed; the last test sets it back to
  // scanning to see the refusal.
  CompletedScanSaveFixture() {
    std::filesystem::create_directories(folder);
    model->adoptSnapshot(testing::ViewerModelHarness::tree(3), 1);
    model->scanState = ViewerScanState::complete;
    model->scanCoverage = ScanCoverageSnapshot({});
  }
  // The model is stopped before its folder is deleted.
  ~CompletedScanSaveFixture() {
    model->stop();
    std::filesystem::remove_all(folder);
  }

  // The callbacks read `destination` and `gate` from the fixture when they are called, so a test
  // may change the dialog's answer at any time. They capture `this`, so the fixture has to outlive
  // the calls. Sharing `files` lets a test occupy the runner that the save will need.
  std::shared_ptr<CompletedScanSave> makeSave() {
    return CompletedScanSave::make(model, {.files = files,
                                           .chooseDestination =
                                               [this](const std::string& name) -> std::optional<std::string> {
                                                 proposed = name;
                                                 return destination;
                                               },
                                           .updateInstallSafetyGate = [this] { return gate; }});
  }
  // Gives an empty string when no toast is showing, so a test can compare the result without
  // checking first.
  std::string toast() const { return *model->toasts().activeToast ? (*model->toasts().activeToast)->message : ""; }
  bool settle() {
    // The result is false if the runner is still busy after 20 seconds, which turns a stuck
    // operation into a failed assertion instead of a hang.
    return harness.queue.drainUntil([&] { return !files->isRunning(); }, 20s);
  }

  testing::ViewerModelHarness harness;
  std::shared_ptr<ViewerViewModel> model = harness.make(false);
  std::shared_ptr<SavedScanFileOperation> files = SavedScanFileOperation::make(harness.queue, nullptr);
  std::shared_ptr<UpdateInstallSafetyGate> gate = std::make_shared<UpdateInstallSafetyGate>();
  // Process id and test name keep parallel runs apart. `current_test_info` is null outside a
  // running test, so the fixture must be created inside a test body.
  const std::string folder = std::filesystem::temp_directory_path().string() + "/quorrel-save-" +
                             std::to_string(getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // Chosen without an extension on purpose: the first test expects the file at
  // `chosen.quorrelscan`.
  std::optional<std::string> destination = folder + "/chosen";
  std::optional<std::string> proposed;
};

TEST(CompletedScanSave, SavesWhatReopensAsAnEqualTreeHoldingTheGateOnlyWhileWriting) {
  CompletedScanSaveFixture fixture;
  const auto save = fixture.makeSave();
  save->runSavePanel();
  EXPECT_EQ(fixture.proposed, "root.quorrelscan");
  // The queue has not been drained yet, so the save still counts as running and its single gate
  // entry must be present.
  EXPECT_TRUE(save->isSaving());
  EXPECT_EQ(fixture.gate->activeWork().size(), 1U);
  EXPECT_TRUE(fixture.gate->activeWork().begin()->identifier.starts_with("saved-scan-"));
  save->runSavePanel();  // a second save of the window while the first runs: nothing

  ASSERT_TRUE(fixture.settle());
  EXPECT_FALSE(save->isSaving());
  EXPECT_TRUE(fixture.gate->activeWork().empty());
  EXPECT_EQ(fixture.toast(), "Saved scan to chosen.quorrelscan.");
  // Reading the file back with the import codec proves that the saved document is complete and
  // valid, which a check for the file's existence would not.
  const auto reopened = SavedScanDocumentCodec::importDocument(fixture.folder + "/chosen.quorrelscan",
                                                               SavedScanImportPolicy::defaultPolicy());
  ASSERT_TRUE(reopened.has_value());
  const IndexNode tree = reopened->document().root.indexTree();
  const IndexNode& scanned = **fixture.model->snapshotRoot;
  EXPECT_EQ(tree.name(), scanned.name());
  EXPECT_EQ(tree.size(), scanned.size());
  EXPECT_EQ(tree.fileCount(), 3);
  EXPECT_EQ(tree.children().size(), scanned.children().size());
}

TEST(CompletedScanSave, ALostRaceOrAFailedWriteEndsWithItsToastAndNoGateEntry) {
  CompletedScanSaveFixture fixture;
  std::promise<void> release;
  // Occupies the shared runner with an unrelated open operation that blocks until `release` is
  // set. `share()` yields a copyable future, so the closure holding it can be copied too.
  fixture.files->perform<void>(
      SavedScanFileOperationKind::open, "/elsewhere", false, SavedScanFileAccess::securityScoped(),
      [held = release.get_future().share()](const std::string&) -> SavedScanFileResult<void> {
        held.wait();
        return {};
      },
      [](SavedScanFileResult<void>) {});
  const auto save = fixture.makeSave();
  save->runSavePanel();
  EXPECT_FALSE(fixture.proposed.has_value()) << "an operation runs: no dialog";
  // Calling `save` directly skips the check made before the dialog. This is the case where another
  // operation starts while the dialog is open, so the runner itself has to turn the save away.
  save->save(*fixture.model->makeSavedScanExportSnapshot(Timestamp{}), fixture.folder + "/late.quorrelscan");
  EXPECT_EQ(fixture.toast(), "Another saved scan is being opened or saved. Wait for it to finish, then try again.");
  EXPECT_FALSE(save->isSaving());
  EXPECT_TRUE(fixture.gate->activeWork().empty());
  // The blocked operation must be released before settling, otherwise the wait would run to its
  // time limit.
  release.set_value();
  ASSERT_TRUE(fixture.settle());

  // The `missing` folder was never created, so this save is accepted by the free runner and fails
  // during the write. It must clear its gate entry just as a successful save does.
  save->save(*fixture.model->makeSavedScanExportSnapshot(Timestamp{}), fixture.folder + "/missing/x.quorrelscan");
  ASSERT_TRUE(fixture.settle());
  EXPECT_EQ(fixture.toast(), "The scan could not be saved. Check that the file is available and the location allows access.");
  EXPECT_TRUE(fixture.gate->activeWork().empty());
}

// Cancelling is silent because the user chose it, while an unfinished scan gets a toast that says
// what to do.
TEST(CompletedScanSave, AnIncompleteScanOrACancelledDialogWritesNothing) {
  CompletedScanSaveFixture fixture;
  fixture.destination.reset();
  const auto save = fixture.makeSave();
  save->runSavePanel();
  EXPECT_TRUE(fixture.proposed.has_value());
  EXPECT_FALSE(save->isSaving());
  EXPECT_EQ(fixture.toast(), "");

  // Cleared so that a value found afterwards could only come from the second call; its absence
  // shows that the scan state is checked before the dialog opens.
  fixture.proposed.reset();
  fixture.model->scanState = ViewerScanState::scanning;
  save->runSavePanel();
  EXPECT_FALSE(fixture.proposed.has_value());
  EXPECT_EQ(fixture.toast(), "Finish the scan before saving it.");
  EXPECT_TRUE(std::filesystem::is_empty(fixture.folder));
}

}  // namespace
}  // namespace quorrel
