#pragma once

#include <functional>
#include <utility>

#include "Quorrel/actions/ActionConfirmationText.h"
#include "Quorrel/actions/PendingConfirmation.h"

namespace quorrel {

// One confirmation dialog's answer, apart from its widgets: whichever comes first of the primary
// button, "Cancel", Escape or closing the dialog calls back, and nothing after it does, so the
// dismissal that follows a button press is not taken for a second answer.
class ActionConfirmationPrompt {
 public:
  using Answer = std::function<void(const PendingConfirmation&)>;

  ActionConfirmationPrompt(PendingConfirmation confirmation, Answer onConfirm, Answer onCancel)
      : confirmation_(std::move(confirmation)), onConfirm_(std::move(onConfirm)), onCancel_(std::move(onCancel)) {}

  const PendingConfirmation& confirmation() const { return confirmation_; }
  ActionConfirmationText text() const { return ActionConfirmationText::of(confirmation_); }
  bool isAnswered() const { return answered_; }

  void confirm() { answer(onConfirm_); }
  // The Cancel button, Escape and closing alike.
  void cancel() { answer(onCancel_); }

 private:
  void answer(const Answer& callback) {
    if (std::exchange(answered_, true)) {
      return;
    }
    if (callback) {
      callback(confirmation_);
    }
  }

  PendingConfirmation confirmation_;
  Answer onConfirm_;
  Answer onCancel_;
  bool answered_ = false;
};

}  // namespace quorrel
