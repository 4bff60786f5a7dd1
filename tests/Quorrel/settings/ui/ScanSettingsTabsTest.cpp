/*
 * Runs the scan-related settings tabs as offscreen widgets, feeding them key presses and clicks
 * and then reading back the store, the models and the row texts. Folder choosing, growth history
 * and retained scans are replaced by small lambdas, so no dialog or real scan data is involved.
 * Some results arrive through the fixture's queue, and tests that need them drain it until a
 * condition holds, with a time limit. Other changes show at once and are checked without draining.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "Quorrel/settings/ui/ExclusionsTabView.h"
#include "Quorrel/settings/ui/GrowthSettingsView.h"
#include "Quorrel/settings/ui/ResourceUsageSettingsView.h"
#include "Quorrel/settings/ui/ScanPriorityTabView.h"
#include "Quorrel/settings/ui/SettingsWindow.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

class ScanSettingsTabsTest : public testing::SettingsDefaultsTest {
 protected:
  ScanSettingsTabsTest() { ensureOffscreenApplication(); }
  // Runs while the queue member still exists, so background work that would post to it is dealt
  // with before it is destroyed.
  void TearDown() override { settleBackgroundWork(queue); }

  template <class Widget>
  static Widget* child(const QWidget& tab, const char* name) {
    return tab.findChild<Widget*>(QString::fromLatin1(name));
  }

  // Typed as keys, so the field hears a user's edits.
  static void typeInto(QLineEdit& field, const QString& text) {
    // The key code is 0 because a line edit inserts the event's text. Setting the text directly
    // would not emit the edited signal that real typing does.
    for (const QChar character : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
      QApplication::sendEvent(&field, &press);
    }
  }
  static void pressReturn(QLineEdit& field) {
    // Return is recognised by its key code, so this event carries no text.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&field, &press);
  }

  MainQueue queue;
};

TEST_F(ScanSettingsTabsTest, EachSectionShowsItsOwnTab) {
  // The window gets its services from a callback, and choosing another section replaces the tab,
  // so each check asks for the current tab again.
  SettingsWindow window([this] { return SettingsTabServices{.defaults = defaults, .mainQueue = &queue}; },
                        SettingsSection::exclusions);
  EXPECT_NE(dynamic_cast<ExclusionsTabView*>(window.tab()), nullptr);
  window.navigation().select(SettingsSection::scanOrder);
  EXPECT_NE(dynamic_cast<ScanPriorityTabView*>(window.tab()), nullptr);
  window.navigation().select(SettingsSection::growth);
  EXPECT_NE(dynamic_cast<GrowthSettingsView*>(window.tab()), nullptr);
  window.navigation().select(SettingsSection::resourceUsage);
  auto* resources = dynamic_cast<ResourceUsageSettingsView*>(window.tab());
  ASSERT_NE(resources, nullptr);
  // No retained scans are supplied, so the tab must show its placeholder for an empty list.
  EXPECT_NE(child<QWidget>(*resources, "settings.resourceUsage.none"), nullptr);
}

TEST_F(ScanSettingsTabsTest, BlankInputKeepsAddDisabledAndReturnAddsATrimmedPattern) {
  ExclusionsTabView tab(defaults, nullptr, [](std::string_view) { return true; });
  auto* field = child<QLineEdit>(tab, "settings.exclusions.new-pattern");
  auto* add = child<QToolButton>(tab, "settings.exclusions.add");
  typeInto(*field, QStringLiteral("   "));
  EXPECT_FALSE(add->isEnabled());
  EXPECT_EQ(add->toolTip(), QStringLiteral("Add Exclusion \u2014 enter a path or pattern first"));
  // Return on blank input empties the field and adds nothing, as the single stored pattern below
  // confirms.
  pressReturn(*field);
  EXPECT_EQ(field->text(), QString());
  typeInto(*field, QStringLiteral(" ~/.cache "));
  pressReturn(*field);
  // The surrounding blanks are gone, but the tilde is stored as typed and not expanded.
  EXPECT_EQ(SettingsStore::customExclusionPatterns(*defaults), std::vector<std::string>{"~/.cache"});
  EXPECT_EQ(child<QListWidget>(tab, "settings.exclusions.patterns")->count(), 1);
  EXPECT_EQ(field->text(), QString());

  // A built-in rule is not deleted; its code is recorded as disabled, which is also what gives the
  // reset button something to undo.
  child<QToolButton>(tab, "settings.exclusions.remove-rule")->click();
  EXPECT_EQ(SettingsStore::disabledBuiltInExclusionCodes(*defaults), std::set<std::string>{"system_volume"});
  EXPECT_TRUE(child<QPushButton>(tab, "settings.exclusions.reset-defaults")->isEnabled());
}

// A pattern the Safety tab took from a crash's last path keeps that path's bytes, which need not be
// UTF-8 and may hold controls: its row reads through the display helper, and removing it removes it.
TEST_F(ScanSettingsTabsTest, APatternThatIsNotPlainTextIsShownEscapedAndRemovedByItsBytes) {
  // The byte E9 starts a longer UTF-8 sequence, and a newline cannot continue it, so the string is
  // not valid UTF-8. The x added below puts the newline inside the pattern, not at its end.
  const std::string odd = "/data/caf\xE9\n";
  SettingsStore::setCustomExclusionPatterns({odd + "x", "/keep"}, *defaults);
  ExclusionsTabView tab(defaults);
  auto* list = child<QListWidget>(tab, "settings.exclusions.patterns");
  ASSERT_EQ(list->count(), 2);
  // The expected text is literal: a backslash, x and the byte in braces, then a backslash and the
  // letter n, so the row stays on one line.
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("/data/caf\\x{E9}\\nx"));
  list->setCurrentRow(0);
  // The shown text differs from the stored bytes, so a removal that searched for the row's text
  // would find nothing and leave both patterns.
  child<QToolButton>(tab, "settings.exclusions.remove")->click();
  EXPECT_EQ(SettingsStore::customExclusionPatterns(*defaults), std::vector<std::string>{"/keep"});
  EXPECT_EQ(list->count(), 1);
}

TEST_F(ScanSettingsTabsTest, ChosenFoldersBecomeNumberedRowsWithTheFirstNewOneSelected) {
  ScanPriorityTabView tab(defaults, queue);
  // Stands in for the folder dialog and hands over two folders at once, within the click on the
  // add button.
  tab.setDirectoryChooser([](QWidget&, std::function<void(std::vector<std::string>)> chosen) {
    chosen({"/data/photos", "/data/music"});
  });
  child<QPushButton>(tab, "settings.scanOrder.add")->click();
  auto* list = child<QListWidget>(tab, "settings.scanOrder.paths");
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->currentRow(), 0);
  // Priorities count from 1 while rows count from 0, so row 1 reads as priority 2.
  EXPECT_EQ(list->itemWidget(list->item(1))->accessibleName(), QStringLiteral("Priority 2, /data/music"));
  EXPECT_FALSE(child<QPushButton>(tab, "settings.scanOrder.earlier")->isEnabled());
  // Swaps the two rows. The selection goes with the moved folder, from row 0 to row 1, so a
  // further click would act on the same folder.
  child<QPushButton>(tab, "settings.scanOrder.later")->click();
  EXPECT_EQ(SettingsStore::scanPriorityPaths(*defaults), (std::vector<std::string>{"/data/music", "/data/photos"}));
  EXPECT_EQ(list->currentRow(), 1);
  // Availability has no value until an answer comes through the queue. The wait ends on either
  // answer, and the time given is a limit, not a delay.
  ASSERT_TRUE(queue.drainUntil([&tab] { return tab.model().isAvailable("/data/photos").has_value(); },
                               std::chrono::seconds(20)));
  EXPECT_EQ(list->itemWidget(list->item(0))->accessibleDescription(), QStringLiteral("Unavailable"));
}

TEST_F(ScanSettingsTabsTest, ReadOnlyModeDisablesTheGrowthControlsWhileShown) {
  int deletions = 0;
  GrowthHistoryStorage storage;
  // Reports two baselines, so that the delete button has something to act on once the figures have
  // arrived.
  storage.usage = [] { return std::optional(BaselineStore::StorageUsage{.baselineCount = 2, .totalBytes = 10}); };
  storage.deleteAll = [&deletions] {
    ++deletions;
    return std::optional<std::size_t>(2);
  };
  GrowthSettingsView tab({.defaults = defaults, .storage = storage, .mainQueue = queue});
  // The usage figures reach the model through the queue, and the delete button is checked only
  // after they are there.
  ASSERT_TRUE(queue.drainUntil([&tab] { return tab.model().storageUsage().has_value(); }, std::chrono::seconds(20)));
  auto* deleteAll = child<QPushButton>(tab, "settings.growth.delete-all");
  ASSERT_TRUE(deleteAll->isEnabled());
  deleteAll->click();
  ASSERT_NE(tab.deleteConfirmation(), nullptr);
  // The message box offers its buttons as a plain list, so the right one is found by its text. If
  // that text changes, nothing is clicked and the deletion count below stays at 0.
  for (QAbstractButton* button : tab.deleteConfirmation()->buttons()) {
    if (button->text() == QStringLiteral("Delete All History")) {
      button->click();
    }
  }
  ASSERT_TRUE(queue.drainUntil([&tab] { return !tab.model().storageOperationInProgress(); }, std::chrono::seconds(20)));
  EXPECT_EQ(deletions, 1);

  // Switched on in the store while the tab is open. The checks follow without draining, so the
  // controls must react at once.
  SettingsStore::setSafeModeEnabled(true, *defaults);
  EXPECT_FALSE(child<QSpinBox>(tab, "settings.growth.retention")->isEnabled());
  EXPECT_FALSE(deleteAll->isEnabled());
  // The tab is never shown, so a plain visibility check would be false for any child. This form
  // asks whether the label would be visible if the tab were.
  EXPECT_TRUE(child<QLabel>(tab, "settings.growth.blocked")->isVisibleTo(&tab));
  EXPECT_EQ(deleteAll->toolTip(), QString::fromStdString(std::string(tab.model().blockedText())));
}

TEST_F(ScanSettingsTabsTest, ForgetAsksFirstAndOnlyForgetScanReleases) {
  // Declared before the tab, whose release callback holds a reference to it.
  std::vector<std::string> released;
  const RetainedScanMemoryItem item{
      .id = "/data/photos", .displayName = "photos", .rootPath = "/data/photos", .lastAccessedAt = {}};
  // The callbacks supply one scan that may be released and record each release. The last argument
  // is 8 × 2^30 = 8,589,934,592, which needs the LL suffix because it does not fit a 32-bit int.
  ResourceUsageSettingsView tab(defaults,
                                {.items = [item] { return std::vector{item}; },
                                 .canRelease = [](const std::string&) { return true; },
                                 .discardDuplicateJob = [](const std::string&) {},
                                 .release = [&released](const std::string& rootURL,
                                                        const std::string&) { released.push_back(rootURL); },
                                 .changes = {}},
                                8LL << 30);
  auto* forget = child<QPushButton>(tab, "settings.resourceUsage.forget");
  ASSERT_NE(forget, nullptr);
  EXPECT_EQ(forget->accessibleName(), QStringLiteral("Forget completed scan for photos"));
  forget->click();
  ASSERT_NE(tab.releaseConfirmation(), nullptr);
  // Rejecting the dialog, as Escape does, must drop the pending release as well as release
  // nothing.
  tab.releaseConfirmation()->reject();
  EXPECT_EQ(tab.model().pendingRelease(), std::nullopt);
  EXPECT_TRUE(released.empty());

  // Asks a second time from the same button, which shows that a rejected request does not block a
  // later one.
  forget->click();
  for (QAbstractButton* button : tab.releaseConfirmation()->buttons()) {
    if (button->text() == QStringLiteral("Forget Scan")) {
      button->click();
    }
  }
  // One entry in total: the rejected attempt left nothing behind, and the confirmed one passed on
  // the scan's root path.
  EXPECT_EQ(released, std::vector<std::string>{"/data/photos"});
}

}  // namespace
}  // namespace quorrel
