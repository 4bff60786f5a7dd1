/*
 * Drives the duplicates window offscreen, from its first look through a finished search to the
 * frame it remembers. The fixture connects a real coordinator to a fake host, and the
 * coordinator's tasks are held in a vector until a test runs them. A finished search therefore
 * takes fixed steps: start the job, run the held tasks, then settle the queue so that the window
 * sees the result. The runner hands back a prepared result, so no file is read.
 */
#include "Quorrel/duplicates/ui/DuplicateAnalysisWindowController.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "Quorrel/duplicates/ui/DuplicateWindowStyle.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/duplicates/DuplicateGroupFixtures.h"
#include "tests/Quorrel/duplicates/FakeDuplicateAnalysisHost.h"

namespace quorrel::testing {
namespace {

// Fails every lookup, which makes the window treat each listed path as a file that is gone.
class NoFilesReader final : public DuplicateFileMetadataReading {
 public:
  std::expected<DuplicatePathObservation, DuplicateFileReaderError> metadata(const std::string&) const override {
    return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
  }
};

class DuplicateAnalysisWindowTest : public ::testing::Test {
 protected:
  DuplicateAnalysisWindowTest() {
    ensureOffscreenApplication();
    DuplicateAnalysisCoordinator::Runners runners;
    // Copies the fixture's result at the moment the task runs, so a test can change the result up
    // to then. It takes no notice of the tree, the root or the stop token.
    runners.single = [this](const IndexNode&, const std::string&, const DuplicateAnalysisConfiguration&,
                            const DuplicateAnalysisCoordinator::ProgressHandler&,
                            std::stop_token) -> DuplicateAnalysisCoordinator::Outcome { return result; };
    // Nothing runs here. A job stays pending until the test takes its task out and calls it.
    runners.executor = [this](Task run) { held.push_back(std::move(run)); };
    jobs = DuplicateAnalysisCoordinator::make(queue, clock, std::move(runners));
    host = std::make_shared<FakeDuplicateAnalysisHost>(jobs);
    host->addReadyRoot("/data/Fotos été");
  }
  // Work still in flight may refer to the fixture through the captured pointer, so it is settled
  // while the members exist.
  ~DuplicateAnalysisWindowTest() override { settleBackgroundWork(queue); }

  // Every window made in one test shares the same defaults, which is how a second window can find
  // the frame that the first one saved.
  std::unique_ptr<DuplicateAnalysisWindowController> makeWindow() {
    return std::make_unique<DuplicateAnalysisWindowController>(
        DuplicateAnalysisWindowController::Services{.mainQueue = queue,
                                                    .host = host,
                                                    .metadataReader = std::make_shared<NoFilesReader>(),
                                                    .defaults = defaults},
        "/data/Fotos été", std::make_shared<DuplicateAnalysisViewerLink>());
  }
  // Looks a widget up by object name and type, and returns null when none matches. A renamed part
  // would make the unchecked uses below dereference null.
  template <class Widget>
  Widget* part(const DuplicateAnalysisWindowController& controller, const char* name) {
    return controller.window()->findChild<Widget*>(QString::fromUtf8(name));
  }

