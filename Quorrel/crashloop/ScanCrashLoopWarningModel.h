#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/crashloop/ScanCrashLoopBlock.h"
#include "Quorrel/crashloop/ScanCrashLoopWarningPresenting.h"

namespace quorrel {

// The texts and answers of the repeated-exit warning, apart from the alert that shows them.
struct ScanCrashLoopWarningModel {
  static constexpr std::string_view kTitle = "Scan paused after repeated unexpected exits";
  // In the order they stand; the first is the default (Return) and the answer to Escape.
  static constexpr std::array<std::string_view, 3> kButtonTitles{"Keep Paused", "Try Once", "Review Safety Settings"};
  static constexpr std::size_t kMaximumConcurrentLabels = 4;

  std::string informativeText;

  static ScanCrashLoopWarningModel forBlock(const ScanCrashLoopBlock& block);

  // The decision of the button at `index` in kButtonTitles; keepPaused for none (Escape, a closed
  // window) or any other answer.
  static ScanCrashLoopWarningDecision decision(std::optional<std::size_t> buttonIndex);

  // Under the test harness nothing is shown and the scan stays paused.
  static bool showsAlert(bool runningUnderTestHarness) { return !runningUnderTestHarness; }
};

}  // namespace quorrel
