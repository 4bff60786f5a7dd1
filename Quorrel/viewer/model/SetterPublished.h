#pragma once

#include <utility>

#include "platform/observation/Published.h"

namespace quorrel {

// A published field whose assignment has side effects: anyone reads and subscribes, only `Owner`
// stores, so every change goes through the owner's setter and its side effects always run.
template <class T, class Owner>
class SetterPublished {
 public:
  SetterPublished(ObjectWillChange& owner, T initial) : field_(owner, std::move(initial)) {}

  const T& get() const { return field_.get(); }
  const T& operator*() const { return field_.get(); }
  const T* operator->() const { return &field_.get(); }

  [[nodiscard]] ObservationToken subscribe(typename ObservationSignal<T>::Handler handler) {
    return field_.subscribe(std::move(handler));
  }

 private:
  friend Owner;
  void set(T value) { field_.set(std::move(value)); }
  template <class Change>
  void modify(Change&& change) {
    field_.modify(std::forward<Change>(change));
  }

  Published<T> field_;
};

}  // namespace quorrel
