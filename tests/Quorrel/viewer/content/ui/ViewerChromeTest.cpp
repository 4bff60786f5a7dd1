/*
 * Drives one viewer root view offscreen and checks the parts around its content: notices, toast,
 * file-action confirmation and toolbar widths. Each test changes the model, the settings store or
 * the window size, lets settle() run the resulting events and queued work, then reads the outcome
 * from the root's accessors or from widgets found by object name. The view works over the
 * harness's clock, queue and notifications, so it has to be gone before teardown settles the work
 * left behind.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Quorrel/actions/ui/ActionConfirmationDialog.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/widgets/ui/ElidedLabel.h"
#include "Quorrel/viewer/content/ui/ViewerRootView.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using testing::ViewerModelHarness;

// The notices, toolbar, toast and confirmation of a viewer's root view over a model the test
// drives, with Read-Only Mode read from the test's own store.
class ViewerChromeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureOffscreenApplication();
    // The session is pointed at the harness's store before the model and the view exist, so what
    // they read from it while being built comes from that store.
    PreferenceSession::configureAtLaunch(false, harness.settings);
    model = harness.make();
    root = std::make_unique<ViewerRootView>(model, ViewerSlotFactories{}, nullptr, harness.settings,
                                            TreemapWidget::Environment{harness.clock, harness.queue, harness.notifications},
                                            false);
    root->resize(1400, 840);
    root->show();
    settle();
  }
  void TearDown() override {
    // The view goes first, so the work settled next finds no widget left to answer.
    root.reset();
    settleBackgroundWork(harness.queue);
  }

  void settle() {
    // Events can post to the queue and drained work can post events, so the two alternate. Four
    // turns are a fixed bound for such chains, not a check that nothing is left.
    for (int turn = 0; turn < 4; ++turn) {
      QApplication::processEvents();
      harness.queue.drain();
    }
  }
  void setReadOnly(bool on) {
    harness.settings->set(settings::safeModeEnabled.key, on);
    // The key is written straight to the store, so the view is told by hand to read it again.
    root->settingsChanged();
    settle();
  }
  QStringList noticeNames() const {
    QStringList names;
    // Direct children only, so the labels inside a notice stay out of the list. A child without a
    // name, such as a divider, reads as "-".
    for (const QWidget* child : root->findChild<QWidget*>(QStringLiteral("viewer.notices"))
                                    ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      names << (child->objectName().isEmpty() ? QStringLiteral("-") : child->objectName());
    }
    return names;
  }

  // Declared ahead of the model and the view, and therefore destroyed after them.
  ViewerModelHarness harness;
  std::shared_ptr<ViewerViewModel> model;
  std::unique_ptr<ViewerRootView> root;
};

TEST_F(ViewerChromeTest, NoticesStackInOrderEachWithItsDividerAndALongReasonIsCutOnScreenOnly) {
  EXPECT_FALSE(root->findChild<QWidget*>(QStringLiteral("viewer.notices"))->isVisible());
  // 326 characters, too long for one line of the root at 1400 pixels: the label must shorten what
  // it draws while the accessible name keeps the whole reason.
  const std::string reason = "The disk was disconnected " + std::string(300, 'x');
  model->volumeUnavailableReason = reason;
  // The settling inside this call also brings the reason set just above to the view, so both
  // notices are up when the names are read.
  setReadOnly(true);
  EXPECT_EQ(noticeNames().join(QLatin1Char('|')),
            QStringLiteral("viewer.notice.volume-unavailable|-|viewer.notice.read-only|-"));
  const QWidget* unavailable = root->findChild<QWidget*>(QStringLiteral("viewer.notice.volume-unavailable"));
  EXPECT_EQ(unavailable->accessibleName().toStdString(), "Volume unavailable. " + reason);
  // Found by name: the label has no meta-object of its own to be found by type.
  const auto* detail =
      static_cast<const ElidedLabel*>(unavailable->findChild<QLabel*>(QStringLiteral("viewer.notice.detail")));
  EXPECT_TRUE(detail->text().endsWith(QChar(0x2026))) << "cut to one line";
  EXPECT_EQ(detail->wholeText().toStdString(), "\u2014 " + reason);
  setReadOnly(false);
}

TEST_F(ViewerChromeTest, UndoGoesInReadOnlyModeAndADismissalByHandClearsTheToast) {
  ToastContent toast = ToastContent::plain("Moved to Trash");
  toast.undoLabel = "Undo";
  model->toasts().show(toast);
  settle();
  ASSERT_NE(root->toast(), nullptr);
  EXPECT_NE(root->toast()->findChild<QPushButton*>(QStringLiteral("viewer.toast.undo")), nullptr);
  setReadOnly(true);
  // The toast must outlast the switch and lose only its Undo. Toast and button are looked up
  // again, since a rebuild may have replaced the earlier widgets.
  ASSERT_NE(root->toast(), nullptr);
  EXPECT_EQ(root->toast()->findChild<QPushButton*>(QStringLiteral("viewer.toast.undo")), nullptr);
  root->toast()->findChild<QAbstractButton*>(QStringLiteral("viewer.toast.dismiss"))->click();
  settle();
  // Both sides are checked: the model has let go of the toast and the view has taken its widget
  // down.
  EXPECT_FALSE(model->toasts().activeToast->has_value());
  EXPECT_EQ(root->toast(), nullptr);
  setReadOnly(false);
}

TEST_F(ViewerChromeTest, APendingConfirmationOpensTheDialogAndItsAnswerReachesTheModel) {
  PendingConfirmation pending;
  pending.request.kind = ActionRequestKind::moveToTrash;
  pending.request.target = std::string(ViewerModelHarness::root) + "/f0";
  pending.request.reviewedPrecondition = ActionTargetPrecondition{};  // shown at once, without reading the item
  model->fileActions().requestAction(pending.request);
  settle();
  ASSERT_NE(root->confirmation(), nullptr);
  root->confirmation()->cancelButton()->click();
  settle();
  EXPECT_FALSE(model->fileActions().pendingConfirmation->has_value());
  EXPECT_EQ(root->confirmation(), nullptr);
}

TEST_F(ViewerChromeTest, TheToolbarDropsTitlesThenScrollsAsTheWindowNarrows) {
  std::vector<std::size_t> shown;
  // Widest first, so the recorded variants may only rise or stay equal, from 0 at 2400 to 7 at
  // 200.
  for (const int width : {2400, 1400, 1100, 900, 700, 200}) {
    root->resize(width, 840);
    settle();
    shown.push_back(root->toolbar()->shownVariant());
  }
  EXPECT_EQ(shown.front(), 0U) << "room for everything";
  EXPECT_TRUE(std::ranges::is_sorted(shown)) << "narrower never shows a wider variant";
  EXPECT_EQ(shown.back(), 7U) << "the scrolling row fits any width";
  // Qt keeps a window from shrinking below its layout's minimum, so a toolbar that asked for its
  // full row here would stop the narrowing.
  EXPECT_LE(root->minimumSizeHint().width(), 1100) << "the toolbar never widens the window";
}

}  // namespace
}  // namespace quorrel
