/*
 * Runs one detached thread that sleeps in epoll and turns each wake-up into either a watch's
 * callback or a batch of posted tasks. Each watch is registered under a numeric key that epoll
 * hands back, and the callback is looked up by that key at the moment it is to run. Posted tasks
 * and the stop request travel through the queue and flag in the shared state, followed by a write
 * to an eventfd that ends the wait. One mutex guards the map, the queue and the running key, and
 * is released while callbacks and tasks run, so these may call back into the reactor.
 */
#include "platform/dispatch/DescriptorReactor.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/dispatch/Semaphore.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

// The epoll key of the wake-up descriptor; watches count from 1.
constexpr std::uint64_t kReactorWakeKey = 0;

// Our readiness bits beside epoll's.
constexpr std::pair<std::uint32_t, std::uint32_t> kReadinessEpollBits[] = {
    {DescriptorReadiness::readable, EPOLLIN},
    {DescriptorReadiness::writable, EPOLLOUT},
    {DescriptorReadiness::priority, EPOLLPRI},
    {DescriptorReadiness::hangUp, EPOLLHUP | EPOLLRDHUP},
    {DescriptorReadiness::error, EPOLLERR},
};

// Bits outside the table are ignored: an interest of 0x3 becomes EPOLLIN | EPOLLOUT, and 0 yields
// no events.
std::uint32_t epollInterest(std::uint32_t interest) {
  std::uint32_t events = 0;
  for (const auto& [ours, epolls] : kReadinessEpollBits) {
    events |= (interest & ours) != 0 ? epolls : 0U;
  }
  return events;
}

// Either of a pair's epoll bits is enough: EPOLLIN with EPOLLRDHUP gives 0x1 | 0x8, which is 0x9.
std::uint32_t readinessOf(std::uint32_t events) {
  std::uint32_t readiness = 0;
  for (const auto& [ours, epolls] : kReadinessEpollBits) {
    readiness |= (events & epolls) != 0 ? ours : 0U;
  }
  return readiness;
}

}  // namespace

// Owned jointly by the reactor, its thread and every active watch, so both descriptors close only
// when the last of them lets go.
struct DescriptorReactor::State {
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    ::close(wake);
    ::close(epoll);
  }

  const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
  const int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  std::mutex mutex;
  std::condition_variable callbackEnded;
  std::unordered_map<std::uint64_t, std::shared_ptr<Callback>> callbacks;
  std::uint64_t nextKey = kReactorWakeKey + 1;
  std::uint64_t runningKey = 0;  // the watch whose callback runs now, if any
  std::deque<Task> tasks;
  std::thread::id threadID;
  bool stopping = false;

  void run() {
    // At most 64 events come back per wait; descriptors left out are still ready, so a later wait
    // reports them.
    epoll_event ready[64];
    while (true) {
      const int count = ::epoll_wait(epoll, ready, static_cast<int>(std::size(ready)), -1);
      if (count < 0) {
        // A signal handler may interrupt the wait, which is then simply repeated; any other error
        // is fatal.
        requireInvariant(errno == EINTR, "the descriptor reactor's wait failed");
        continue;
      }
      for (int index = 0; index < count; ++index) {
        if (ready[index].data.u64 != kReactorWakeKey) {
          dispatch(ready[index].data.u64, readinessOf(ready[index].events));
        } else if (!runTasks()) {
          return;
        }
      }
    }
  }

  void dispatch(std::uint64_t key, std::uint32_t readiness) {
    std::shared_ptr<Callback> callback;  // kept alive through the call, should it end its own watch
    {
      std::lock_guard lock(mutex);
      // An earlier callback in the same batch may have ended this watch. Keys are not reused, so
      // if callback 1 ends watch 2 and opens another on the same descriptor number, the stale
      // event for 2 finds nothing rather than the new callback.
      const auto found = callbacks.find(key);
      if (found == callbacks.end()) {
        return;  // ended since the wait returned
      }
      callback = found->second;
      runningKey = key;
    }
    (*callback)(readiness);
    std::lock_guard lock(mutex);
    // Zero is the wake-up's key and belongs to no watch, so it releases a reset() waiting for this
    // callback.
    runningKey = 0;
    callbackEnded.notify_all();
  }

  // False once the reactor is stopping.
  bool runTasks() {
    // The counter is cleared before the queue is taken: a task posted after the swap then leaves a
    // fresh signal, whereas in the reverse order its signal could be swallowed and the task left
    // waiting. Three posts may also merge into one wake-up, so the whole queue is taken.
    std::uint64_t count = 0;
    (void)::read(wake, &count, sizeof count);
    std::deque<Task> due;
    {
      std::lock_guard lock(mutex);
      if (stopping) {
        return false;
      }
      // Tasks posted by these tasks go to the emptied queue and wait for the next wake-up, so
      // descriptors get their turn in between.
      due.swap(tasks);
    }
    for (Task& task : due) {
      task();
      task = nullptr;
    }
    return true;
  }

  void signal() const {
    const std::uint64_t one = 1;
    requireInvariant(::write(wake, &one, sizeof one) == sizeof one, "could not wake the descriptor reactor");
  }
};

