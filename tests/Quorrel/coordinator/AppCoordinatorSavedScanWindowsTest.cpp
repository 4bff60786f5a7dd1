/*
 * Checks the windows that the coordinator opens for saved scans and for duplicate analysis. Saved
 * scans go through the real file runner and codec: a file is written to a temporary folder,
 * opened, and its answer awaited on the queue, while fake windows record what they are asked.
 * Duplicates windows reach their viewer through a link, which the tests follow as the viewer
 * closes, opens again and its scan is released. The fixture's vectors keep windows, links and
 * viewers in the order they were made, so index 0 is the first and index 1 its successor.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <unistd.h>

#include "core/documents/savedscan/SavedScanDocumentCodec.h"
#include "tests/Quorrel/coordinator/CoordinatorFixture.h"
#include "tests/Quorrel/coordinator/FakeViewer.h"
#include "tests/Quorrel/duplicates/FakeDuplicateAnalysisViewer.h"
#include "tests/core/documents/savedscan/SavedScanTestSupport.h"

namespace quorrel::testing {
namespace {

using namespace std::chrono_literals;

// A saved-scan or duplicates window that records what it was asked.
class FakeCoordinatedWindow final : public CoordinatedWindow {
 public:
  void bringToFront() override { calls.push_back("front"); }
  void closeWindow() override {
    calls.push_back("close");
    userClosed();
  }
  void setOnWindowWillClose(std::function<void()> closed) override { onClose = std::move(closed); }
  void userClosed() {
    if (onClose) {
      // The callback is taken out before it is called, so it runs once even if the window is told
      // to close again from within it.
      std::exchange(onClose, nullptr)();
    }
  }
  std::vector<std::string> calls;
  std::function<void()> onClose;
};

// The coordinator with the real saved-scan runner over files in a folder of the test's own, and
// fake windows: saved scans record their document, duplicates windows their link.
class AppCoordinatorSavedScanWindowsTest : public CoordinatorFixture {
 protected:
  AppCoordinatorSavedScanWindowsTest() {
    std::filesystem::create_directories(folder);
    services.savedScanFiles = SavedScanFileOperation::make(queue, [this](SavedScanFileOperationKind kind) {
      // The runner reports each panel by its kind, which lets the tests tell an open or a save
      // that began from one that was refused before.
      panels.push_back(std::string(rawValue(kind)));
      return [] {};
    });
    services.makeSavedScanWindow = [this](PreparedSavedScanImport prepared) {
      savedLabels.push_back(prepared.imported.document().sourceRoot.label);
      auto window = std::make_shared<FakeCoordinatedWindow>();
      savedWindows.push_back(window);
      return window;
    };
    services.makeDuplicateAnalysisWindow = [this](const std::string&, std::shared_ptr<DuplicateAnalysisViewerLink> link) {
      auto window = std::make_shared<FakeCoordinatedWindow>();
      duplicateWindows.push_back(window);
      links.push_back(std::move(link));
      return window;
    };
    services.makeViewerWindow = [this](ViewerWindowRequest request) {
      auto viewer = std::make_shared<FakeViewer>(request.actor, request.rootPath);
      // The model is what a duplicates window's link should lead to, so each viewer gets one of
      // its own to compare with.
      viewer->model = std::make_shared<FakeDuplicateAnalysisViewer>();
      viewers.push_back(viewer);
      return viewer;
    };
  }
  ~AppCoordinatorSavedScanWindowsTest() override { std::filesystem::remove_all(folder); }

  std::string write(const std::string& name, const std::string& text) {
    const std::string path = folder + "/" + name;
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the path is returned.
    std::ofstream(path) << text;
    return path;
  }
  std::string writeDocument(const std::string& name) {
    const std::string path = folder + "/" + name;
    // EXPECT is used because the ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(SavedScanDocumentCodec::write(sampleDocument(), path, SavedScanImportPolicy::defaultPolicy()));
    return path;
  }
  // The sample document as a later format would write it.
  static std::string newerSchemaText() {
    std::string text = *SavedScanDocumentCodec::encode(sampleDocument(), SavedScanImportPolicy::defaultPolicy());
    const std::string current = "\"schemaVersion\":1";
    const auto at = text.find(current);
    // Without this check, a changed spelling in the encoder would leave the text at version 1, and
    // the test would no longer try a newer format.
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos ? text : text.replace(at, current.size(), "\"schemaVersion\":2");
  }
  // Opens and waits for the answer.
  bool open(const std::string& path) {
    // Empty means that no answer has come yet, which a plain bool could not tell from a refusal.
    std::optional<bool> opened;
    coordinator->openSavedScan(path, SavedScanImportPolicy::defaultPolicy(), [&](bool answer) { opened = answer; });
    EXPECT_TRUE(queue.drainUntil([&] { return opened.has_value(); }, 20s));
    return opened.value_or(false);
  }

  // The process id and the test name keep tests that run side by side out of each other's files.
  // The member is initialized before the constructor body runs, which creates the folder.
  const std::string folder =
      std::filesystem::temp_directory_path().string() + "/quorrel-saved-windows-" + std::to_string(getpid()) + "-" +
      ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::vector<std::string> panels;
  std::vector<std::string> savedLabels;
  std::vector<std::shared_ptr<FakeCoordinatedWindow>> savedWindows;
  std::vector<std::shared_ptr<FakeCoordinatedWindow>> duplicateWindows;
  std::vector<std::shared_ptr<DuplicateAnalysisViewerLink>> links;
  std::vector<std::shared_ptr<FakeViewer>> viewers;
};

TEST_F(AppCoordinatorSavedScanWindowsTest, TheSameDocumentTwiceShowsOneWindowUntilItCloses) {
  make().start();
  const std::string path = writeDocument("a.quorrelscan");
  std::optional<bool> first;
  // The call is made directly and not through open(), because the state between the request and
  // its answer is checked next.
  coordinator->openSavedScan(path, SavedScanImportPolicy::defaultPolicy(), [&](bool answer) { first = answer; });
  EXPECT_TRUE(coordinator->isOpeningSavedScan());
  ASSERT_TRUE(queue.drainUntil([&] { return first.has_value(); }, 20s));
  EXPECT_TRUE(*first);
  EXPECT_FALSE(coordinator->isOpeningSavedScan());
  EXPECT_TRUE(open(path));
  EXPECT_EQ(savedLabels, std::vector<std::string>{"Projects"});
  // The second open brought the same window to the front again.
  EXPECT_EQ(savedWindows[0]->calls, (std::vector<std::string>{"front", "front"}));
  EXPECT_EQ(panels, (std::vector<std::string>{"open", "open"})) << "the second open read the file again";

  // Closing runs the callback the coordinator has set, and that is what removes its entry for the
  // document.
  savedWindows[0]->userClosed();
  EXPECT_TRUE(coordinator->savedScanViewerControllers().empty());
  EXPECT_TRUE(open(path));
  EXPECT_EQ(savedWindows.size(), 2U) << "closed, then opened again: a new window";
}

TEST_F(AppCoordinatorSavedScanWindowsTest, FailuresLeaveTheirSentenceAndNoWindow) {
  make().start();
  // An empty file, a document that lacks its contents and a missing file share the general
  // sentence. A newer format and a path that is a folder each get their own.
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {write("empty.quorrelscan", ""),
       "The scan could not be opened. Check that the file is available and the location allows access."},
      {write("v2.quorrelscan", newerSchemaText()), "This saved scan uses a format this version of Quorrel cannot open."},
      {write("bad.quorrelscan", R"({"schemaVersion": 1})"),
       "The scan could not be opened. Check that the file is available and the location allows access."},
      {folder, "Choose a regular Quorrel saved-scan file."},
      {folder + "/missing.quorrelscan",
       "The scan could not be opened. Check that the file is available and the location allows access."},
  };
  for (const auto& entry : cases) {
    EXPECT_FALSE(open(entry.path)) << entry.path;
    EXPECT_EQ(coordinator->authorizationErrorMessage(), entry.message) << entry.path;
    // A slot left taken would make the next case fail with the message for a busy runner.
    EXPECT_FALSE(services.savedScanFiles->isRunning()) << "the slot is freed";
  }
  EXPECT_TRUE(savedWindows.empty());
}

TEST_F(AppCoordinatorSavedScanWindowsTest, AnOpenDuringASaveIsRefusedWithoutAPanel) {
  make().start();
  // The save waits on this promise, so it is certain to be running when the open is tried.
  std::promise<void> release;
  std::optional<SavedScanFileResult<void>> saved;
  services.savedScanFiles->perform<void>(
      SavedScanFileOperationKind::save, folder + "/s.quorrelscan", true, SavedScanFileAccess::securityScoped(),
      [held = release.get_future().share()](const std::string&) -> SavedScanFileResult<void> {
        // The wait takes place outside the main queue; on it, the drain inside open() could not go
        // on. The future is shared because a callable kept in a std::function must be copyable.
        held.wait();
        return {};
      },
      [&](SavedScanFileResult<void> result) { saved = result; });

  EXPECT_FALSE(open(writeDocument("a.quorrelscan")));
  EXPECT_EQ(coordinator->authorizationErrorMessage(),
            "Another saved scan is being opened or saved. Wait for it to finish, then try again.");
  EXPECT_EQ(panels, std::vector<std::string>{"save"});
  // The save is let go and its result awaited, because its callback writes to a local variable of
  // this test.
  release.set_value();
  EXPECT_TRUE(queue.drainUntil([&] { return saved.has_value(); }, 20s));
}

TEST_F(AppCoordinatorSavedScanWindowsTest, TheDuplicatesWindowFollowsItsRootsViewer) {
  make().start();
  coordinator->presentViewerWindow(localFolder("/a"), AnalyticsEvent::ScanSource::menu, std::nullopt);
  queue.drain();
  coordinator->duplicateWindows().showDuplicateAnalysisWindow("/a");
  coordinator->duplicateWindows().showDuplicateAnalysisWindow("/a");
  ASSERT_EQ(duplicateWindows.size(), 1U) << "asked twice: one window";
  EXPECT_EQ(duplicateWindows[0]->calls, (std::vector<std::string>{"front", "front"}));
  // The link was made while the viewer was already open, so it leads to the viewer's model from
  // the beginning.
  EXPECT_EQ(links[0]->viewer(), viewers[0]->model);

  viewers[0]->windowWillClose();
  EXPECT_EQ(links[0]->viewer(), nullptr) << "the viewer closed: the window stays, linked to nothing";
  EXPECT_TRUE(coordinator->duplicateWindows().duplicateAnalysisWindowControllers().contains("/a"));

  coordinator->presentViewerWindow(localFolder("/a"), AnalyticsEvent::ScanSource::menu, std::nullopt);
  queue.drain();
  ASSERT_EQ(viewers.size(), 2U);
  // It is still the first link: the window was not made again, its link just leads to the second
  // viewer now.
  EXPECT_EQ(links[0]->viewer(), viewers[1]->model) << "the viewer opened again: linked again";

  // Closing the viewer left the duplicates window open, but releasing the scan must close it, and
  // this is checked without a drain.
  coordinator->releaseScan("/a", "gone", false, false);
  EXPECT_EQ(duplicateWindows[0]->calls.back(), "close") << "a released scan takes its duplicates window along";
  EXPECT_TRUE(coordinator->duplicateWindows().duplicateAnalysisWindowControllers().empty());
}

TEST_F(AppCoordinatorSavedScanWindowsTest, ShutDownClosesEveryDuplicatesWindow) {
  make().start();
  // Neither root has a viewer or a runtime here, so shutdown has to find these windows by itself.
  coordinator->duplicateWindows().showDuplicateAnalysisWindow("/a");
  coordinator->duplicateWindows().showDuplicateAnalysisWindow("/b");
  bool done = false;
  coordinator->shutDown([&] { done = true; });
  queue.drain();
  EXPECT_TRUE(done);
  // This makes sure the loop below has two windows to check and does not pass on an empty list.
  ASSERT_EQ(duplicateWindows.size(), 2U);
  for (const auto& window : duplicateWindows) {
    EXPECT_EQ(window->calls.back(), "close");
  }
  EXPECT_TRUE(coordinator->duplicateWindows().duplicateAnalysisWindowControllers().empty());
}

}  // namespace
}  // namespace quorrel::testing
