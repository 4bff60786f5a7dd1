/*
 * Runs a preview coordinator against a real temporary folder and a presenter that merely records
 * what it is told. A request ends by calling back with an outcome, and the fixture's helper drains
 * the main queue until that has happened. The tests compare this outcome with the recorded
 * presentations, failures and closes. The folder becomes previewable when its access context is
 * set, and stops being so when that context is removed.
 */
#include "Quorrel/browsers/QuickLookCoordinator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

struct RecordingPresenter final : QuickLookPresenter {
  std::vector<std::string> shown;
  std::vector<QuickLookFailure> failures;
  int closes = 0;
  void present(const QuickLookItem& item) override { shown.push_back(item.path); }
  void reportFailure(QuickLookFailure failure) override { failures.push_back(failure); }
  void close() override { ++closes; }
};

class QuickLookCoordinatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side in separate folders. Tests within
    // one process share the path, so TearDown has to empty it between them.
    root = std::filesystem::temp_directory_path() / ("quick-look-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    std::ofstream(root / "notes.txt") << "hello";
    coordinator->setAccessContext(std::make_shared<OperationAccessContext>(), root.string() + "/");
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  // Previews `path` and waits (bounded) for the request to end.
  QuickLookCoordinator::Outcome previewed(const std::string& path) {
    std::optional<QuickLookCoordinator::Outcome> outcome;
    coordinator->preview(path, [&](QuickLookCoordinator::Outcome ended) { outcome = ended; });
    EXPECT_TRUE(queue.drainUntil([&] { return outcome.has_value(); }, std::chrono::seconds(20)))
        << "the preview of " << path << " never ended";
    // Without an outcome the expectation above has already failed, so this value just lets the
    // helper return.
    return outcome.value_or(QuickLookCoordinator::Outcome::superseded);
  }

  // The order of these members matters: the coordinator's initialiser uses the queue and the
  // presenter, so both must be declared before it.
  MainQueue queue;
  std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
  std::shared_ptr<QuickLookCoordinator> coordinator = QuickLookCoordinator::make(
      queue, [](const std::string& path, const ScanIOControl&) { return readQuickLookItemFacts(path); }, presenter);
  std::filesystem::path root;
};

TEST_F(QuickLookCoordinatorTest, RootsAreKeyedStandardisedWithoutATrailingSlash) {
  EXPECT_EQ(QuickLookCoordinator::rootKey("/"), "/");
  EXPECT_EQ(QuickLookCoordinator::rootKey("/Volumes/Data/"), "/Volumes/Data");
  EXPECT_EQ(QuickLookCoordinator::rootKey("/Volumes//Data/./"), "/Volumes/Data");
  EXPECT_TRUE(coordinator->hasAccessContext(root.string()));
}

TEST_F(QuickLookCoordinatorTest, PresentsAnItemUnderAnOpenRootAndExplainsEveryRefusal) {
  EXPECT_EQ(previewed((root / "notes.txt").string()), QuickLookCoordinator::Outcome::presented);
  EXPECT_EQ(presenter->shown, std::vector<std::string>{(root / "notes.txt").string()});

  EXPECT_EQ(previewed((root / "gone.txt").string()), QuickLookCoordinator::Outcome::failed);
  // For a root ending in "quick-look-42" this asks for "quick-look-42x/notes.txt", which a bare
  // string-prefix check would accept.
  EXPECT_EQ(previewed(root.string() + "x/notes.txt"), QuickLookCoordinator::Outcome::failed)
      << "a sibling that shares the root's name is not under it";
  EXPECT_EQ(presenter->failures,
            (std::vector{QuickLookFailure::missing, QuickLookFailure::accessUnavailable}));
}

TEST_F(QuickLookCoordinatorTest, ANewerRequestSupersedesAndRemovingTheRootClosesThePreview) {
  std::optional<QuickLookCoordinator::Outcome> first;
  // Nothing drains the queue between this request and the next, so the first has not ended when
  // the second replaces it.
  coordinator->preview((root / "notes.txt").string(), [&](QuickLookCoordinator::Outcome ended) { first = ended; });
  EXPECT_EQ(previewed(root.string()), QuickLookCoordinator::Outcome::presented);
  ASSERT_TRUE(queue.drainUntil([&] { return first.has_value(); }, std::chrono::seconds(20)));
  EXPECT_EQ(first, QuickLookCoordinator::Outcome::superseded);
  EXPECT_EQ(presenter->shown, std::vector<std::string>{root.string()});

  coordinator->removeAccessContext(root.string() + "/");
  EXPECT_EQ(presenter->closes, 1);
  // The file is still on disk, so this failure comes from the removed access context.
  EXPECT_EQ(previewed((root / "notes.txt").string()), QuickLookCoordinator::Outcome::failed);
}

}  // namespace
}  // namespace quorrel
