/*
 * Forwards cancellation to the shared scheduled task; a handle that refers to none answers false
 * without calling anything.
 */
#include "platform/dispatch/DelayedTask.h"

#include "platform/dispatch/ScheduledTask.h"

#include <utility>

namespace quorrel {

DelayedTask::DelayedTask(std::shared_ptr<ScheduledTask> scheduled)
    : scheduled_(std::move(scheduled)) {}

bool DelayedTask::cancel() {
  return scheduled_ && scheduled_->cancel();
}

bool DelayedTask::tryCancel() {
  return scheduled_ && scheduled_->tryCancel();
}

}  // namespace quorrel
