/*
 * Drives the real Safety and Advanced tab widgets offscreen by clicking their named controls, then
 * checks the sheets, the stored settings and the quit count. Clearing data is faked: the request
 * is answered through a queue that the test drains itself, so it can look at the sheet while a
 * clear is still running.
 */
#include "Quorrel/settings/ui/SafetyAndAdvancedTabs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <memory>

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "Quorrel/settings/ui/AdvancedTabView.h"
#include "Quorrel/settings/ui/SafetyTabView.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

class SafetyAndAdvancedTabsTest : public testing::SettingsDefaultsTest {
 protected:
  // Qt needs an application object before the first widget is created, and the fixture's
  // constructor runs ahead of every test body.
  SafetyAndAdvancedTabsTest() { ensureOffscreenApplication(); }

  SettingsTabServices services() {
    return SettingsTabServices{.defaults = defaults,
                               .mainQueue = &queue,
                               .clearSavedData =
                                   [this](AdvancedTabServices::ClearAnswer answer) {
                                     // The answer is queued, not given at once, and the result is
                                     // read only when the queue runs. A test may therefore set the
                                     // result at any time before it drains.
                                     queue.post([this, answer = std::move(answer)]() mutable { answer(clearResult); });
                                   },
                               .quit = [this] { ++quits; }};
  }

  // Looks through all descendants by object name and gives null if none matches in both name and
  // type. Most callers use the pointer directly, so a renamed control crashes the test.
  template <class Widget>
  static Widget* child(QWidget& parent, const char* name) {
    return parent.findChild<Widget*>(QString::fromLatin1(name));
  }

  MainQueue queue;
  // Holds success until a test stores an error, as a default-constructed expected has a value.
  std::expected<void, FileError> clearResult;
  int quits = 0;
};

TEST_F(SafetyAndAdvancedTabsTest, TheClearSheetDefaultsToCancelAndShowsAFailureInPlace) {
  std::unique_ptr<QWidget> tab(makeAdvancedTab(services()));
  // A cast to a reference throws if the factory returns another kind of widget, so no null check
  // is needed.
  auto& advanced = dynamic_cast<AdvancedTabView&>(*tab);
  child<QPushButton>(*tab, "settings.advanced.clear-saved-data")->click();
  ASSERT_NE(advanced.sheet(), nullptr);
  auto* cancel = child<QPushButton>(*advanced.sheet(), "settings.advanced.clear-data.cancel");
  EXPECT_TRUE(cancel->isDefault()) << "Return is Cancel";
  cancel->click();
  EXPECT_FALSE(advanced.model().showsClearSavedDataSheet());

  child<QPushButton>(*tab, "settings.advanced.clear-saved-data")->click();
  QDialog* sheet = advanced.sheet();
  clearResult = std::unexpected(FileError::fromErrno(EROFS, "remove", "/data/Quorrel"));
  auto* confirm = child<QPushButton>(*sheet, "settings.advanced.clear-data.confirm");
  confirm->click();
  EXPECT_FALSE(confirm->isEnabled()) << "no second clear, and no Cancel, while one runs";
  EXPECT_FALSE(child<QPushButton>(*sheet, "settings.advanced.clear-data.cancel")->isEnabled());
  // The failed answer arrives here: the sheet stays open, its button works again and the error
  // label appears.
  queue.drain();
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_TRUE(confirm->isEnabled());
  EXPECT_FALSE(child<QLabel>(*sheet, "settings.advanced.clear-data.error")->isHidden());
  clearResult = {};
  confirm->click();
  queue.drain();
  // A count of one covers both attempts: the failed clear did not quit and the successful one did.
  EXPECT_EQ(quits, 1);
}

TEST_F(SafetyAndAdvancedTabsTest, TheDeveloperPageKeepsTheRedrawTimerWhileItsGroupIsOff) {
  // Stored while the developer group is off, to show that neither the disabled group nor switching
  // it on resets the timer.
  SettingsStore::setShowVisualizationRedrawTiming(true, *defaults);
  std::unique_ptr<QWidget> tab(makeAdvancedTab(services()));
  auto& advanced = dynamic_cast<AdvancedTabView&>(*tab);
  advanced.model().open(AdvancedSettingsDestination::developerDiagnostics);
  auto* viewer = child<QGroupBox>(*advanced.page(), "settings.developer-diagnostics.viewer");
  EXPECT_FALSE(viewer->isEnabled());
  child<QCheckBox>(*advanced.page(), "settings.developer-diagnostics.enable")->click();
  EXPECT_TRUE(viewer->isEnabled());
  EXPECT_TRUE(SettingsStore::showVisualizationRedrawTiming(*defaults));
  // A page is open in place of the list, so the request must not bring up a sheet.
  advanced.model().requestRestoreDefaults();
  EXPECT_EQ(advanced.sheet(), nullptr) << "the sheets belong to the list";
}

TEST_F(SafetyAndAdvancedTabsTest, WithoutCrashProtectionNothingIsPausedAndTheSwitchWrites) {
  std::unique_ptr<QWidget> tab(makeSafetyTab(services()));
  auto& safety = dynamic_cast<SafetyTabView&>(*tab);
  EXPECT_NE(child<QWidget>(*tab, "settings.safety.no-paused-scans"), nullptr);
  EXPECT_EQ(safety.confirmation(), nullptr);
  child<QCheckBox>(*tab, "settings.safety.read-only-mode")->click();
  EXPECT_TRUE(SettingsStore::safeModeEnabled(*defaults));
}

}  // namespace
}  // namespace quorrel
