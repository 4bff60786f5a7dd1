#pragma once

#include <cstdint>

namespace quorrel {

// How a tracked scan attempt ended. Only `completed` does more than end it: it clears the
// location's history, unless the attempt rescanned one subtree.
enum class ScanCrashLoopAttemptOutcome : std::uint8_t {
  completed,    // the scan reached its normal end
  interrupted,  // aborted, released, replaced, or ended before showing activity
  unavailable,  // its status disappeared (with its volume, say) or live updates could not resume
};

}  // namespace quorrel
