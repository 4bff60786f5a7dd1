#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/hash/LinearProbing.h"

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
    const Slot& slot = slots_[slotFor(key)];
    return slot.used ? &slot.value : nullptr;
  }

  // The value stored under `key`, and true when it was not there and is made anew (value-initialised).
  std::pair<Value*, bool> insert(const Key& key) {
    if ((size_ + 1) * 4 > slots_.size() * 3) {
      grow();
    }
    Slot& slot = slots_[slotFor(key)];
    if (slot.used) {
      return {&slot.value, false};
    }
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
    const std::size_t at = slotFor(key);
    if (!slots_[at].used) {
      return false;
    }
    const auto homeOf = [this](const Slot& slot) { return home(slot.key); };
    slots_[closeLinearProbeHole(slots_, at, isFree, homeOf)] = Slot{};
    --size_;
    return true;
  }

 private:
  struct Slot {
    Key key{};
    bool used = false;
    Value value{};
  };

  static bool isFree(const Slot& slot) { return !slot.used; }
  std::size_t home(const Key& key) const { return KeyHash{}(key) & (slots_.size() - 1); }
  // The slot holding `key`, or the free one where it would go.
  std::size_t slotFor(const Key& key) const {
    return linearProbe(slots_, home(key), isFree, [&key](const Slot& slot) { return slot.key == key; });
  }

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
