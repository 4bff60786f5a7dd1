#pragma once

#include "platform/dispatch/Task.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace quorrel {

// The threads for work that blocks: calls into a file system that may hang (a vanished network
// volume, a stuck disk) and the loops that wait on them. Work never waits for a thread: one is
// started when none is idle, and an idle thread lingers briefly and then ends, so a quiet process
// holds none. A thread whose work ran long (a scan's walk) ends with it at once.
//
// File-system work runs only with a permit, and the permits bound how many threads the process can
// have stuck in file systems at once: when all are taken, new work is refused (tryAcquire gives
// nothing) instead of piling up. A permit lives as long as its work, so work that its caller gave
// up on (abandoned after a deadline) keeps its permit until it really returns. Several permits
// taken together make a pool of walkers that block side by side.
//
// Destroying an executor never waits: work already posted still runs, and the threads end on
// their own afterwards.
class BlockingWorkExecutor {
 public:
  static constexpr std::size_t defaultPermitCount = 16;

  // The process's executor, with the default permit count. Never destroyed: abandoned work may
  // return its permit at any time, even while the process exits.
  static BlockingWorkExecutor& shared();

  explicit BlockingWorkExecutor(std::size_t permitCount);
  ~BlockingWorkExecutor();
  BlockingWorkExecutor(const BlockingWorkExecutor&) = delete;
  BlockingWorkExecutor& operator=(const BlockingWorkExecutor&) = delete;

  class Permit;
  using PermitWork = std::move_only_function<void(Permit)>;

  // A permit when one is free.
  std::optional<Permit> tryAcquire();

  // Runs `work` on one of the executor's threads, never inside this call. The work owns the
  // permit: it is given back when the work drops it, or returns at the latest.
  void post(Permit permit, PermitWork work);

  // Runs long-lived work that never blocks in a file system itself but waits on work that does
  // (a scan's producer, waiting on its walk and on deadline-bounded calls). It needs no permit,
  // so a process whose permits are all stuck can still run it and hear the refusals.
  void postWaitingWork(Task work);

  // From work running on a thread of an executor (any): that thread ends once the work returns
  // instead of taking more, so that what the work changed in the thread itself (a file-system
  // context of its own) reaches no later work. False, and nothing asked, on any other thread.
  static bool endThisThreadAfterItsWork();

  std::size_t permitCount() const;
  std::size_t permitsInUse() const;
  // Work posted with a permit that has not yet returned. A permit goes back as soon as its
  // blocking call does, before the work posts its answer; this counts until the work has ended.
  std::size_t permittedWorkRunning() const;

 private:
  struct State;
  static void runThread(const std::shared_ptr<State>& state);
  void start(Task work);

  std::shared_ptr<State> state_;  // shared with the threads and the permits, which may outlive it
};

// The right to one thread that may block in a file system. Move-only; gives the permit back when
// destroyed or released.
class BlockingWorkExecutor::Permit {
 public:
  Permit(Permit&& other) noexcept = default;
  Permit& operator=(Permit&& other) noexcept;
  ~Permit();

  // Gives the permit back now; does nothing the second time.
  void release() noexcept;

 private:
  friend class BlockingWorkExecutor;
  explicit Permit(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

}  // namespace quorrel