DescriptorReactor& DescriptorReactor::shared() {
  static DescriptorReactor* const reactor = new DescriptorReactor();
  return *reactor;
}

DescriptorReactor::DescriptorReactor() : state_(std::make_shared<State>()) {
  requireInvariant(state_->epoll >= 0 && state_->wake >= 0, "could not create the descriptor reactor");
  epoll_event wake{};
  wake.events = EPOLLIN;
  wake.data.u64 = kReactorWakeKey;
  requireInvariant(::epoll_ctl(state_->epoll, EPOLL_CTL_ADD, state_->wake, &wake) == 0,
                   "could not watch the descriptor reactor's wake-up");
  // Held until threadID is set, because the new thread may reach code that reads it, under this
  // same lock, at once.
  std::lock_guard lock(state_->mutex);
  try {
    // Detached: it holds the state, and ends on its own once the reactor goes.
    std::thread thread([state = state_] { state->run(); });
    state_->threadID = thread.get_id();
    thread.detach();
  } catch (const std::system_error&) {
    invariantFailure("could not start the descriptor reactor's thread");
  }
}

DescriptorReactor::~DescriptorReactor() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->signal();  // the thread ends on its own and lets the state go
}

std::expected<DescriptorWatch, int> DescriptorReactor::watch(int descriptor, std::uint32_t interest,
                                                             Callback callback) {
  requireInvariant(static_cast<bool>(callback), "a descriptor was watched without a callback");
  std::lock_guard lock(state_->mutex);
  const std::uint64_t key = state_->nextKey++;
  // Stored before epoll learns of the descriptor, which may be ready immediately; the lock makes
  // such an event wait until registration is complete.
  state_->callbacks.emplace(key, std::make_shared<Callback>(std::move(callback)));
  epoll_event event{};
  event.events = epollInterest(interest);
  event.data.u64 = key;
  if (::epoll_ctl(state_->epoll, EPOLL_CTL_ADD, descriptor, &event) != 0) {
    const int error = errno;
    state_->callbacks.erase(key);
    return std::unexpected(error);
  }
  return DescriptorWatch(state_, key, descriptor);
}

void DescriptorReactor::post(Task task) {
  requireInvariant(static_cast<bool>(task), "an empty task was posted to the descriptor reactor");
  {
    std::lock_guard lock(state_->mutex);
    state_->tasks.push_back(std::move(task));
  }
  state_->signal();
}

void DescriptorReactor::sync(Task task) {
  // Posting and waiting here would block the one thread that could run the task.
  if (isCurrent()) {
    task();
    return;
  }
  Semaphore done;
  // Capturing by reference works because this frame stays until the task has signalled.
  post([&] {
    task();
    done.signal();
  });
  done.wait();
}

bool DescriptorReactor::isCurrent() const {
  std::lock_guard lock(state_->mutex);
  return state_->threadID == std::this_thread::get_id();
}

DescriptorWatch::DescriptorWatch(DescriptorWatch&& other) noexcept
    : state_(std::move(other.state_)), id_(other.id_), descriptor_(other.descriptor_) {}

DescriptorWatch& DescriptorWatch::operator=(DescriptorWatch&& other) noexcept {
  if (this != &other) {
    // Ends the watch held so far, which may wait for its callback, before taking over the other.
    reset();
    state_ = std::move(other.state_);
    id_ = other.id_;
    descriptor_ = other.descriptor_;
  }
  return *this;
}

DescriptorWatch::~DescriptorWatch() { reset(); }

void DescriptorWatch::reset() {
  // Emptying the member first makes a second reset() do nothing, while the local copy keeps the
  // mutex alive to the end of the call.
  const std::shared_ptr<DescriptorReactor::State> state = std::exchange(state_, nullptr);
  if (!state) {
    return;
  }
  std::shared_ptr<DescriptorReactor::Callback> removed;  // let go after the lock
  std::unique_lock lock(state->mutex);
  if (const auto found = state->callbacks.find(id_); found != state->callbacks.end()) {
    removed = std::move(found->second);
    state->callbacks.erase(found);
  }
  (void)::epoll_ctl(state->epoll, EPOLL_CTL_DEL, descriptor_, nullptr);
  // On the reactor thread the wait would never end when called from the watch's own callback,
  // since that thread clears runningKey only after the callback returns.
  if (state->threadID != std::this_thread::get_id()) {
    state->callbackEnded.wait(lock, [&] { return state->runningKey != id_; });
  }
}

void DescriptorWatch::setInterest(std::uint32_t interest) {
  if (!state_) {
    return;
  }
  epoll_event event{};
  event.events = epollInterest(interest);
  // A modification replaces the stored key too, so it must be given again.
  event.data.u64 = id_;
  (void)::epoll_ctl(state_->epoll, EPOLL_CTL_MOD, descriptor_, &event);
}

}  // namespace quorrel
