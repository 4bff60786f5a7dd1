#pragma once

#include <functional>

#include <QFrame>

namespace quorrel {

// Why the last folder access could not be saved, with a "Dismiss" button that runs `onDismiss`.
// The chip opens it as a popup under its failure button; a picture of it can host it as a child.
class AccessWaitEvidencePopover : public QFrame {
 public:
  AccessWaitEvidencePopover(std::function<void()> onDismiss, QWidget* parent = nullptr,
                            Qt::WindowFlags flags = Qt::Popup);

  // Runs when the popup closes by any path (Dismiss or a click outside).
  std::function<void()> onHidden;

 protected:
  void hideEvent(QHideEvent* event) override;
};

}  // namespace quorrel
