#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

namespace quorrel {

// A value shared by its copies until one of them writes: copying is one reference-count step;
// the first write through a copy that is not alone copies the value. Copies may be made, read
// and dropped on different threads (the count is atomic, and a writer that finds itself alone
// has seen every other holder let go).
template <typename T>
class CopyOnWrite {
 public:
  CopyOnWrite() : box_(new Box{}) {}
  explicit CopyOnWrite(T value) : box_(new Box{{1}, std::move(value)}) {}
  CopyOnWrite(const CopyOnWrite& other) noexcept : box_(other.box_) {
    box_->references.fetch_add(1, std::memory_order_relaxed);
  }
  CopyOnWrite(CopyOnWrite&& other) noexcept : box_(std::exchange(other.box_, nullptr)) {}
  CopyOnWrite& operator=(CopyOnWrite other) noexcept {
    std::swap(box_, other.box_);
    return *this;
  }
  ~CopyOnWrite() { release(box_); }

  const T& operator*() const noexcept { return box_->value; }
  const T* operator->() const noexcept { return &box_->value; }

  // The value, made this holder's own first.
  T& mutate() {
    if (box_->references.load(std::memory_order_acquire) != 1) {
      Box* own = new Box{{1}, box_->value};
      release(box_);
      box_ = own;
    }
    return box_->value;
  }

  bool sharesValueWith(const CopyOnWrite& other) const noexcept { return box_ == other.box_; }

 private:
  struct Box {
    std::atomic<std::size_t> references{1};
    T value;
  };

  static void release(Box* box) noexcept {
    if (box != nullptr && box->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      delete box;
    }
  }

  Box* box_;
};

}  // namespace quorrel
