#pragma once

#include "platform/dispatch/Executor.h"
#include "platform/dispatch/Task.h"

#include <memory>
#include <string>

namespace quorrel {

// A labelled first-in-first-out sequence of tasks that run one at a time, never re-entrantly: a
// task posted from a task of the same queue runs after it. The queue starts its own thread on
// the first post; the thread lingers briefly when the queue runs dry and then exits, so idle
// queues cost no threads.
//
// Destroying the queue never waits for a running task (a task may be stuck in a hung file-system
// call): tasks already posted still run, and the thread ends on its own afterwards.
class SerialQueue final : public Executor {
 public:
  explicit SerialQueue(std::string label);
  ~SerialQueue() override;
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const { return label_; }

  void post(Task task) override;

  // True while called from one of this queue's tasks.
  bool isCurrent() const;

  // Posts `task` and waits until it has run. Calling it from this queue's own task is a
  // programming error (it could never return) and stops the process.
  void sync(Task task);

 private:
  struct State;
  static void runThread(const std::shared_ptr<State>& state);

  std::string label_;
  std::shared_ptr<State> state_;  // shared with the thread, which may outlive the queue
};

}  // namespace quorrel
