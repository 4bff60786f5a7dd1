#pragma once

#include <utility>

#include "platform/observation/ObservationSignal.h"
#include "platform/observation/ObservationToken.h"

namespace quorrel {

// The "something will change" signal of an observable model: every published field announces
// here before it stores a new value, so an observer that redraws the whole model hears of each
// change once, ahead of it.
using ObjectWillChange = ObservationSignal<>;

// One published field of a model: each assignment first announces on the owner's
// ObjectWillChange, then stores the value, then hands it to the field's own subscribers (who read
// the model already changed). Every assignment announces, equal values too. Main queue only, as
// its owner.
template <class T>
class Published {
 public:
  Published(ObjectWillChange& owner, T initial) : owner_(owner), value_(std::move(initial)) {}
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  const T& get() const { return value_; }
  const T& operator*() const { return value_; }
  const T* operator->() const { return &value_; }

  void set(T value) {
    owner_.emit();
    value_ = std::move(value);
    changed_.emit(value_);
  }
  // Changes the value in place (no copy of a large value), announcing as set() does.
  template <class Change>
  void modify(Change&& change) {
    owner_.emit();
    std::forward<Change>(change)(value_);
    changed_.emit(value_);
  }
  Published& operator=(T value) {
    set(std::move(value));
    return *this;
  }

  [[nodiscard]] ObservationToken subscribe(typename ObservationSignal<T>::Handler handler) {
    return changed_.subscribe(std::move(handler));
  }

 private:
  ObjectWillChange& owner_;
  T value_;
  ObservationSignal<T> changed_;
};

}  // namespace quorrel
