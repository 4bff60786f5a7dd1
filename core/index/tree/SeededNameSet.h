#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorrel {

// The long names a name pool was seeded with, found by the pool's name hash: open addressing over
// a power-of-two array of views into bytes someone else keeps alive (the seeding tree's names). A
// recovery seeds hundreds of thousands of names and looks up every long name it meets, most of
// them missing: a probe that misses reads one 16-byte slot or two, where a sorted list would
// compare some twenty names.
class SeededNameSet {
 public:
  // Adds `name` unless it is held already; answers whether it was added. `hash` is always
  // ScanComponentNameTable::hashOf(name), here and in find().
  bool insert(std::string_view name, std::size_t hash);
  // The held view equal to `name`, or the empty view.
  std::string_view find(std::string_view name, std::size_t hash) const noexcept;

  // Room for `names` without growing.
  void reserve(std::size_t names);
  // Asks for the slot where a probe for `hash` starts, ahead of the insert or find that needs it.
  void prefetch(std::size_t hash) const noexcept {
    if (!slots_.empty()) {
      __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
    }
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

 private:
  // A name's bytes and length and the high half of its hash, which a probe compares first.
  struct Slot {
    const char* bytes = nullptr;
    std::uint32_t length = 0;
    std::uint32_t tag = 0;
  };

  static std::uint32_t tagOf(std::size_t hash) noexcept { return static_cast<std::uint32_t>(hash >> 32); }
  // The slot holding `name`, or the free one where it would go.
  std::size_t slotFor(std::string_view name, std::size_t hash) const noexcept;
  // Rehashes into `slotCount` slots, a power of two.
  void rehash(std::size_t slotCount);

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace quorrel
