/*
 * Drives an AppWindowPresenter through its location picker, with recording callbacks in place of
 * real scan windows. A choice reaches openLocation, which stores the answer function instead of
 * calling it, so each test decides when an opening succeeds or fails. True closes the picker that
 * asked, false shows it again, and an answer to a replaced picker leaves the newer one alone.
 * Reports that no window is left are read after the main queue has been drained.
 */
#include "Quorrel/app/ui/AppWindowPresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Quorrel/access/ScanLocationPickerViewModel.h"
#include "Quorrel/access/StaticVolumeSource.h"
#include "Quorrel/app/ui/ScanLocationPickerWindowController.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

struct PresenterFixture {
  PresenterFixture() {
    ensureOffscreenApplication();
    presenter = std::make_unique<AppWindowPresenter>(
        queue, AppWindowPresenter::Actions{
                   .openLocation =
                       [this](const std::string& path, std::function<void(bool)> opened) {
                         // The path and its answer function are added together, so asked[i] and
                         // answers[i] belong to the same request.
                         asked.push_back(path);
                         answers.push_back(std::move(opened));
                       },
                   .makeVolumeSource = [] { return std::make_shared<StaticVolumeSource>(ScanLocationVolumeSource::VolumeList{}); },
                   .noWindowLeft = [this](bool pickerDismissed) { leftWithNoWindow.push_back(pickerDismissed); },
               });
  }
  ~PresenterFixture() {
    // The presenter has to go first. Left to member order, the vectors its callbacks append to
    // would be destroyed before it; here they and the queue are still alive, and the remaining
    // background work is settled before the queue goes.
    presenter.reset();
    settleBackgroundWork(queue);
  }
  void choose(const std::string& path) {
    // Calls the model's hook directly in place of a click. A picker must be open, since picker()
    // is null once it has closed.
    presenter->picker()->model()->onChooseLocation(ScanLocationPickerItem{.url = path, .name = path});
  }

  MainQueue queue;
  std::unique_ptr<AppWindowPresenter> presenter;
  std::vector<std::string> asked;
  std::vector<std::function<void(bool)>> answers;
  std::vector<bool> leftWithNoWindow;  // each time: whether the user dismissed the picker
};

TEST(AppWindowPresenterPicker, UnderTheTestHarnessThePickerIsMadeButNeverShown) {
  ensureOffscreenApplication();
  MainQueue queue;
  {
    // The inner scope destroys the picker before background work is settled, while the queue still
    // exists. The final `true` is the harness flag that keeps showWindow from making the window
    // visible.
    ScanLocationPickerWindowController picker(
        ScanLocationPickerViewModel::make(queue, std::make_shared<StaticVolumeSource>(ScanLocationVolumeSource::VolumeList{}),
                                          false),
        true);
    picker.showWindow();
    EXPECT_FALSE(picker.window()->isVisible());
  }
  settleBackgroundWork(queue);
}

TEST(AppWindowPresenterPicker, OpenedLocationClosesItsPickerAndAFailureBringsItBack) {
  PresenterFixture fixture;
  fixture.presenter->showScanLocationPicker();
  fixture.choose("/missing");
  // Hidden by hand, so the visibility checked below can only come from the failed answer.
  fixture.presenter->picker()->window()->hide();
  fixture.answers.back()(false);
  ASSERT_NE(fixture.presenter->picker(), nullptr);
  EXPECT_TRUE(fixture.presenter->picker()->window()->isVisible());
  // The picker that came back after the failure is usable again: it takes a second choice and
  // closes on success.
  fixture.choose("/data");
  fixture.answers.back()(true);
  EXPECT_EQ(fixture.presenter->picker(), nullptr);
  EXPECT_EQ(fixture.asked, (std::vector<std::string>{"/missing", "/data"}));
}

TEST(AppWindowPresenterPicker, SaysWhenNoWindowIsLeftAndWhetherTheUserDismissedThePicker) {
  PresenterFixture fixture;
  fixture.presenter->showScanLocationPicker();
  fixture.presenter->picker()->model()->onCancel();
  fixture.queue.drain();
  EXPECT_EQ(fixture.leftWithNoWindow, std::vector<bool>{true});

  // The picker closes for the window of the location it opened: not the user's dismissal.
  fixture.presenter->showScanLocationPicker();
  fixture.choose("/data");
  fixture.answers.back()(true);
  fixture.queue.drain();
  EXPECT_EQ(fixture.leftWithNoWindow, (std::vector<bool>{true, false}));

  // While another window stays open, nothing is said.
  QWidget other;
  other.show();
  fixture.presenter->showScanLocationPicker();
  // A dismissal like the first one, but `other` is still visible, so the list keeps its two
  // entries.
  fixture.presenter->picker()->model()->onCancel();
  fixture.queue.drain();
  EXPECT_EQ(fixture.leftWithNoWindow, (std::vector<bool>{true, false}));
  EXPECT_TRUE(fixture.presenter->bringLastWindowToFront());
  other.showMinimized();
  EXPECT_TRUE(fixture.presenter->bringLastWindowToFront());
  EXPECT_FALSE(other.isMinimized()) << "brought back un-minimised";
  // A hidden window does not count as one to bring forward, while the minimised one above did;
  // with none left the call answers false.
  other.hide();
  fixture.queue.drain();
  EXPECT_FALSE(fixture.presenter->bringLastWindowToFront());
}

TEST(AppWindowPresenterPicker, AnOlderPickersAnswerLeavesTheNewerOneAlone) {
  PresenterFixture fixture;
  fixture.presenter->showScanLocationPicker();
  fixture.choose("/slow");
  fixture.presenter->showScanLocationPicker();  // replaces the first
  ScanLocationPickerWindowController* newer = fixture.presenter->picker();
  // answers.front() still belongs to the first picker, which has been replaced, so its success
  // must not close the second.
  fixture.answers.front()(true);
  EXPECT_EQ(fixture.presenter->picker(), newer);
  // Hidden first, so that a wrong reshow caused by the older picker's failure would be noticed.
  newer->window()->hide();
  fixture.answers.front()(false);
  EXPECT_FALSE(newer->window()->isVisible()) << "the older picker's failure does not bring the newer one back";
}

}  // namespace
}  // namespace quorrel
