#pragma once

#include "Quorrel/crashloop/ScanCrashLoopWarningModel.h"
#include "Quorrel/crashloop/ScanCrashLoopWarningPresenting.h"

class QMessageBox;
class QWidget;

namespace quorrel {

// The repeated-exit warning alert: a warning icon, the model's texts, and
// its three buttons in their order whatever the desktop style (all action roles, which no style
// reorders). Not shown yet; the caller opens it. Deleted when closed.
QMessageBox* makeRepeatedExitWarning(const ScanCrashLoopWarningModel& model, QWidget* parent = nullptr);

// Shows the warning modal to the whole app, never in a nested event loop, and answers when the user has
// chosen; Escape or closing the window keeps the scan paused. Under the test harness it answers
// keepPaused at once and shows nothing.
class RepeatedExitWarningAlertPresenter final : public ScanCrashLoopWarningPresenting {
 public:
  explicit RepeatedExitWarningAlertPresenter(bool runningUnderTestHarness)
      : runningUnderTestHarness_(runningUnderTestHarness) {}

  void presentRepeatedExitWarning(const ScanCrashLoopBlock& block, DecisionReply reply) override;

 private:
  bool runningUnderTestHarness_;
};

}  // namespace quorrel
