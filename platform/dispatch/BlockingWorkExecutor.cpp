#include "platform/dispatch/BlockingWorkExecutor.h"

#include "platform/invariant/Invariant.h"
#include "platform/heap/ThreadCacheSuspension.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace quorrel {

namespace {

// How long an idle thread waits for more work before it ends.
constexpr auto kIdleThreadLinger = std::chrono::seconds(2);
// How long a thread that just finished work looks for more before it sleeps: work often comes in
// quick succession (a broker's next call), and taking it awake spares a wake-up and a thread.
constexpr auto kLookBeforeSleeping = std::chrono::microseconds(50);
// Work that ran this long ends its thread unless more work waits: such work (a scan's walkers and
// producer) is not followed in quick succession, a fresh thread costs a fraction of a millisecond
// beside it, and an idle thread keeps its stack top, thread record and heap records resident.
constexpr auto kLongWork = std::chrono::milliseconds(100);

// On an executor's thread, whether its current work asked the thread to end after it; null on
// any other thread.
thread_local bool* endsAfterItsWork = nullptr;

}  // namespace

struct BlockingWorkExecutor::State {
  explicit State(std::size_t count) : permitCount(count) {}

  const std::size_t permitCount;
  mutable std::mutex mutex;
  std::condition_variable posted;
  std::deque<Task> work;
  std::size_t permitsInUse = 0;
  std::size_t permittedWorkRunning = 0;  // posted with a permit, not yet returned
  std::size_t idleThreads = 0;     // waiting for work, looking or asleep
  std::size_t lookingThreads = 0;  // of those, the ones awake
  bool executorDestroyed = false;  // no more work can come: idle threads end at once

  // As an idle thread, until work comes or the linger ends (at once once the executor is gone):
  // first awake for a moment when `justWorked`, then asleep. True when there is work to take.
  bool awaitWork(std::unique_lock<std::mutex>& lock, bool justWorked) {
    ++idleThreads;
    if (justWorked) {
      ++lookingThreads;
      const auto stopLookingAt = std::chrono::steady_clock::now() + kLookBeforeSleeping;
      while (work.empty() && !executorDestroyed && std::chrono::steady_clock::now() < stopLookingAt) {
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
      }
      --lookingThreads;
    }
    posted.wait_for(lock, kIdleThreadLinger, [&] { return !work.empty() || executorDestroyed; });
    --idleThreads;
    return !work.empty();
  }
};

BlockingWorkExecutor& BlockingWorkExecutor::shared() {
  static BlockingWorkExecutor* const executor = new BlockingWorkExecutor(defaultPermitCount);
  return *executor;
}

BlockingWorkExecutor::BlockingWorkExecutor(std::size_t permitCount)
    : state_(std::make_shared<State>(permitCount)) {}

BlockingWorkExecutor::~BlockingWorkExecutor() {
  std::lock_guard lock(state_->mutex);
  state_->executorDestroyed = true;
  state_->posted.notify_all();
}

std::optional<BlockingWorkExecutor::Permit> BlockingWorkExecutor::tryAcquire() {
  std::lock_guard lock(state_->mutex);
  if (state_->permitsInUse >= state_->permitCount) {
    return std::nullopt;
  }
  ++state_->permitsInUse;
  return Permit(state_);
}

void BlockingWorkExecutor::post(Permit permit, PermitWork work) {
  requireInvariant(permit.state_ == state_, "work was posted with a permit of another executor");
  requireInvariant(static_cast<bool>(work), "empty work was posted to the blocking-work executor");
  {
    std::lock_guard lock(state_->mutex);
    ++state_->permittedWorkRunning;
  }
  start([state = state_, permit = std::move(permit), work = std::move(work)]() mutable {
    work(std::move(permit));
    work = nullptr;  // what it captured goes before it counts as ended
    std::lock_guard lock(state->mutex);
    --state->permittedWorkRunning;
  });
}

void BlockingWorkExecutor::postWaitingWork(Task work) {
  requireInvariant(static_cast<bool>(work), "empty work was posted to the blocking-work executor");
  start(std::move(work));
}

void BlockingWorkExecutor::start(Task work) {
  std::unique_lock lock(state_->mutex);
  state_->work.push_back(std::move(work));
  const std::size_t waiting = state_->work.size();
  if (state_->lookingThreads >= waiting) {
    return;  // an awake thread takes it
  }
  if (state_->idleThreads >= waiting) {
    state_->posted.notify_one();
    return;
  }
  lock.unlock();
  try {
    std::thread([state = state_] { runThread(state); }).detach();
  } catch (const std::system_error&) {
    invariantFailure("could not start a thread of the blocking-work executor");
  }
}

void BlockingWorkExecutor::runThread(const std::shared_ptr<State>& state) {
  bool endsAfterWork = false;
  endsAfterItsWork = &endsAfterWork;
  std::unique_lock lock(state->mutex);
  bool justWorked = false;
  while (true) {
    if (state->work.empty() && !state->awaitWork(lock, justWorked)) {
      return;
    }
    justWorked = true;
    Task work = std::move(state->work.front());
    state->work.pop_front();
    lock.unlock();
    resumeSuspendedThreadCache();  // left off by the thread's last work, made again only when needed
    const auto startedAt = std::chrono::steady_clock::now();
    work();
    work = nullptr;  // what the work captured, its permit included, goes before the thread idles
    const bool ranLong = std::chrono::steady_clock::now() - startedAt >= kLongWork;
    lock.lock();
    // Work waiting meanwhile has a thread of its own or an idle one: this thread counted as
    // neither while it worked.
    if (endsAfterWork || (ranLong && state->work.empty())) {
      return;
    }
  }
}

bool BlockingWorkExecutor::endThisThreadAfterItsWork() {
  if (endsAfterItsWork == nullptr) {
    return false;
  }
  *endsAfterItsWork = true;
  return true;
}

std::size_t BlockingWorkExecutor::permitCount() const { return state_->permitCount; }

std::size_t BlockingWorkExecutor::permitsInUse() const {
  std::lock_guard lock(state_->mutex);
  return state_->permitsInUse;
}

std::size_t BlockingWorkExecutor::permittedWorkRunning() const {
  std::lock_guard lock(state_->mutex);
  return state_->permittedWorkRunning;
}

BlockingWorkExecutor::Permit& BlockingWorkExecutor::Permit::operator=(Permit&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
  }
  return *this;
}

BlockingWorkExecutor::Permit::~Permit() { release(); }

void BlockingWorkExecutor::Permit::release() noexcept {
  if (const std::shared_ptr<State> state = std::exchange(state_, nullptr)) {
    std::lock_guard lock(state->mutex);
    --state->permitsInUse;
  }
}

}  // namespace quorrel
