/*
 * Opens the real picker window on fixed volume lists and checks its layout and which callbacks
 * keys, clicks and closing reach. open() makes the model, drains the queue, connects the hooks and
 * shows the window, and the lookup helpers then search whichever window was opened last. A test
 * therefore calls open() before anything else and reads the results from `chosen`, `cancels` and
 * `closes`.
 */
#include "Quorrel/app/ui/ScanLocationPickerView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>

#include "Quorrel/access/StaticVolumeSource.h"
#include "Quorrel/app/ui/ScanLocationPickerWindowController.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

// With the default flags a volume is listed together with "/"; a non-local or a removable one goes
// into a list apart from it.
VolumeInfo pickerViewVolume(const std::string& path, bool isLocal = true, bool isRemovable = false) {
  return VolumeInfo::make(path, ScanRootKind::volume, std::nullopt, "Volume " + path, isLocal, false, isRemovable,
                          true, "ext4", std::nullopt);
}

class ScanLocationPickerViewTest : public ::testing::Test {
 protected:
  ScanLocationPickerViewTest() { ensureOffscreenApplication(); }

  // May be called again within a test: model and controller are replaced, while the recorded
  // choices and counts carry on.
  ScanLocationPickerWindowController& open(std::vector<VolumeInfo> volumes,
                                           const ScanLocationPickerWindowController::MenuBarMaker& makeMenuBar = {}) {
    model = ScanLocationPickerViewModel::make(queue, std::make_shared<StaticVolumeSource>(std::move(volumes)), false);
    // Whatever the model has posted to the queue is finished before the window is built from it.
    queue.drain();
    model->onChooseLocation = [this](const ScanLocationPickerItem& item) { chosen.push_back(item.url); };
    model->onCancel = [this] { ++cancels; };
    controller = std::make_unique<ScanLocationPickerWindowController>(model, false, makeMenuBar);
    controller->onClose = [this] { ++closes; };
    controller->window()->show();
    return *controller;
  }
  // All sections give their list the same object name, so tests tell them apart by position; the
  // list holding "/" comes first.
  QList<QListWidget*> lists() const {
    return controller->window()->findChildren<QListWidget*>(QStringLiteral("scan-location-picker.list"));
  }
  QPushButton* startScan() const {
    return controller->window()->findChild<QPushButton*>(QStringLiteral("scan-location-picker.start-scan"));
  }
  // Sends the key straight to the widget, so the result does not depend on which widget has the
  // focus.
  void press(QWidget* target, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }

  MainQueue queue;
  std::shared_ptr<ScanLocationPickerViewModel> model;
  std::unique_ptr<ScanLocationPickerWindowController> controller;
  std::vector<std::string> chosen;
  int cancels = 0;
  int closes = 0;
};

TEST_F(ScanLocationPickerViewTest, WithoutVolumesShowsTheEmptyStateAndOnlyCancel) {
  open({});
  EXPECT_NE(controller->window()->findChild<QWidget*>(QStringLiteral("scan-location-picker.no-volumes")), nullptr);
  EXPECT_TRUE(lists().empty());
  // The button still exists in the empty state and is only hidden, which is why startScan() can be
  // used here.
  EXPECT_FALSE(startScan()->isVisible());
  EXPECT_TRUE(controller->window()->findChild<QPushButton*>(QStringLiteral("scan-location-picker.cancel"))->isVisible());
}

// With nothing else open, the picker's menu bar is the only way to Settings and Help without a tray.
TEST_F(ScanLocationPickerViewTest, TheAppMenuBarSitsAboveTheContentAtTheContentsOwnSize) {
  open({pickerViewVolume("/")}, [](QWidget& window) {
    auto* bar = new QMenuBar(&window);
    bar->addMenu(QStringLiteral("Quorrel"));
    return bar;
  });
  auto* bar = controller->window()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  const QWidget* content = controller->content();
  EXPECT_GE(content->y(), bar->height());
  // The menu bar's height has to be added to the window, not taken from the content, which keeps
  // at least 560 by 420.
  EXPECT_GE(content->width(), 560);
  EXPECT_GE(content->height(), 420);
}

TEST_F(ScanLocationPickerViewTest, ListsAreSizedForUpToFourRowsAndOnlyNonEmptySectionsShow) {
  open({pickerViewVolume("/"), pickerViewVolume("/a", false), pickerViewVolume("/b", false), pickerViewVolume("/c", false),
        pickerViewVolume("/d", false), pickerViewVolume("/e", false), pickerViewVolume("/f", false)});
  ASSERT_EQ(lists().size(), 2U);
  // Both heights fit 60 for each row plus 24: one row gives 84, and six rows are capped at four, 4
  // * 60 + 24 = 264. The list still holds all six items.
  EXPECT_EQ(lists()[0]->height(), 84);
  EXPECT_EQ(lists()[1]->count(), 6);
  EXPECT_EQ(lists()[1]->height(), 264);

  open({pickerViewVolume("/share", false)});
  ASSERT_EQ(lists().size(), 1U) << "only Mounted Elsewhere";
}

TEST_F(ScanLocationPickerViewTest, OneSelectionAcrossSectionsEnablesStartScanAndReturn) {
  open({pickerViewVolume("/"), pickerViewVolume("/media/usb", true, true)});
  press(lists()[0], Qt::Key_Return);
  EXPECT_TRUE(chosen.empty()) << "nothing is selected yet";
  EXPECT_FALSE(startScan()->isEnabled());
  EXPECT_EQ(startScan()->toolTip(), "Select a volume to start scanning.");

  lists()[0]->item(0)->setSelected(true);
  // Each QListWidget keeps a selection of its own, so picking a row here has to clear the other
  // list; otherwise two rows would look selected while the model holds one location.
  lists()[1]->item(0)->setSelected(true);
  EXPECT_EQ(model->selectedLocationID(), "/media/usb");
  EXPECT_TRUE(lists()[0]->selectedItems().isEmpty());
  EXPECT_TRUE(startScan()->isEnabled());

  press(lists()[1], Qt::Key_Return);
  EXPECT_EQ(chosen, std::vector<std::string>{"/media/usb"});
  press(lists()[1], Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);
}

TEST_F(ScanLocationPickerViewTest, DoubleClickChoosesAtOnceAndClosingStopsTheListOnce) {
  open({pickerViewVolume("/"), pickerViewVolume("/data")});
  // Emitted with the second row and no selection made beforehand, so the clicked item decides what
  // is chosen.
  Q_EMIT lists()[0]->itemDoubleClicked(lists()[0]->item(1));
  EXPECT_EQ(chosen, std::vector<std::string>{"/data"});
  controller->closeWindow();
  // A second close must be harmless: onClose is reported once.
  controller->closeWindow();
  EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace quorrel
