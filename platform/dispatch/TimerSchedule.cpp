/*
 * Keeps pending tasks in a map sorted by deadline and then sequence number, with one mutex
 * guarding all state. add inserts an entry and wakes the waiters; takeDue and waitForDue detach
 * the first entry through takeFirst and hand it to the caller, so no task runs under the lock.
 */
#include "platform/dispatch/TimerSchedule.h"

#include "platform/invariant/Invariant.h"

#include <chrono>

namespace quorrel {

DelayedTask TimerSchedule::add(Clock::TimePoint deadline, Task task) {
  requireInvariant(static_cast<bool>(task), "an empty task was scheduled");
  std::lock_guard lock(mutex_);
  auto scheduled =
      std::make_shared<ScheduledTask>(deadline, nextSequence_++, std::move(task), weak_from_this());
  tasks_.emplace(Key{deadline, scheduled->sequence()}, scheduled);
  ++additions_;
  // Wakes all waiters because waitForDue and waitForSize share this condition with different
  // predicates; a single wake-up could go to one that cannot proceed.
  changed_.notify_all();
  return DelayedTask(std::move(scheduled));
}

std::shared_ptr<ScheduledTask> TimerSchedule::takeDue(Clock::TimePoint now) {
  std::lock_guard lock(mutex_);
  if (tasks_.empty() || tasks_.begin()->first.first > now) {
    return nullptr;
  }
  return takeFirst();
}

std::shared_ptr<ScheduledTask> TimerSchedule::waitForDue(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    if (tasks_.empty()) {
      changed_.wait(lock, stop, [&] { return !tasks_.empty(); });
      continue;
    }
    // Copied, because the wait below releases the mutex and the entry may be removed meanwhile.
    const Clock::TimePoint deadline = tasks_.begin()->first.first;
    if (std::chrono::steady_clock::now() >= deadline) {
      return takeFirst();
    }
    // Woken early by any addition, which may have an earlier deadline.
    const std::uint64_t seen = additions_;
    // Removals do not notify, so a waiter may sleep until a removed task's deadline; the loop then
    // looks at the first entry afresh.
    changed_.wait_until(lock, stop, deadline, [&] { return additions_ != seen; });
  }
  return nullptr;
}

void TimerSchedule::waitForSize(std::size_t count) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return tasks_.size() >= count; });
}

std::size_t TimerSchedule::size() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

std::optional<Clock::TimePoint> TimerSchedule::earliestDeadline() const {
  std::lock_guard lock(mutex_);
  if (tasks_.empty()) {
    return std::nullopt;
  }
  return tasks_.begin()->first.first;
}

void TimerSchedule::remove(const ScheduledTask& task) {
  std::shared_ptr<ScheduledTask> removed;  // released after the lock
  std::lock_guard lock(mutex_);
  const auto found = tasks_.find(Key{task.deadline(), task.sequence()});
  // A task already taken or removed is not found, which makes this a no-op.
  if (found != tasks_.end()) {
    removed = std::move(found->second);
    tasks_.erase(found);
  }
}

// The caller must hold the mutex and have checked that the map is not empty.
std::shared_ptr<ScheduledTask> TimerSchedule::takeFirst() {
  auto first = std::move(tasks_.begin()->second);
  tasks_.erase(tasks_.begin());
  return first;
}

}  // namespace quorrel
