#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace quorrel {

// A hash table in one array, for small keys and values cheap to move: a key, a mark and its value
// sit side by side, so a lookup costs one cache miss where a node-based map costs several. Probed
// linearly; an erase shifts back what follows, leaving no tombstones. An insert or an erase may
// move values: a pointer it returns is good until the next of either.
template <class Key, class Value, class KeyHash>
class LinearProbeTable {
 public:
  LinearProbeTable() = default;
  LinearProbeTable(LinearProbeTable&& other) noexcept
      : slots_(std::exchange(other.slots_, {})), size_(std::exchange(other.size_, 0)) {}
  LinearProbeTable& operator=(LinearProbeTable&& other) noexcept {
    slots_ = std::exchange(other.slots_, {});
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  std::size_t size() const { return size_; }
  bool contains(const Key& key) const { return find(key) != nullptr; }

  Value* find(const Key& key) { return const_cast<Value*>(std::as_const(*this).find(key)); }
  const Value* find(const Key& key) const {
    if (size_ == 0) {
      return nullptr;
    }
    for (std::size_t at = home(key);; at = next(at)) {
      const Slot& slot = slots_[at];
      if (!slot.used) {
        return nullptr;
      }
      if (slot.key == key) {
        return &slot.value;
      }
    }
  }

  // The value stored under `key`, and true when it was not there and is made anew (value-initialised).
  std::pair<Value*, bool> insert(const Key& key) {
    if ((size_ + 1) * 4 > slots_.size() * 3) {
      grow();
    }
    std::size_t at = home(key);
    for (; slots_[at].used; at = next(at)) {
      if (slots_[at].key == key) {
        return {&slots_[at].value, false};
      }
    }
    Slot& slot = slots_[at];
    slot.used = true;
    slot.key = key;
    ++size_;
    return {&slot.value, true};
  }

  // Forgets `key`; false when it was not there.
  bool erase(const Key& key) {
    if (size_ == 0) {
      return false;
    }
    std::size_t hole = home(key);
    for (; slots_[hole].key != key || !slots_[hole].used; hole = next(hole)) {
      if (!slots_[hole].used) {
        return false;
      }
    }
    slots_[hole] = Slot{};
    --size_;
    // Each later slot of the run moves into the hole unless its home lies after the hole, where
    // a lookup starting there would no longer pass the hole to reach it.
    for (std::size_t at = next(hole); slots_[at].used; at = next(at)) {
      if (distance(home(slots_[at].key), at) >= distance(hole, at)) {
        slots_[hole] = std::move(slots_[at]);
        slots_[at] = Slot{};
        hole = at;
      }
    }
    return true;
  }

 private:
  struct Slot {
    Key key{};
    bool used = false;
    Value value{};
  };

  std::size_t mask() const { return slots_.size() - 1; }
  std::size_t home(const Key& key) const { return KeyHash{}(key) & mask(); }
  std::size_t next(std::size_t at) const { return (at + 1) & mask(); }
  std::size_t distance(std::size_t from, std::size_t to) const { return (to - from) & mask(); }

  void grow() {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(16, slots_.size() * 2)));
    size_ = 0;
    for (Slot& slot : old) {
      if (slot.used) {
        *insert(slot.key).first = std::move(slot.value);
      }
    }
  }

  std::vector<Slot> slots_;  // a power of two of them, at most three quarters used
  std::size_t size_ = 0;
};

}  // namespace quorrel
