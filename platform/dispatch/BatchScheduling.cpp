#include "platform/dispatch/BatchScheduling.h"

#include <sched.h>

namespace quorrel {
namespace {

// The calling thread's policy becomes `policy` (0 is the calling thread for these calls).
bool setPolicy(int policy) noexcept {
  const sched_param parameters{.sched_priority = 0};
  return ::sched_setscheduler(0, policy, &parameters) == 0;
}

}  // namespace

BatchScheduling::BatchScheduling() noexcept
    : changed_(::sched_getscheduler(0) == SCHED_OTHER && setPolicy(SCHED_BATCH)) {}

BatchScheduling::~BatchScheduling() {
  if (changed_) {
    static_cast<void>(setPolicy(SCHED_OTHER));
  }
}

}  // namespace quorrel
