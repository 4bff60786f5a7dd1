#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/observation/ObservationToken.h"

namespace quorrel {

// A list of handlers called in subscription order by emit(). Single-threaded: it belongs to its
// owner's queue (a view model's main queue). A handler may subscribe or unsubscribe while it is
// being called: one that unsubscribes is not called again, one that subscribes is called from
// the next emit on.
template <class... Args>
class ObservationSignal {
 public:
  using Handler = std::function<void(const Args&...)>;

  ObservationSignal() : subscribers_(std::make_shared<Subscribers>()) {}
  ObservationSignal(const ObservationSignal&) = delete;
  ObservationSignal& operator=(const ObservationSignal&) = delete;

  [[nodiscard]] ObservationToken subscribe(Handler handler) {
    auto entry = std::make_shared<Entry>(Entry{std::move(handler), true});
    subscribers_->push_back(entry);
    return ObservationToken([weakSubscribers = std::weak_ptr<Subscribers>(subscribers_), entry] {
      entry->subscribed = false;
      if (auto subscribers = weakSubscribers.lock()) {
        std::erase(*subscribers, entry);
      }
    });
  }

  void emit(const Args&... args) const {
    if (subscribers_->empty()) {
      return;
    }
    const Subscribers current = *subscribers_;  // handlers may change the list
    for (const auto& entry : current) {
      if (entry->subscribed) {
        entry->handler(args...);
      }
    }
  }

  std::size_t subscriberCount() const { return subscribers_->size(); }

 private:
  struct Entry {
    Handler handler;
    bool subscribed;
  };
  using Subscribers = std::vector<std::shared_ptr<Entry>>;

  std::shared_ptr<Subscribers> subscribers_;
};

}  // namespace quorrel
