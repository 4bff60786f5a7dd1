/*
 * Checks a preview request on its way through QuickLookCoordinator: find the registered root that
 * holds the item, start access to it, read the file's facts, ask about a download where needed,
 * show the panel and report an outcome. A fake reader can be held shut to keep a request pending,
 * and a recording presenter stands in for the panel, its alerts and its questions. Outcomes arrive
 * by way of a MainQueue, so a test starts a request, changes something and drains until the
 * outcome is set. The last test runs the app's own reader on real files.
 */
#include "Quorrel/viewer/browsers/QuickLookCoordinator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/access/SecurityScopeAccessController.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using QuickLookOutcome = QuickLookRequestOutcome;
using Snapshot = QuickLookResourceSnapshot;
using ReadAnswer = std::expected<Snapshot, QuickLookReadError>;

Snapshot readableFile() {
  Snapshot snapshot;
  snapshot.isReachable = true;
  snapshot.isReadable = true;
  return snapshot;
}

// A reader that answers what the test set, after the test opens its gate when it is closed.
struct GatedReader {
  // read blocks on a thread other than the test's, which goes on draining the queue while the gate
  // is closed. The lock and the condition carry the change of isOpen from one thread to the other.
  std::mutex lock;
  std::condition_variable opened;
  bool isOpen = true;
  int calls = 0;
  ReadAnswer answer = readableFile();

  ReadAnswer read(const std::string&) {
    std::unique_lock held(lock);
    // Counted before the wait, so a read held at the gate counts too.
    ++calls;
    // Waiting releases the lock, which lets setOpen take it. With the gate already open the wait
    // returns at once.
    opened.wait(held, [&] { return isOpen; });
    return answer;
  }
  void setOpen(bool open) {
    {
      // The flag changes under the lock, so a read cannot find the gate closed and then miss the
      // notice just before it goes to sleep.
      const std::scoped_lock held(lock);
      isOpen = open;
    }
    // Wakes all waiters, since a superseded read and the one that replaced it may be held at the
    // same time.
    opened.notify_all();
  }
};

struct RecordingPresenter final : QuickLookPresenter {
  std::vector<std::string> shown;
  std::vector<QuickLookFailure> alerts;
  int closes = 0;
  bool visible = false;
  bool showWorks = true;
  std::optional<bool> downloadAnswer = true;  // none: the question stays open
  std::vector<std::string> questions;

  bool showPanel(const std::string& path) override {
    shown.push_back(path);
    visible = showWorks;
    return showWorks;
  }
  bool isPanelVisible() const override { return visible; }
  void closePanel() override {
    ++closes;
    visible = false;
  }
  void alertFailure(QuickLookFailure failure) override { alerts.push_back(failure); }
  void confirmDownload(const std::string& path, std::function<void(bool)> answer) override {
    questions.push_back(path);
    if (downloadAnswer) {
      // The answer comes inside the call itself, so the coordinator is called back before
      // confirmDownload returns.
      answer(*downloadAnswer);
    }
  }
};

class QuickLookCoordinatorTest : public ::testing::Test {
 protected:
  // The gate opens first, so a read still held can finish and its thread is not left blocked. The
  // coordinator goes next, while accessLog still exists: that member is declared after it and
  // would otherwise be destroyed before it. The last drain runs what is still posted.
  void TearDown() override {
    reader->setOpen(true);
    coordinator.reset();
    queue.drain();
  }

  // Registers `root` with a context whose access starts and stops are logged as "+root"/"-root".
  void registerRoot(const std::string& root) {
    // Starts from the live API and replaces the two access calls alone. Starting always succeeds
    // here, so a refusal in these tests has another cause.
    SecurityScopedResourceAPI api = SecurityScopedResourceAPI::live();
    api.startAccessing = [this](const std::string& url) {
      accessLog.push_back("+" + url);
      return true;
    };
    api.stopAccessing = [this](const std::string& url) { accessLog.push_back("-" + url); };
    const auto controller = std::make_shared<SecurityScopeAccessController>(api);
    coordinator->setAccessContext(std::make_shared<OperationAccessContext>(OperationAccessContext::SecurityScoped{
                                      controller, AuthorizedRoot({"resource:" + root}, root, root, std::nullopt)}),
                                  root);
  }

  std::optional<QuickLookOutcome> start(const std::string& path) {
    // The callback shares this slot, so an outcome that comes long after the call, even during
    // TearDown, still has a place to land. The value returned below is set only if the request
    // ended within the call.
    auto outcome = std::make_shared<std::optional<QuickLookOutcome>>();
    outcomes.push_back(outcome);
    coordinator->preview(path, [outcome](const QuickLookOutcome& ended) { *outcome = ended; });
    return *outcome;
  }

