/*
 * Hands each posted notification to the observers registered under its name, on the posting thread
 * or through the observer's queue. Adding an observer puts it in the registry and gives the caller
 * a token that shares it; posting copies the matching observers under the registry's lock and
 * calls them after releasing it. Dropping the token takes the observer off the list, then waits
 * for its running calls. The registry's mutex guards the list, each observer's own mutex its call
 * count and removed flag, and neither is held while a handler runs.
 */
#include "platform/notifications/NotificationCenter.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace quorrel {

// Shared by the registry, its token and the tasks waiting in a queue, so it lives until the last
// of them lets go.
struct NotificationCenter::Observer {
  Observer(std::string observedName, Executor* deliveryQueue, Handler observerHandler)
      : name(std::move(observedName)), queue(deliveryQueue), handler(std::move(observerHandler)) {}

  // These three never change after construction, so post() and deliver() read them without the
  // mutex.
  const std::string name;
  Executor* const queue;  // nothing: called on the posting thread
  const Handler handler;

  // Guards runningCalls and isRemoved.
  std::mutex mutex;
  std::condition_variable idle;
  // A count, not a flag: several threads may post the same name at once, and a handler may post
  // its own name again.
  int runningCalls = 0;
  bool isRemoved = false;

  void deliver(const Notification& notification);
  // Posts the delivery to `queue` unless the observer was removed: once removal returns, its
  // owner may free the queue.
  void postDelivery(const std::shared_ptr<Observer>& self, const std::shared_ptr<const Notification>& notification);
  void remove();
};

// Owned by the centre and only weakly held by tokens, so a token that outlives the centre finds no
// list to change.
struct NotificationCenter::Registry {
  std::mutex mutex;
  std::vector<std::shared_ptr<Observer>> observers;
};

namespace {

// The observers whose handler this thread is running, innermost last: a handler that removes
// its own observer must not wait for itself.
thread_local std::vector<const NotificationCenter::Observer*> observersRunningHere;

}  // namespace

void NotificationCenter::Observer::deliver(const Notification& notification) {
  {
    // The check and the count are one locked step: remove() either sees this call counted and
    // waits, or has already stopped it.
    std::lock_guard lock(mutex);
    if (isRemoved) {
      return;
    }
    ++runningCalls;
  }
  observersRunningHere.push_back(this);
  handler(notification);
  observersRunningHere.pop_back();
  std::lock_guard lock(mutex);
  --runningCalls;
  idle.notify_all();
}

void NotificationCenter::Observer::postDelivery(const std::shared_ptr<Observer>& self,
                                                const std::shared_ptr<const Notification>& notification) {
  std::lock_guard lock(mutex);
  if (!isRemoved) {
    // The task owns the observer and the notification until it runs. deliver() checks isRemoved
    // again, as removal may come in between. The queue must not run the task inside post(),
    // because deliver() locks this same mutex.
    queue->post([self, notification] { self->deliver(*notification); });
  }
}

void NotificationCenter::Observer::remove() {
  // With two nested calls on this thread and one on another, runningCalls is 3 and callsHere 2, so
  // the wait ends when the other thread's call returns.
  const auto callsHere = std::count(observersRunningHere.begin(), observersRunningHere.end(), this);
  std::unique_lock lock(mutex);
  // Set before the wait, so no new call can start meanwhile.
  isRemoved = true;
  idle.wait(lock, [&] { return runningCalls <= callsHere; });
}

NotificationCenter::NotificationCenter() : registry_(std::make_shared<Registry>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

NotificationObserverToken NotificationCenter::addObserver(std::string name, Handler handler) {
  return add(std::move(name), nullptr, std::move(handler));
}

NotificationObserverToken NotificationCenter::addObserver(std::string name, Executor& queue, Handler handler) {
  return add(std::move(name), &queue, std::move(handler));
}

NotificationObserverToken NotificationCenter::add(std::string name, Executor* queue, Handler handler) {
  auto observer = std::make_shared<Observer>(std::move(name), queue, std::move(handler));
  std::lock_guard lock(registry_->mutex);
  registry_->observers.push_back(observer);
  return NotificationObserverToken(registry_, std::move(observer));
}

void NotificationCenter::post(Notification notification) {
  std::vector<std::shared_ptr<Observer>> receivers;
  {
    // Copying the matches lets handlers add and remove observers freely. One added during this
    // post is not called for it; one removed is skipped by its isRemoved flag.
    std::lock_guard lock(registry_->mutex);
    for (const auto& observer : registry_->observers) {
      if (observer->name == notification.name) {
        receivers.push_back(observer);
      }
    }
  }
  if (receivers.empty()) {
    return;
  }
  // One copy serves all receivers and outlives post() for those behind a queue.
  auto shared = std::make_shared<const Notification>(std::move(notification));
  for (auto& observer : receivers) {
    if (observer->queue == nullptr) {
      observer->deliver(*shared);
    } else {
      observer->postDelivery(observer, shared);
    }
  }
}

NotificationObserverToken::NotificationObserverToken(std::weak_ptr<NotificationCenter::Registry> registry,
                                                     std::shared_ptr<NotificationCenter::Observer> observer)
    : registry_(std::move(registry)), observer_(std::move(observer)) {}

NotificationObserverToken& NotificationObserverToken::operator=(NotificationObserverToken&& other) noexcept {
  if (this != &other) {
    // Ends the observer held so far, waiting for its calls, before the new one takes its place.
    reset();
    registry_ = std::move(other.registry_);
    observer_ = std::move(other.observer_);
  }
  return *this;
}

void NotificationObserverToken::reset() {
  // A default, moved-from or already reset token has nothing to remove.
  if (!observer_) {
    return;
  }
  if (auto registry = registry_.lock()) {
    std::lock_guard lock(registry->mutex);
    std::erase(registry->observers, observer_);
  }
  // Runs after the registry's lock is released: a running handler may itself post or add
  // observers, and would block on that lock while this waits for it.
  observer_->remove();
  observer_.reset();
  registry_.reset();
}

}  // namespace quorrel
