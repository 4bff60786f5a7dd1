#pragma once

#include <utility>

#include "platform/observation/ObservationSignal.h"

namespace quorrel {

// A signal as its listeners see it: they subscribe, only the signal's owner emits. Cheap to copy;
// valid while the owner lives.
template <class... Args>
class ObservationSubscriptions {
 public:
  explicit ObservationSubscriptions(ObservationSignal<Args...>& signal) : signal_(&signal) {}

  [[nodiscard]] ObservationToken subscribe(typename ObservationSignal<Args...>::Handler handler) const {
    return signal_->subscribe(std::move(handler));
  }

 private:
  ObservationSignal<Args...>* signal_;
};

}  // namespace quorrel
