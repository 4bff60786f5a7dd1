#pragma once

#include <functional>
#include <utility>

namespace quorrel {

// Keeps one subscription alive: dropping the token (or reset()) ends it, and once that returns
// the handler is never called again. A token may outlive what it observes.
class ObservationToken {
 public:
  ObservationToken() = default;
  explicit ObservationToken(std::function<void()> unsubscribe) : unsubscribe_(std::move(unsubscribe)) {}
  ~ObservationToken() { reset(); }
  ObservationToken(ObservationToken&& other) noexcept : unsubscribe_(std::exchange(other.unsubscribe_, nullptr)) {}
  ObservationToken& operator=(ObservationToken&& other) noexcept {
    if (this != &other) {
      reset();
      unsubscribe_ = std::exchange(other.unsubscribe_, nullptr);
    }
    return *this;
  }
  ObservationToken(const ObservationToken&) = delete;
  ObservationToken& operator=(const ObservationToken&) = delete;

  void reset() {
    if (unsubscribe_) {
      std::exchange(unsubscribe_, nullptr)();
    }
  }

 private:
  std::function<void()> unsubscribe_;
};

}  // namespace quorrel
