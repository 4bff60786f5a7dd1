/*
 * Drives the real message box on an offscreen Qt application, from the block to the decision
 * handed to the callback. The presenter opens the alert and returns at once, so a test must
 * process events to find the box, answer it, and process events again before reading the decision.
 * One test builds the box directly to look at its contents, one covers the harness mode that opens
 * nothing, and the last renders the preview.
 */
#include "Quorrel/crashloop/ui/RepeatedExitWarningAlert.h"
#include "Quorrel/crashloop/ui/RepeatedExitWarningPreview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/crashloop/CrashLoopTestSupport.h"

namespace quorrel {
namespace {

ScanCrashLoopBlock repeatedExitTestBlock() {
  ScanCrashLoopIncident newest = testing::crashLoopIncident("photos", testing::crashLoopUuid(2), 0);
  newest.lastObservedErrorMessage = "Input/output error";
  return {testing::crashLoopTarget("photos", "Photo Library"), 2, {newest}, {}};
}

// The box must have been shown and its events processed before this is called, because the sort
// relies on the positions that layout gives the buttons.
std::vector<std::string> repeatedExitButtonTitles(const QMessageBox& box) {
  // In the order the user sees them, left to right, whatever the style's button layout.
  std::vector<QAbstractButton*> buttons;
  for (QAbstractButton* button : box.buttons()) {
    buttons.push_back(button);
  }
  std::ranges::sort(buttons, [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
  std::vector<std::string> titles;
  for (QAbstractButton* button : buttons) {
    titles.push_back(button->text().toStdString());
  }
  return titles;
}

// The warning the presenter opened, once it is up.
QMessageBox* openRepeatedExitWarning() {
  // Processing events first gives the newly opened box its chance to appear. The result is null
  // both when no modal widget is up and when the active one is not a message box.
  QApplication::processEvents();
  return QApplication::activeModalWidget() != nullptr
             ? qobject_cast<QMessageBox*>(QApplication::activeModalWidget())
             : nullptr;
}

TEST(RepeatedExitWarningAlertTest, ShowsTheTitleTheEvidenceAndThreeButtonsInOrder) {
  ensureOffscreenApplication();
  QMessageBox* box = makeRepeatedExitWarning(ScanCrashLoopWarningModel::forBlock(repeatedExitTestBlock()));
  box->show();
  QApplication::processEvents();
  EXPECT_EQ(box->icon(), QMessageBox::Warning);
  EXPECT_EQ(box->text().toStdString(), "Scan paused after repeated unexpected exits");
  // The text is compared with the model's own output, so the wording is pinned down in the model's
  // tests and this one checks that it reaches the box unchanged.
  EXPECT_EQ(box->informativeText().toStdString(),
            ScanCrashLoopWarningModel::forBlock(repeatedExitTestBlock()).informativeText);
  EXPECT_EQ(repeatedExitButtonTitles(*box), (std::vector<std::string>{"Keep Paused", "Try Once", "Review Safety Settings"}));
  // A fatal check, since the next line dereferences the pointer.
  ASSERT_NE(box->defaultButton(), nullptr);
  EXPECT_EQ(box->defaultButton()->text().toStdString(), "Keep Paused");
  box->close();
}

TEST(RepeatedExitWarningAlertTest, AnswersTheButtonChosenAndKeepsPausedOnEscape) {
  ensureOffscreenApplication();
  // False asks for a real alert. The same presenter serves the four cases in turn, which also
  // shows that it can present again after an answer.
  RepeatedExitWarningAlertPresenter presenter(false);
  struct Case {
    std::string answer;  // a button's title, or "Escape"
    ScanCrashLoopWarningDecision decision;
  };
  for (const Case& c : {Case{"Try Once", ScanCrashLoopWarningDecision::tryOnce},
                        Case{"Review Safety Settings", ScanCrashLoopWarningDecision::reviewSafetySettings},
                        Case{"Keep Paused", ScanCrashLoopWarningDecision::keepPaused},
                        Case{"Escape", ScanCrashLoopWarningDecision::keepPaused}}) {
    // Lives for one pass of the loop and is captured by reference, so the alert has to be answered
    // before the pass ends. It starts empty, which tells "not answered yet" apart from keepPaused.
    std::optional<ScanCrashLoopWarningDecision> decision;
    presenter.presentRepeatedExitWarning(repeatedExitTestBlock(), [&](ScanCrashLoopWarningDecision d) { decision = d; });
    EXPECT_FALSE(decision.has_value()) << "opened, not run in a nested loop";
    // QPointer turns null when the box is destroyed, which lets the last check of the loop ask
    // about the box without touching freed memory.
    QPointer<QMessageBox> box = openRepeatedExitWarning();
    ASSERT_NE(box, nullptr) << c.answer;
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal) << "it has no parent window to be modal to";
    if (c.answer == "Escape") {
      // Escape has no button to click, so the key press is sent straight to the box.
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(box, &escape);
    } else {
      for (QAbstractButton* button : box->buttons()) {
        if (button->text().toStdString() == c.answer) {
          button->click();
        }
      }
    }
    QApplication::processEvents();
    EXPECT_EQ(decision, c.decision) << c.answer;
    // Qt holds back deleteLater() until control returns to an event loop, and processEvents() does
    // not carry it out. The test runs no loop of its own, so it flushes the pending deletions by
    // hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull()) << "the alert goes once answered";
  }
}

TEST(RepeatedExitWarningAlertTest, UnderTheTestHarnessKeepsPausedWithoutAnAlert) {
  ensureOffscreenApplication();
  RepeatedExitWarningAlertPresenter presenter(true);
  std::optional<ScanCrashLoopWarningDecision> decision;
  presenter.presentRepeatedExitWarning(repeatedExitTestBlock(), [&](ScanCrashLoopWarningDecision d) { decision = d; });
  // The answer is already there with no events processed in between, so in this mode the callback
  // runs inside the call.
  EXPECT_EQ(decision, ScanCrashLoopWarningDecision::keepPaused);
  EXPECT_EQ(openRepeatedExitWarning(), nullptr);
}

TEST(RepeatedExitWarningAlertTest, ItsPreviewShowsEveryParagraph) {
  ensureOffscreenApplication();
  const std::string text = ScanCrashLoopWarningModel::forBlock(repeatedExitWarningPreviewBlock()).informativeText;
  EXPECT_NE(text.find("/media/alex/Photos/2024/Iceland/RAW/DSC_0412.NEF"), std::string::npos);
  EXPECT_NE(text.find("Input/output error"), std::string::npos);
  // The full stop belongs to the search: it shows that the list of concurrent scans ends after
  // Downloads.
  EXPECT_NE(text.find("Backup Disk, Downloads."), std::string::npos);
  const QImage image = repeatedExitWarningPreviewImage();
  EXPECT_GT(image.width(), 200);
  EXPECT_GT(image.height(), 150);
}

}  // namespace
}  // namespace quorrel
