/*
 * Gives visualization tests a viewer window with controlled time, settings and main-thread
 * delivery. A subclass calls openWindow from its own SetUp, fetches the view it tests and then
 * uses settle to wait for a picture. The controller is built on the fixture's queue, clock,
 * settings and notification centre, so a test steers the window through those same objects.
 * TearDown closes the window and settles the work left behind.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <memory>
#include <string_view>

#include "Quorrel/viewer/content/ui/ViewerWindowController.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/coordinator/FakeVolumeActor.h"

namespace quorrel::testing {

// A viewer window on /volume/root holding a 3 MB video and a 1 MB photo, its pictures laid out
// for real. `colourMode` is the stored semantic colour mode at start.
class VisualizationWidgetFixture : public ::testing::Test {
 protected:
  static constexpr std::string_view kRoot = "/volume/root";

  // Call this before touching the controller, which is null until then. The colour mode is stored
  // first so that the new window can start in it. On return the model has the tree, but a picture
  // may still be on its way.
  void openWindow(std::string_view colourMode) {
    ensureOffscreenApplication();
    settings->set("quorrel.viz.semanticColorMode", std::string(colourMode));
    controller = std::make_unique<ViewerWindowController>(
        ViewerWindowController::Services{.mainQueue = queue,
                                         .clock = clock,
                                         .settings = settings,
                                         .notifications = notifications,
                                         .quickLook = nullptr,
                                         .frames = std::nullopt,
                                         .slotFactories = {}},
        ViewerWindowController::Arguments{.rootPath = std::string(kRoot),
                                          .volumeActor = actor,
                                          .ownsActor = false,
                                          .isSnapshotTier = false,
                                          .startsActorOnShow = true,
                                          .operationAccessContext = nullptr,
                                          .storageCapacityRootPath = std::nullopt,
                                          .storageScanRootKind = std::nullopt});
    controller->showWindow();
    IndexNode tree(std::string(kRoot), 0, Timestamp{}, NodeKind::directory, std::nullopt);
    tree.addChild(IndexNode("video.mp4", 3'000'000, Timestamp{}, NodeKind::file, std::nullopt));
    tree.addChild(IndexNode("photo.jpg", 1'000'000, Timestamp{}, NodeKind::file, std::nullopt));
    controller->model()->adoptSnapshot(std::move(tree), 1);
  }
  void TearDown() override {
    controller.reset();
    settleBackgroundWork(queue);
  }

  // The condition is checked before each turn, so one that already holds costs nothing. A failed
  // assertion in a subclass's SetUp only ends this call, but Google Test then skips the test body.
  void settle(const std::function<bool()>& done) {
    for (int turn = 0; turn < 2000 && !done(); ++turn) {
      ComputeExecutor::shared().waitUntilIdle();
      queue.drain();
      QApplication::processEvents();
    }
    ASSERT_TRUE(done());
  }

  // The objects the controller is built from are declared before it. Members are destroyed in
  // reverse order, so they outlive it even without the reset in TearDown.
  MainQueue queue;
  ManualClock clock;
  NotificationCenter notifications;
  std::shared_ptr<UserDefaults> settings = UserDefaults::open("visualization-widget-test", {});
  std::shared_ptr<FakeVolumeActor> actor = std::make_shared<FakeVolumeActor>([] {
    VolumeActorConfiguration configuration;
    configuration.rootPath = std::string(kRoot);
    return configuration;
  }());
  std::unique_ptr<ViewerWindowController> controller;
};

}  // namespace quorrel::testing
