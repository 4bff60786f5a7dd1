#pragma once

#include <cstdint>
#include <functional>

#include "Quorrel/crashloop/ScanCrashLoopBlock.h"

namespace quorrel {

// What the user chose when a scan of a paused location was about to start.
enum class ScanCrashLoopWarningDecision : std::uint8_t { keepPaused, tryOnce, reviewSafetySettings };

// Shows the repeated-exit warning for a block and answers the user's decision. The presenter
// changes nothing itself: the coordinator acts on the decision.
class ScanCrashLoopWarningPresenting {
 public:
  using DecisionReply = std::move_only_function<void(ScanCrashLoopWarningDecision)>;

  virtual ~ScanCrashLoopWarningPresenting() = default;

  // On the main queue, which it never blocks: no nested event loop. `reply` runs there once the
  // user answered (at once when nothing is shown).
  virtual void presentRepeatedExitWarning(const ScanCrashLoopBlock& block, DecisionReply reply) = 0;
};

}  // namespace quorrel
