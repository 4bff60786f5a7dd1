/*
 * Checks the window that stands in for a scan that has not run yet or whose data was forgotten:
 * its texts, start button, showing, closing and hand-over to another controller. Controllers are
 * built from services(), and what they show is read from the window's children by object name.
 * adoptWindow and detachWindow move one QWidget between owners without reporting a close. A
 * looked-up scan date arrives later from background work, which the fixture settles before its
 * queue goes away.
 */
#include "Quorrel/app/ui/ScanPlaceholderWindowController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

#include <future>

#include "Quorrel/app/ui/ForgottenScanWindowController.h"
#include "Quorrel/viewer/content/ui/HostedQtWindow.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

// The name differs from the path, so the title, which shows the path, and the button's accessible
// name, which uses the name, cannot be mistaken for each other.
VolumeInfo placeholderVolume(ScanRootKind kind) {
  return VolumeInfo::make("/home/me/Photos", kind, "/", "Photos", true, false, false, true, "ext4", std::nullopt);
}

class ScanPlaceholderWindowControllerTest : public ::testing::Test {
 protected:
  ScanPlaceholderWindowControllerTest() { ensureOffscreenApplication(); }
  // The destructor body runs before the members are destroyed, so the queue is still there for the
  // last work to finish on.
  ~ScanPlaceholderWindowControllerTest() override { settleBackgroundWork(queue); }

  // Returns a new value on each call, so a test can set the harness flag or a menu bar maker
  // without touching another controller's services.
  ScanPlaceholderWindowController::Services services() {
    return {.mainQueue = queue, .settings = settings, .frames = std::nullopt, .makeRail = {}};
  }
  static QString text(const QWidget& window, const char* name) {
    // The label must exist in the window, as the result of findChild is used directly.
    return window.findChild<QLabel*>(QString::fromUtf8(name))->text();
  }

  MainQueue queue;
  std::shared_ptr<UserDefaults> settings = UserDefaults::open("placeholder-test", {});
};

TEST_F(ScanPlaceholderWindowControllerTest, SaysWhatTheSourceIsTitledByItsPath) {
  // For an unscanned root the status also depends on whether it is a folder or a volume; the
  // forgotten text speaks of the data alone.
  struct Case {
    ScanRootKind kind;
    ScanPlaceholderWindowController::Kind window;
    const char* status;
  };
  using Kind = ScanPlaceholderWindowController::Kind;
  for (const Case& c : {Case{ScanRootKind::directory, Kind::unscanned, "This folder hasn't been scanned yet."},
                        Case{ScanRootKind::volume, Kind::unscanned, "This volume hasn't been scanned yet."},
                        Case{ScanRootKind::volume, Kind::forgotten, "Scan data was forgotten to free memory."}}) {
    ScanPlaceholderWindowController controller(services(), placeholderVolume(c.kind), c.window, std::nullopt);
    controller.showWindow();
    EXPECT_EQ(controller.window()->windowTitle(), QStringLiteral("Quorrel \u2014 /home/me/Photos"));
    EXPECT_EQ(text(*controller.window(), "scan-placeholder.status"), QString::fromUtf8(c.status));
    // No lookup was passed in, so there is no date to show: the label exists but stays hidden.
    EXPECT_FALSE(controller.window()->findChild<QLabel*>(QStringLiteral("scan-placeholder.last-scanned"))->isVisible());
  }
}

TEST_F(ScanPlaceholderWindowControllerTest, StartScanByButtonOrReturnAsksOnceEach) {
  auto controller = makeForgottenScanWindowController(services(), placeholderVolume(ScanRootKind::volume));
  int asked = 0;
  controller->onStartScan = [&asked] { ++asked; };
  controller->showWindow();
  auto* button = controller->window()->findChild<QPushButton*>(QStringLiteral("scan-placeholder.start-scan"));
  EXPECT_EQ(button->accessibleName(), QStringLiteral("Start scan for Photos"));
  button->click();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // Return goes to the name label, not the button. A plain QLabel ignores the key, so Qt passes it
  // up through the parents, and the window has to answer it wherever the focus is. One click and
  // one Return make two requests.
  QApplication::sendEvent(controller->window()->findChild<QLabel*>(QStringLiteral("scan-placeholder.name")), &enter);
  EXPECT_EQ(asked, 2);
}

