#pragma once

namespace quorrel {

// While it lives, the calling thread is scheduled as throughput work (SCHED_BATCH): the scheduler
// does not switch to it as soon as it wakes, but lets the thread running there finish its slice.
// For threads that hand work to one another many thousand times a second and together keep every
// core busy (a scan's walkers and producer): switching at each hand-off costs more than the
// latency it saves. A thread under another policy, or one the change is refused to, keeps its
// own. Nested scopes are fine: the outermost restores the policy.
class BatchScheduling {
 public:
  BatchScheduling() noexcept;
  ~BatchScheduling();
  BatchScheduling(const BatchScheduling&) = delete;
  BatchScheduling& operator=(const BatchScheduling&) = delete;

 private:
  bool changed_ = false;  // the thread was under SCHED_OTHER and is owed it back
};

}  // namespace quorrel
