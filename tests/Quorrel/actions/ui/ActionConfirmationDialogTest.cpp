/*
 * Checks that the confirmation dialog shows the wording for its stage and gives exactly one
 * answer, whichever way it ends. DialogAnswers fills in a pending confirmation, opens a dialog on
 * it and records the ids its two callbacks receive. A test then clicks, sends a key or closes the
 * window, and calls settleDeletes before it looks at the answers or at the guarded pointer.
 */
#include "Quorrel/actions/ui/ActionConfirmationDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <vector>

#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

// Both callbacks capture this, so the object must stay in place and outlive the dialog it opened.
struct DialogAnswers {
  std::vector<Uuid> confirmed;
  std::vector<Uuid> cancelled;

  // A dialog for a move to the Trash whose answers land here; it deletes itself once closed.
  QPointer<ActionConfirmationDialog> open(PendingConfirmation::Stage stage = PendingConfirmation::Stage::first) {
    ensureOffscreenApplication();
    confirmation.id = Uuid::random();
    confirmation.request.kind = ActionRequestKind::delete_;
    confirmation.request.target = "/tmp/Old Photos";
    confirmation.stage = stage;
    // Without a parent nothing else deletes the dialog, and the returned QPointer turns null when
    // it goes.
    auto* dialog = new ActionConfirmationDialog(
        ActionConfirmationPrompt(
            confirmation, [this](const PendingConfirmation& c) { confirmed.push_back(c.id); },
            [this](const PendingConfirmation& c) { cancelled.push_back(c.id); }),
        nullptr);
    dialog->show();
    QApplication::processEvents();
    return dialog;
  }

  PendingConfirmation confirmation;
};

// Without a running event loop, processEvents alone leaves deleteLater requests pending, so the
// DeferredDelete events are sent explicitly first.
void settleDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

TEST(ActionConfirmationDialog, ShowsTheTextsWithTheDestructiveButtonFirst) {
  DialogAnswers answers;
  const QPointer dialog = answers.open(PendingConfirmation::Stage::second);
  EXPECT_EQ(dialog->text(), "<b>This cannot be undone.</b>");
  EXPECT_EQ(dialog->informativeText(), "Confirm permanent deletion. There is no undo and no Trash recovery.");
  EXPECT_EQ(dialog->primaryButton()->text(), "Delete Forever");
  EXPECT_EQ(dialog->buttonRole(dialog->primaryButton()), QMessageBox::DestructiveRole);
  EXPECT_EQ(dialog->cancelButton()->text(), "Cancel");
  EXPECT_EQ(dialog->defaultButton(), dialog->cancelButton()) << "Return never destroys";
  dialog->close();
  settleDeletes();
}

TEST(ActionConfirmationDialog, EveryDialogEndsInExactlyOneAnswer) {
  {
    DialogAnswers answers;
    const QPointer dialog = answers.open();
    dialog->primaryButton()->click();
    settleDeletes();
    // Comparing the whole vector checks both the id and that the answer came once.
    EXPECT_EQ(answers.confirmed, std::vector<Uuid>{answers.confirmation.id});
    EXPECT_TRUE(answers.cancelled.empty()) << "the dismissal after the button is no second answer";
    EXPECT_TRUE(dialog.isNull()) << "it deletes itself";
  }
  {
    DialogAnswers answers;
    const QPointer dialog = answers.open();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the dialog, so the test does not depend on the offscreen window having
    // keyboard focus.
    QApplication::sendEvent(dialog.data(), &escape);
    settleDeletes();
    EXPECT_TRUE(answers.confirmed.empty());
    EXPECT_EQ(answers.cancelled, std::vector<Uuid>{answers.confirmation.id});
  }
  {
    DialogAnswers answers;
    const QPointer dialog = answers.open();
    dialog->close();  // the window's close button
    settleDeletes();
    EXPECT_EQ(answers.cancelled, std::vector<Uuid>{answers.confirmation.id});
  }
}

}  // namespace
}  // namespace quorrel
