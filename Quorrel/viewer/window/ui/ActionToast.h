#pragma once

#include <functional>

#include <QWidget>

#include "Quorrel/viewer/window/ToastContent.h"

namespace quorrel {

// The toast a viewer window shows at its bottom: a status mark, the message, Undo, "Show in File
// Manager" and "Copy Location" where the content and the host allow them, and a dismiss button,
// on a translucent capsule with a soft shadow. It keeps no state: every effect goes through the
// host's actions.
class ActionToast : public QWidget {
 public:
  struct Actions {
    std::function<void()> onUndo;             // none: no Undo button
    std::function<void()> onDismiss;
    std::function<void()> onRevealRecovery;   // none: no "Show in File Manager"
    std::function<void()> onCopyRecovery;     // none: no "Copy Location"
  };

  // The widest a message runs before it wraps.
  static constexpr int messageMaximumWidth = 380;

  ActionToast(const ToastContent& content, Actions actions, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorrel
