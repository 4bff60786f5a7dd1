#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/index/tree/IndexNode.h"
#include "core/index/tree/NodeName.h"

namespace quorrel {

// The name pool's bounded table of long names: open addressing over a power-of-two array of at
// least twice the limit, so a lookup costs the hash the caller computed once and a probe or two,
// and an entry costs no allocation of its own. Probes read a compact array of 4-byte hash tags
// (most lookups miss, and then touch nothing else: a scan's builder misses on nearly every name,
// so the smaller the tags the more of them stay in the cache); the entries sit in an array of
// their own. The arrays are allocated on the first insertion.
class ScanComponentNameTable {
 public:
  // The name's bytes are those of `name`, or of `nameHolder`'s node when one is set (a name met as
  // the name of a finished node is kept by holding that node rather than by a copy).
  struct Entry {
    NodeName name;
    std::uint8_t observations = 0;
    std::optional<IndexNode> nameHolder;

    std::string_view view() const noexcept { return nameHolder ? nameHolder->name() : name.view(); }
  };

  explicit ScanComponentNameTable(std::size_t limit);

  // A name's hash, which the scan builder's children maps share with this table so that a name
  // is hashed once: cheaper than std::hash, as a scan hashes every name it meets.
  static std::size_t hashOf(std::string_view name) noexcept;

  // The entry holding `name` (whose hash is `hash`), or nothing.
  Entry* find(std::string_view name, std::size_t hash) noexcept {
    const std::size_t index = slotOf(name, hash);
    return index == npos ? nullptr : &entries_[index];
  }
  bool contains(std::string_view name) const noexcept { return slotOf(name, hashOf(name)) != npos; }
  // Adds a name that is not in the table and returns its entry; the table must not be full.
  Entry& insert(std::size_t hash, Entry&& entry);
  // The same for a name kept by `holder`'s node, seen once: the entry is filled in place.
  Entry& insertHeld(std::size_t hash, const IndexNode& holder);
  // Takes `name` out, when it is there.
  void erase(std::string_view name, std::size_t hash) noexcept;
  void clear() noexcept;

  std::size_t size() const noexcept { return size_; }
  bool isFull() const noexcept { return size_ == limit_; }

 private:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // A slot's tag is the low half of its name's hash with the low bit set, so that 0 marks a free
  // slot; a table has far fewer than 2^32 slots, so the tag still holds every bit of the home slot.
  static std::uint32_t tagOf(std::size_t hash) noexcept { return static_cast<std::uint32_t>(hash) | 1U; }
  std::size_t home(std::uint32_t tag) const noexcept { return tag & mask_; }
  // Inline: the pool probes both tables for nearly every name a scan meets, and most probes end
  // at the first tag.
  std::size_t slotOf(std::string_view name, std::size_t hash) const noexcept {
    if (!tags_) {
      return npos;
    }
    const std::uint32_t tag = tagOf(hash);
    for (std::size_t index = home(tag);; index = (index + 1) & mask_) {
      if (tags_[index] == 0) {
        return npos;
      }
      if (tags_[index] == tag && entries_[index].view() == name) {
        return index;
      }
    }
  }

  // The free slot a new name of that hash takes, with its tag set and the table counting it; its
  // entry is empty.
  std::size_t claimSlot(std::size_t hash);

  const std::size_t limit_;
  const std::size_t mask_;
  std::unique_ptr<std::uint32_t[]> tags_;
  std::unique_ptr<Entry[]> entries_;
  std::size_t size_ = 0;
};

}  // namespace quorrel
