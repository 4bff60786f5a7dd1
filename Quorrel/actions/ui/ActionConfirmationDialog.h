#pragma once

#include <QMessageBox>

#include "Quorrel/actions/ActionConfirmationPrompt.h"

namespace quorrel {

// The window-modal question before a move to the Trash or a permanent deletion: the title in bold,
// the message beneath, the destructive primary button, then "Cancel", which Escape presses too.
// Deletes itself once answered; the viewer's root view opens one per pending confirmation.
class ActionConfirmationDialog final : public QMessageBox {
 public:
  ActionConfirmationDialog(ActionConfirmationPrompt prompt, QWidget* parent);

  QAbstractButton* primaryButton() const { return primary_; }
  QAbstractButton* cancelButton() const { return cancel_; }

 private:
  ActionConfirmationPrompt prompt_;
  QAbstractButton* primary_ = nullptr;
  QAbstractButton* cancel_ = nullptr;
};

}  // namespace quorrel