  QuickLookOutcome previewed(const std::string& path) {
    start(path);
    const auto outcome = outcomes.back();
    // The wait has a limit, so a request that never ends fails the test instead of hanging it.
    EXPECT_TRUE(queue.drainUntil([&] { return outcome->has_value(); }, std::chrono::seconds(20)))
        << "the preview of " << path << " never ended";
    // After a timeout the slot is empty; the fallback avoids reading it, and the expectation above
    // has already failed.
    return outcome->value_or(QuickLookOutcome::superseded());
  }

  MainQueue queue;
  ManualClock clock;
  std::shared_ptr<GatedReader> reader = std::make_shared<GatedReader>();
  std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
  // The lambda holds its own share of the reader, so a read still running on its thread keeps the
  // gate alive even once the fixture is gone.
  std::shared_ptr<QuickLookCoordinator> coordinator = QuickLookCoordinator::make(
      queue, [reader = reader](const std::string& path) { return reader->read(path); }, presenter, clock);
  std::vector<std::string> accessLog;
  std::vector<std::shared_ptr<std::optional<QuickLookOutcome>>> outcomes;
};

TEST_F(QuickLookCoordinatorTest, TheLongestRegisteredRootHoldingTheItemGivesTheLease) {
  EXPECT_EQ(QuickLookCoordinator::rootKey("/"), "/");
  // The key drops doubled slashes, dot parts and a trailing slash, so /data/ and /data name the
  // same root.
  EXPECT_EQ(QuickLookCoordinator::rootKey("/Volumes//Data/./"), "/Volumes/Data");

  EXPECT_EQ(previewed("/data/file"), QuickLookOutcome::failed(QuickLookFailure::accessUnavailable));
  EXPECT_EQ(reader->calls, 0) << "no root: refused before any read";

  registerRoot("/");
  registerRoot("/data");
  registerRoot("/data/folder/");
  struct Case {
    std::string item;
    std::string root;
  };
  // Among the roots that hold an item the longest wins, and holding goes by whole components:
  // /data/folderish begins with the text /data/folder but belongs to /data. A root also holds
  // itself, and / takes what no other root does.
  for (const Case& each : {Case{"/data/folder/a.txt", "/data/folder"}, Case{"/data/folder", "/data/folder"},
                           Case{"/data/folderish", "/data"}, Case{"/data", "/data"}, Case{"/elsewhere/b", "/"}}) {
    accessLog.clear();
    EXPECT_EQ(previewed(each.item), QuickLookOutcome::presented()) << each.item;
    // The last entry is a start because the preview on show keeps its lease; a stop logged for the
    // preview before it must come earlier.
    EXPECT_EQ(accessLog.back(), "+" + each.root) << each.item;
  }
  EXPECT_EQ(presenter->shown.back(), "/elsewhere/b");
  EXPECT_TRUE(presenter->alerts.size() == 1) << "only the unregistered item was refused";
}

TEST_F(QuickLookCoordinatorTest, EveryFailureIsReportedOnceAndEndsTheLease) {
  registerRoot("/data");
  // A default snapshot is not reachable, which gives missing. An isReadable without a value is a
  // different matter: below, unknown readability does not stop the preview, only a plain false
  // does.
  Snapshot gone;
  Snapshot locked = readableFile();
  locked.isReadable = false;
  Snapshot unknownReadability = readableFile();
  unknownReadability.isReadable.reset();
  struct Case {
    ReadAnswer answer;
    bool panelWorks;
    QuickLookOutcome expected;
  };
  // A read refused for lack of permission ends as unreadable, like a snapshot that says so itself;
  // a read that is unavailable ends as metadataUnavailable.
  const std::vector<Case> cases{
      {gone, true, QuickLookOutcome::failed(QuickLookFailure::missing)},
      {locked, true, QuickLookOutcome::failed(QuickLookFailure::unreadable)},
      {std::unexpected(QuickLookReadError::permissionDenied), true, QuickLookOutcome::failed(QuickLookFailure::unreadable)},
      {std::unexpected(QuickLookReadError::unavailable), true, QuickLookOutcome::failed(QuickLookFailure::metadataUnavailable)},
      {readableFile(), false, QuickLookOutcome::failed(QuickLookFailure::panelUnavailable)},
      {unknownReadability, true, QuickLookOutcome::presented()},
  };
  for (const Case& each : cases) {
    presenter->alerts.clear();
    reader->answer = each.answer;
    presenter->showWorks = each.panelWorks;
    const QuickLookOutcome outcome = previewed("/data/item");
    EXPECT_EQ(outcome, each.expected);
    EXPECT_EQ(presenter->alerts.size(), outcome.failure ? 1U : 0U);
    if (outcome.failure) {
      EXPECT_EQ(presenter->alerts.front(), *outcome.failure);
    }
    EXPECT_EQ(coordinator->holdsLease(), outcome == QuickLookOutcome::presented()) << "a preview on show keeps its lease";
  }
}

