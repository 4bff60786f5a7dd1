#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/dispatch/Executor.h"
#include "platform/notifications/Notification.h"

namespace quorrel {

class NotificationObserverToken;

// Delivers named notifications to the observers of that name. An observer is called either on
// the posting thread, during post(), or through a queue it names (the main queue, typically),
// in posting order. Posting and observing are safe from any thread.
class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // The process's centre, on which settings changes are announced.
  static NotificationCenter& defaultCenter();

  // Calls `handler` on the posting thread for each notification named `name`, until the token
  // is dropped.
  [[nodiscard]] NotificationObserverToken addObserver(std::string name, Handler handler);
  // Calls `handler` through `queue`, which must outlive the token.
  [[nodiscard]] NotificationObserverToken addObserver(std::string name, Executor& queue, Handler handler);

  void post(Notification notification);
  void post(std::string name, NotificationUserInfo userInfo = {}) {
    post(Notification{std::move(name), std::move(userInfo), std::nullopt});
  }

  struct Observer;
  struct Registry;

 private:
  NotificationObserverToken add(std::string name, Executor* queue, Handler handler);

  std::shared_ptr<Registry> registry_;  // shared with the tokens, which may outlive the centre
};

// Keeps one observer registered; dropping it (or reset()) removes the observer. Once removal
// returns the handler is not running and never runs again, except that a handler removing its
// own observer finishes the call it is in.
class NotificationObserverToken {
 public:
  NotificationObserverToken() = default;
  NotificationObserverToken(std::weak_ptr<NotificationCenter::Registry> registry,
                            std::shared_ptr<NotificationCenter::Observer> observer);
  ~NotificationObserverToken() { reset(); }
  NotificationObserverToken(NotificationObserverToken&& other) noexcept = default;
  NotificationObserverToken& operator=(NotificationObserverToken&& other) noexcept;
  NotificationObserverToken(const NotificationObserverToken&) = delete;
  NotificationObserverToken& operator=(const NotificationObserverToken&) = delete;

  void reset();

 private:
  std::weak_ptr<NotificationCenter::Registry> registry_;
  std::shared_ptr<NotificationCenter::Observer> observer_;
};

}  // namespace quorrel