TEST_F(ScanPlaceholderWindowControllerTest, UnderTheTestHarnessOnlyTheForgottenScanWindowIsShown) {
  using Kind = ScanPlaceholderWindowController::Kind;
  for (const auto& [kind, shown] : {std::pair{Kind::unscanned, false}, std::pair{Kind::forgotten, true}}) {
    ScanPlaceholderWindowController::Services quiet = services();
    quiet.underTestHarness = true;
    ScanPlaceholderWindowController controller(std::move(quiet), placeholderVolume(ScanRootKind::volume), kind,
                                               std::nullopt);
    controller.showWindow();
    // bringToFront must respect the harness flag as well, or it would show the unscanned window
    // that showWindow kept hidden.
    controller.bringToFront();
    // The content is built either way; the flag affects only whether the window appears.
    EXPECT_NE(controller.window()->findChild<QPushButton*>(QStringLiteral("scan-placeholder.start-scan")), nullptr);
    EXPECT_EQ(controller.window()->isVisible(), shown);
  }
}

TEST_F(ScanPlaceholderWindowControllerTest, AMinimisedWindowAskedForAgainComesBack) {
  auto controller = makeForgottenScanWindowController(services(), placeholderVolume(ScanRootKind::volume));
  controller->showWindow();
  controller->window()->showMinimized();
  ASSERT_TRUE(controller->window()->isMinimized());
  controller->bringToFront();
  EXPECT_FALSE(controller->window()->isMinimized());
  EXPECT_TRUE(controller->window()->isVisible());
}

TEST_F(ScanPlaceholderWindowControllerTest, AdoptedWindowKeepsItsFrameTakesTheTitleAndDetachesWithoutAClose) {
  // The window has no parent, so its ownership has to be followed by hand: detach gives it to the
  // controller, detachWindow and take give it back, and the test deletes it at the end. `other`
  // only observes it.
  auto* other = new QWidget(nullptr, Qt::Window);
  // The position and size are checked after adoption and the width again after detaching, so
  // neither step may resize the window.
  other->setGeometry(30, 40, 1200, 700);
  ScanPlaceholderWindowController::Services withMenu = services();
  withMenu.makeMenuBar = [](QWidget& window) { return new QMenuBar(&window); };
  ScanPlaceholderWindowController controller(std::move(withMenu), placeholderVolume(ScanRootKind::volume),
                                             ScanPlaceholderWindowController::Kind::forgotten, std::nullopt);
  int closes = 0;
  controller.setOnWindowWillClose([&closes] { ++closes; });
  controller.adoptWindow(HostedQtWindow::detach(*other));
  EXPECT_EQ(controller.window(), other);
  EXPECT_EQ(other->windowTitle(), QStringLiteral("Quorrel \u2014 /home/me/Photos"));
  EXPECT_EQ(other->geometry(), QRect(30, 40, 1200, 700));
  controller.showWindow();
  EXPECT_EQ(other->findChildren<QMenuBar*>().size(), 1) << "the window has the main menu";

  std::optional<DetachedHostedWindow> detached = controller.detachWindow();
  ASSERT_TRUE(detached);
  EXPECT_TRUE(other->findChildren<QMenuBar*>().empty()) << "the next controller brings its own";
  EXPECT_EQ(detached->frame.width, 1200);
  EXPECT_EQ(controller.window(), nullptr);
  // The window has already been handed out, so a second detach has nothing to give and returns an
  // empty result.
  EXPECT_FALSE(controller.detachWindow());
  QWidget* window = HostedQtWindow::take(*detached);
  // After detaching, closing the window must no longer reach the controller, so the close count
  // stays at 0.
  window->close();
  delete window;
  EXPECT_EQ(closes, 0);
}

TEST_F(ScanPlaceholderWindowControllerTest, ClosingBeforeTheLookupAnswersLeavesTheDateAlone) {
  std::promise<void> release;
  // Shared, because the reader's callback holds its own copy and may wait on it more than once.
  std::shared_future<void> released = release.get_future().share();
  auto reader = std::make_shared<ViewerFilesystemReader>(
      std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(10)),
      std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(10)),
      [](const ViewerFilesystemReader::CapacityRequest&, const ScanIOControl&) { return StorageCapacityObservation{}; },
      [released](const std::string& path, const ScanIOControl&) {
        // Holds the lookup back until the test releases it, so the close is certain to come before
        // the answer.
        released.wait();
        return std::optional(BaselineStore::RootIdentity{path, std::nullopt, std::nullopt});
      });
  int closes = 0;
  {
    ScanPlaceholderWindowController controller(services(), placeholderVolume(ScanRootKind::volume),
                                               ScanPlaceholderWindowController::Kind::unscanned,
                                               ScanPlaceholderWindowController::LastScannedLookup{reader, std::nullopt});
    controller.setOnWindowWillClose([&closes] { ++closes; });
    controller.showWindow();
    controller.closeWindow();
    // Released only after the close. Settling the work then lets the late answer through while the
    // controller is still alive, so the missing date shows that the answer was ignored, not that
    // nobody was there to receive it.
    release.set_value();
    settleBackgroundWork(queue);
    EXPECT_FALSE(controller.lastScannedDate());
  }
  // Read after the controller is destroyed: the explicit close and the destruction together report
  // one close.
  EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace quorrel