  MainQueue queue;
  ManualClock clock;
  std::vector<Task> held;
  // One group of two objects: a.jpg alone, then b.jpg and c.jpg as two links to a single object.
  // The second argument of the allocation, 1,000,000 bytes, is what the headline shows as 1 MB.
  DuplicateAnalysisResult result = DuplicateAnalysisResult::make(
      "/data/Fotos été",
      {duplicateTestGroup("duplicate-000001", 1'000'000, {{{"/data/Fotos été/a.jpg"}},
                                                          {{"/data/Fotos été/b.jpg", "/data/Fotos été/c.jpg"}}},
                          DuplicatePhysicalAllocation{0, 1'000'000})},
      {});
  std::shared_ptr<DuplicateAnalysisCoordinator> jobs;
  std::shared_ptr<FakeDuplicateAnalysisHost> host;
  std::shared_ptr<UserDefaults> defaults = UserDefaults::open("duplicates-window-test", {});
};

TEST_F(DuplicateAnalysisWindowTest, AFreshWindowIntroducesTheSearch) {
  const auto controller = makeWindow();
  QWidget* window = controller->window();
  // The two escapes are Unicode isolates around the path. They keep a path in right-to-left script
  // from reordering the rest of the title.
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Verified Duplicates \u2014 \u2068/data/Fotos été\u2069"));
  EXPECT_EQ(window->minimumSize(), QSize(780, 560));
  EXPECT_EQ(window->size(), QSize(1040, 720));
  // The window has to be shown before the visibility checks, because a child of a hidden window
  // never counts as visible.
  controller->bringToFront();
  EXPECT_TRUE(part<QWidget>(*controller, "duplicates.status.not-analyzed")->isVisible());
  EXPECT_EQ(part<QComboBox>(*controller, "duplicates.minimum-size")->currentText(), QStringLiteral("1 MB"));
  auto* start = part<QPushButton>(*controller, "duplicates.start");
  EXPECT_EQ(start->text(), QStringLiteral("Start Analysis"));
  EXPECT_TRUE(start->isEnabled());
  EXPECT_TRUE(part<QWidget>(*controller, "duplicates.introduction")->isVisible());
  // The chip's name is made from the root path: the leading slash is absent, and the slash and the
  // space inside appear as hyphens.
  EXPECT_NE(part<QWidget>(*controller, "duplicates.volume-chip.data-Fotos-été"), nullptr);
}

TEST_F(DuplicateAnalysisWindowTest, ACompletedSearchListsItsGroupsAndTheCopiesOfTheFirst) {
  const auto controller = makeWindow();
  controller->bringToFront();
  part<QPushButton>(*controller, "duplicates.start")->click();
  // The click only records a request in the fake host. An empty reply tells the window that the
  // start succeeded, and the test then starts the job itself.
  host->starts.at(0).reply(std::nullopt);
  jobs->startAnalysis(IndexNode("r", 0, Timestamp{}, NodeKind::directory, std::nullopt), "/data/Fotos été", 1,
                      std::nullopt, DuplicateAnalysisViewModel::configuration(1 << 20), nullptr);
  // The vector is emptied before the loop. A task that queues another one then appends to the new
  // vector and does not disturb the one being walked.
  for (Task& run : std::exchange(held, {})) {
    run();
  }
  // Delivers the outcome to the window. Without this the checks below could read the state from
  // before the job ended.
  settleBackgroundWork(queue);
  EXPECT_EQ(part<QPushButton>(*controller, "duplicates.start")->text(), QStringLiteral("Run Again"));
  EXPECT_EQ(part<QLabel>(*controller, "duplicates.reclaim-headline")->text(), QStringLiteral("1 MB can be freed"));
  EXPECT_EQ(part<DupSymbolLabel>(*controller, "duplicates.group-count")->text(), QStringLiteral("1 duplicate group"));
  auto* groups = part<QListWidget>(*controller, "duplicates.groups");
  ASSERT_EQ(groups->count(), 1);
  EXPECT_TRUE(groups->currentItem() != nullptr);
  auto* members = part<QTreeWidget>(*controller, "duplicates.members");
  ASSERT_EQ(members->topLevelItemCount(), 2);
  // The row counts objects and paths separately, as two links to one object take up its space only
  // once.
  EXPECT_TRUE(members->topLevelItem(1)->text(0).startsWith(QStringLiteral("1 file on disk \u00B7 2 linked paths")));
  EXPECT_EQ(members->topLevelItem(0)->text(1), QStringLiteral("Removed")) << "the re-check on show found no file";
  EXPECT_FALSE(part<QPushButton>(*controller, "duplicates.reveal")->isEnabled());
}

TEST_F(DuplicateAnalysisWindowTest, ClosingRemembersOneFrameForEveryRoot) {
  auto controller = makeWindow();
  bool closed = false;
  controller->setOnWindowWillClose([&] { closed = true; });
  controller->bringToFront();
  controller->window()->resize(900, 650);
  controller->closeWindow();
  EXPECT_TRUE(closed);
  const auto saved = defaults->stringValue(DuplicateAnalysisWindowController::frameKey);
  ASSERT_TRUE(saved.has_value());
  // The frame is stored as x, y, width and height with spaces between, so the size comes last. The
  // position is left open because the platform may choose it.
  EXPECT_TRUE(saved->ends_with(" 900 650")) << *saved;
  EXPECT_EQ(makeWindow()->window()->size(), QSize(900, 650));
}

TEST_F(DuplicateAnalysisWindowTest, AFrameKeptOnAScreenThatWentOpensOnTheScreenAtHand) {
  // The position lies far outside the offscreen screen. Only the position must be given up: the
  // size of 900 by 650 is still restored.
  defaults->set(std::string(DuplicateAnalysisWindowController::frameKey), std::string("5000 4000 900 650"));
  const auto controller = makeWindow();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(area.contains(controller->window()->pos())) << controller->window()->pos().x() << ","
                                                          << controller->window()->pos().y();
  EXPECT_EQ(controller->window()->size(), QSize(900, 650));
}

}  // namespace
}  // namespace quorrel::testing
