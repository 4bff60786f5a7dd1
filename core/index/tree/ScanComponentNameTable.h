#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/index/tree/NodeName.h"

namespace quorrel {

// The name pool's bounded table of long names: open addressing over a power-of-two array of at
// least twice the limit, so a lookup costs the hash the caller computed once and a probe or two,
// and an entry costs no allocation of its own. The slots are allocated on the first insertion.
class ScanComponentNameTable {
 public:
  struct Entry {
    NodeName name;
    std::uint8_t observations = 0;
  };

  explicit ScanComponentNameTable(std::size_t limit);

  static std::size_t hashOf(std::string_view name) noexcept { return std::hash<std::string_view>{}(name); }

  // The entry holding `name` (whose hash is `hash`), or nothing.
  Entry* find(std::string_view name, std::size_t hash) noexcept;
  bool contains(std::string_view name) const noexcept { return slotOf(name, hashOf(name)) != npos; }
  // Adds a name that is not in the table; the table must not be full.
  void insert(std::size_t hash, Entry entry);
  // Takes `name` out, when it is there.
  void erase(std::string_view name, std::size_t hash) noexcept;
  void clear() noexcept;

  std::size_t size() const noexcept { return size_; }
  bool isFull() const noexcept { return size_ == limit_; }

 private:
  struct Slot {
    std::size_t hash = 0;
    bool used = false;
    Entry entry;
  };

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  std::size_t home(std::size_t hash) const noexcept { return hash & mask_; }
  std::size_t slotOf(std::string_view name, std::size_t hash) const noexcept;

  const std::size_t limit_;
  const std::size_t mask_;
  std::unique_ptr<Slot[]> slots_;
  std::size_t size_ = 0;
};

}  // namespace quorrel
