#pragma once

#include <QDialog>

#include <functional>

#include "Quorrel/savedscans/SavedScanFileFailure.h"

namespace quorrel {

// The small panel shown while a saved scan is written or read: the operation as its title, a
// busy indicator and one line. It has no buttons; the runner closes it.
class SavedScanProgressWindow final : public QDialog {
 public:
  static constexpr int contentWidth = 390;
  static constexpr int contentHeight = 110;

  explicit SavedScanProgressWindow(SavedScanFileOperationKind kind);

  static QString title(SavedScanFileOperationKind kind);
  static QString text(SavedScanFileOperationKind kind);

  // Shows a new panel, not modal, and gives back what closes it: the runner's ShowProgress.
  static std::function<void()> present(SavedScanFileOperationKind kind);
};

}  // namespace quorrel
