/*
 * Works the restore-point sheet without a screen, from named preview states, and checks what it
 * offers, what it asks before acting and what reaches its actions. The fixture plays the
 * surroundings: its callbacks count purges, collect deleted ids, help anchors and confirmation
 * titles, and answer both the confirmation and the Read-Only Mode question. As the sheet can
 * replace its contents, tests look controls up again by name after a change instead of keeping
 * pointers to them.
 */
#include "Quorrel/storage/ui/LocalSnapshotInspectorSheet.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/storage/ui/LocalSnapshotInspectorPreview.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

class LocalSnapshotInspectorSheetTest : public ::testing::Test {
 protected:
  void SetUp() override { ensureOffscreenApplication(); }

  // The sheet in a preview state; Read-Only Mode is whatever `readOnly_` says when asked.
  std::unique_ptr<LocalSnapshotInspectorSheet> sheetIn(std::string_view stateName) {
    auto state = *localSnapshotInspectorPreviewState(stateName);
    // Copied before the state is moved into the sheet. From then on the member alone is what the
    // provider reports.
    readOnly_ = state.readOnlyMode;
    auto sheet = std::make_unique<LocalSnapshotInspectorSheet>(
        std::move(state),
        LocalSnapshotInspectorSheet::Actions{[this] { ++purges_; }, [this](const Uuid& id) { deleted_.push_back(id); },
                                             [this](std::string_view anchor) { help_ = anchor; }});
    sheet->setReadOnlyModeProvider([this] { return readOnly_; });
    // A fixed present, so that nothing the sheet derives from the time differs between runs.
    sheet->setNow(localSnapshotInspectorPreviewNow);
    // Titles are recorded whatever the answer, so a declined question shows up in the list too.
    sheet->setConfirm([this](const std::string& title, const std::string&, const std::string&) {
      confirmations_.push_back(title);
      return confirm_;
    });
    return sheet;
  }

  // The sheet's controls of that name, leaving out those of contents it replaced and has not yet
  // deleted (they are hidden).
  template <typename Control>
  static QList<Control*> shownControls(const QWidget& sheet, const char* name) {
    QList<Control*> shown;
    for (Control* control : sheet.findChildren<Control*>(name)) {
      // The sheet itself isn't shown in these tests, so isVisible() would be false for every
      // control; isVisibleTo() asks whether the control would appear along with the sheet.
      if (control->isVisibleTo(&sheet)) {
        shown.push_back(control);
      }
    }
    return shown;
  }
  static QPushButton* purgeButton(const QWidget& sheet) {
    const auto buttons = shownControls<QPushButton>(sheet, "storage.restorePoints.deleteAll");
    // Null means that the sheet offers no purge, which is different from a disabled button.
    return buttons.isEmpty() ? nullptr : buttons.front();
  }
  static QList<QToolButton*> rowDeleteButtons(const QWidget& sheet) {
    return shownControls<QToolButton>(sheet, "storage.restorePoints.row.delete");
  }

  // The callbacks write to these through `this`; each sheet is a local of its test and is gone
  // before the fixture.
  bool readOnly_ = false;
  bool confirm_ = true;
  int purges_ = 0;
  std::vector<Uuid> deleted_;
  std::vector<std::string> confirmations_;
  std::string help_;
};

TEST_F(LocalSnapshotInspectorSheetTest, OffersPurgeAndRowDeletesBehindAConfirmation) {
  auto sheet = sheetIn("two-restore-points");
  EXPECT_GE(sheet->minimumWidth(), 650);
  EXPECT_GE(sheet->minimumHeight(), 480);
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  ASSERT_NE(purgeButton(*sheet), nullptr);
  EXPECT_TRUE(purgeButton(*sheet)->isEnabled());
  EXPECT_EQ(purgeButton(*sheet)->text(), "Delete All…");
  ASSERT_EQ(rowDeleteButtons(*sheet).size(), 2);

  // Declining must ask and then do nothing; the same click with consent purges once.
  confirm_ = false;
  purgeButton(*sheet)->click();
  EXPECT_EQ(purges_, 0);
  confirm_ = true;
  purgeButton(*sheet)->click();
  EXPECT_EQ(purges_, 1);
  rowDeleteButtons(*sheet).back()->click();
  ASSERT_EQ(deleted_.size(), 1u);
  // The last row is used, so that a button wired to the first row's id would be noticed.
  EXPECT_EQ(deleted_.front(), sheet->presentation().restorePointRows.back().id);
  // Three clicks, three titles: the declined purge is the first of the two equal ones.
  EXPECT_EQ(confirmations_, (std::vector<std::string>{"Purge 2 local restore points?", "Purge 2 local restore points?",
                                                      "Delete Snapshot C95E27B0?"}));
  shownControls<QPushButton>(*sheet, "storage.restorePoints.learnMore").front()->click();
  EXPECT_EQ(help_, "local-restore-points");
}

TEST_F(LocalSnapshotInspectorSheetTest, ReadOnlyModeGreysPurgeSayingWhyAndFollowsTheSetting) {
  auto sheet = sheetIn("two-restore-points");
  readOnly_ = true;
  // Changing the member alone tells the sheet nothing. It asks its provider again on this
  // notification, and the shared main queue has to be drained for the news to arrive.
  NotificationCenter::defaultCenter().post(std::string(settings_notifications::safeModeChanged));
  MainQueue::shared().drain();
  ASSERT_NE(purgeButton(*sheet), nullptr);
  EXPECT_FALSE(purgeButton(*sheet)->isEnabled());
  EXPECT_EQ(purgeButton(*sheet)->toolTip(),
            "Turn off Read-Only Mode in Settings > Safety before purging local restore points.");
  // Purge stays in view, greyed and with its reason, whereas the row buttons go away altogether.
  EXPECT_TRUE(rowDeleteButtons(*sheet).isEmpty());
}

TEST_F(LocalSnapshotInspectorSheetTest, WithoutRestorePointsOffersNothing) {
  auto sheet = sheetIn("no-restore-points");
  EXPECT_EQ(purgeButton(*sheet), nullptr);
  EXPECT_TRUE(rowDeleteButtons(*sheet).isEmpty());
}

TEST_F(LocalSnapshotInspectorSheetTest, ARunningDeletionDisablesTheRest) {
  auto sheet = sheetIn("two-restore-points");
  auto state = *localSnapshotInspectorPreviewState("purging");
  // The id comes from the sheet as it was before setState(). The "purging" state has to list the
  // same restore point, or no row would show progress.
  state.deletingSnapshotID = sheet->presentation().restorePointRows.front().id;
  sheet->setState(state);
  EXPECT_FALSE(purgeButton(*sheet)->isEnabled());
  const auto buttons = rowDeleteButtons(*sheet);
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_FALSE(buttons[0]->isEnabled());
  EXPECT_FALSE(buttons[1]->isEnabled());
  int rowProgress = 0;
  for (const QProgressBar* progress : shownControls<QProgressBar>(*sheet, "")) {
    // Adds 1 for each bar with the row's accessible name, so a general progress bar elsewhere in
    // the sheet doesn't count.
    rowProgress += progress->accessibleName() == "Deleting this restore point";
  }
  EXPECT_EQ(rowProgress, 1);
}

}  // namespace
}  // namespace quorrel
