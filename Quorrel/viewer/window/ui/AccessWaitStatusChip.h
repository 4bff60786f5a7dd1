#pragma once

#include <optional>

#include <QTimer>
#include <QWidget>

#include "Quorrel/viewer/window/AccessWaitChip.h"
#include "platform/dispatch/Clock.h"

class QLabel;
class QPushButton;

namespace quorrel {

class AccessWaitEvidencePopover;

// The access chip in a viewer window's title area: a spinner and what the app waits for; after a
// cancellation a note for four seconds; after a failure an orange button, until dismissed in this
// window, that opens the evidence popover below it. Takes no space when there is nothing to show.
class AccessWaitStatusChip : public QWidget {
 public:
  // `clock` must outlive the chip.
  explicit AccessWaitStatusChip(const Clock& clock, QWidget* parent = nullptr);

  void setPresentation(std::optional<AccessWaitPresentation> presentation);
  const AccessWaitChip& chip() const { return chip_; }
  AccessWaitChip::Appearance appearance() const;

  // What the failure button does: opens the popover under it.
  void openDetail();
  // What the popover's "Dismiss" does.
  void dismissFailure();
  // The popover while open, else null.
  AccessWaitEvidencePopover* popover() const { return popover_; }

 private:
  void refresh();

  const Clock& clock_;
  std::optional<AccessWaitPresentation> presentation_;
  AccessWaitChip chip_;
  QTimer cancellationTimer_;
  QWidget* waitingRow_;
  QLabel* waitingText_;
  QPushButton* failureButton_;
  QWidget* cancellationRow_;
  AccessWaitEvidencePopover* popover_ = nullptr;
};

}  // namespace quorrel