TEST_F(QuickLookCoordinatorTest, AReadPastItsDeadlineCannotBeJudged) {
  registerRoot("/data");
  reader->setOpen(false);
  start("/data/hung");
  // The gate stays closed, so only the clock can end this request. Time moves one second per turn
  // with a drain after it, which gives posted work its chance to run in between. Going to twice
  // the deadline leaves room for a late start and still ends the loop if no answer comes.
  for (int second = 0; second <= 2 * QuickLookCoordinator::readDeadlineSeconds && !outcomes.back()->has_value();
       ++second) {
    clock.advance(std::chrono::seconds(1));
    queue.drainUntil([&] { return outcomes.back()->has_value(); }, std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(outcomes.back()->has_value()) << "the deadline never answered";
  EXPECT_EQ(*outcomes.back(), QuickLookOutcome::failed(QuickLookFailure::metadataUnavailable));
  EXPECT_FALSE(coordinator->holdsLease());
}

TEST_F(QuickLookCoordinatorTest, ANewerRequestSupersedesTheFirstSilentlyAfterEndingItsLease) {
  registerRoot("/data");
  reader->setOpen(false);
  start("/data/first");
  // One log entry shows that access for the first request has started, so there is a lease to end
  // when the second arrives.
  ASSERT_TRUE(queue.drainUntil([&] { return accessLog.size() == 1; }, std::chrono::seconds(5)));
  start("/data/second");
  // The swap happens inside the second call, as no drain comes before this check. The old lease
  // stops before the new one starts, even though both items lie under the same root.
  EXPECT_EQ(accessLog, (std::vector<std::string>{"+/data", "-/data", "+/data"}));
  // The gate is still closed here: the first request ends without waiting for its read to return.
  ASSERT_TRUE(queue.drainUntil([&] { return outcomes[0]->has_value(); }, std::chrono::seconds(20)));
  EXPECT_EQ(*outcomes[0], QuickLookOutcome::superseded());
  reader->setOpen(true);
  ASSERT_TRUE(queue.drainUntil([&] { return outcomes[1]->has_value(); }, std::chrono::seconds(20)));
  EXPECT_EQ(*outcomes[1], QuickLookOutcome::presented());
  EXPECT_EQ(presenter->shown, std::vector<std::string>{"/data/second"});
  EXPECT_TRUE(presenter->alerts.empty());
  EXPECT_EQ(coordinator->numberOfPreviewItems(), 1U);
  EXPECT_EQ(coordinator->previewItem(0), "/data/second");
  EXPECT_EQ(coordinator->previewItem(1), std::nullopt);
}

TEST_F(QuickLookCoordinatorTest, RemovingTheRootClosesThePanelEndsTheLeaseAndSilencesItsRequest) {
  registerRoot("/data");
  registerRoot("/other");
  EXPECT_EQ(previewed("/data/shown"), QuickLookOutcome::presented());
  coordinator->removeAccessContext("/other/");
  EXPECT_EQ(presenter->closes, 0) << "another root's removal leaves the preview";
  coordinator->removeAccessContext("/data/");
  EXPECT_EQ(presenter->closes, 1);
  EXPECT_EQ(accessLog.back(), "-/data");
  EXPECT_FALSE(coordinator->hasAccessContext("/data"));

  registerRoot("/data");
  // Now the root goes while a request is still pending. The gate opens only after the removal, so
  // the read that then finishes must not turn the outcome into presented or into a failure with an
  // alert.
  reader->setOpen(false);
  start("/data/pending");
  coordinator->removeAccessContext("/data");
  reader->setOpen(true);
  ASSERT_TRUE(queue.drainUntil([&] { return outcomes.back()->has_value(); }, std::chrono::seconds(20)));
  EXPECT_EQ(*outcomes.back(), QuickLookOutcome::superseded());
  EXPECT_TRUE(presenter->alerts.empty());
  EXPECT_EQ(accessLog.back(), "-/data");
}

TEST_F(QuickLookCoordinatorTest, ACloudFileNotOnDiskAsksFirstAndARefusalEndsTheLease) {
  struct Case {
    bool isDirectory;
    bool isUbiquitous;
    bool inCloudStorage;
    std::optional<CloudDownloadingStatus> status;
    bool asks;
  };
  using Status = CloudDownloadingStatus;
  // A known status decides before the flags: notDownloaded asks, while downloaded and current do
  // not, even for an item in cloud storage. Without a status, a ubiquitous or cloud-stored file
  // asks, but a directory in cloud storage does not.
  for (const Case& each : {Case{false, false, false, std::nullopt, false}, Case{false, true, false, std::nullopt, true},
                           Case{false, false, true, std::nullopt, true}, Case{true, false, true, std::nullopt, false},
                           Case{false, true, false, Status::notDownloaded, true},
                           Case{false, true, true, Status::downloaded, false},
                           Case{false, true, true, Status::current, false}}) {
    Snapshot snapshot = readableFile();
    snapshot.isDirectory = each.isDirectory;
    snapshot.isUbiquitousItem = each.isUbiquitous;
    snapshot.isInCloudStorage = each.inCloudStorage;
    snapshot.downloadingStatus = each.status;
    EXPECT_EQ(snapshot.requiresDownloadConfirmation(), each.asks)
        << each.isDirectory << each.isUbiquitous << each.inCloudStorage;
  }

  registerRoot("/data");
  Snapshot placeholder = readableFile();
  placeholder.isReadable = false;  // asked even so: the download would make it readable
  placeholder.downloadingStatus = Status::notDownloaded;
  reader->answer = placeholder;
  presenter->downloadAnswer = false;
  EXPECT_EQ(previewed("/data/cloud.pdf"), QuickLookOutcome::cancelledDownload());
  EXPECT_EQ(presenter->questions, std::vector<std::string>{"/data/cloud.pdf"});
  EXPECT_TRUE(presenter->alerts.empty());
  EXPECT_FALSE(coordinator->holdsLease());

  std::vector<std::string> asked;
  // The reader still answers with the unreadable placeholder. After a yes the item is presented
  // all the same, so isReadable is not held against it once the download is agreed.
  coordinator->setHooks({.confirmation = [&](const std::string& path, std::function<void(bool)> answer) {
                           asked.push_back(path);
                           answer(true);
                         },
                         .presentation = [](const std::string&) { return true; },
                         .feedback = {}});
  EXPECT_EQ(previewed("/data/cloud.pdf"), QuickLookOutcome::presented());
  EXPECT_EQ(asked.size(), 1U);
  EXPECT_EQ(presenter->questions.size(), 1U) << "the hook replaced the presenter's question";
}

TEST(QuickLookResourceSnapshotTest, TheAppsReaderTellsFactsWithoutFollowingALink) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("quick-look-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of this statement, so the five bytes are written before
  // the reader looks.
  std::ofstream(folder / "notes.txt") << "hello";
  // The target is never created. A reader that followed the link would find nothing, while one
  // that looks at the link itself reports it as reachable.
  std::filesystem::create_symlink(folder / "nowhere", folder / "dangling");

  const auto file = readQuickLookResourceSnapshot((folder / "notes.txt").string());
  ASSERT_TRUE(file.has_value());
  EXPECT_TRUE(file->isReachable);
  EXPECT_EQ(file->isReadable, true);
  EXPECT_EQ(file->logicalSize, 5);
  EXPECT_FALSE(file->requiresDownloadConfirmation());
  EXPECT_TRUE(readQuickLookResourceSnapshot(folder.string())->isDirectory);
  EXPECT_TRUE(readQuickLookResourceSnapshot((folder / "dangling").string())->isReachable);
  EXPECT_FALSE(readQuickLookResourceSnapshot((folder / "gone").string())->isReachable);
  // A path below a plain file fails with another system error than a missing name does. Both must
  // come back as a snapshot that is not reachable, not as a read error.
  EXPECT_FALSE(readQuickLookResourceSnapshot((folder / "notes.txt" / "below").string())->isReachable);
  EXPECT_EQ(fromRawValue<QuickLookFailure>("quick_look_panel_unavailable"), QuickLookFailure::panelUnavailable);
  EXPECT_EQ(fromRawValue<QuickLookFailure>("quick_look"), std::nullopt);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quorrel
