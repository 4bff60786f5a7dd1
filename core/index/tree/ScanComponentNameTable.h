#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "core/index/tree/IndexNode.h"
#include "core/index/tree/NodeName.h"
#include "platform/hash/MixBits.h"

namespace quorrel {

// The name pool's bounded table of long names: open addressing over a power-of-two array of at
// least twice the limit, so a lookup costs the hash the caller computed once and a probe or two,
// and an entry costs no allocation of its own. Probes read a compact array of 4-byte hash tags
// (most lookups miss, and then touch nothing else: a scan's builder misses on nearly every name,
// so the smaller the tags the more of them stay in the cache); the entries sit in an array of
// their own. The arrays are allocated on the first insertion. A name met once as a node's name is
// copied into the table's own byte buffer, which emptying the table empties whole: holding the
// node instead would cost an atomic retain when the name comes and a release when it goes, on a
// node long out of the cache by then, for names that nearly all are never met again.
class ScanComponentNameTable {
 public:
  // The name's bytes are the table's copy when it has one, else those of the held node when it
  // holds one (a name met as the name of a finished node may be kept by holding that node), else
  // those of `name`. 16 bytes: a copy and a held node never meet in one entry, so they share a
  // word, as the table has two entries for each name it may hold.
  class Entry {
   public:
    Entry() noexcept : copyOffset_(kNoCopy) {}
    Entry(NodeName keptName, std::uint8_t sightings, std::optional<IndexNode> holder) noexcept;
    Entry(Entry&& other) noexcept : name(std::move(other.name)), copyOffset_(kNoCopy), observations(other.observations) {
      take(other);
    }
    Entry& operator=(Entry&& other) noexcept;
    ~Entry() { dropHolder(); }

    bool hasCopy() const noexcept { return !holdsNode_ && copyOffset_ != kNoCopy; }
    void dropHolder() noexcept;

    // The fields in this order keep the entry at 16 bytes.
    NodeName name;

   private:
    union {
      std::uint32_t copyOffset_;  // where the table's copy starts in its buffer, or kNoCopy
      IndexNode nameHolder_;
    };

   public:
    std::uint8_t observations = 0;

   private:
    friend class ScanComponentNameTable;
    static constexpr std::uint32_t kNoCopy = static_cast<std::uint32_t>(-1);

    // Takes `other`'s copy or held node, leaving it neither.
    void take(Entry& other) noexcept;

    bool holdsNode_ = false;
  };

  explicit ScanComponentNameTable(std::size_t limit);

  // A name's hash, which the scan builder's children maps share with this table so that a name
  // is hashed once: cheaper than std::hash, as a scan hashes every name it meets. Inline: a
  // children map's lookup hashes the name first, and a call there makes the lookup save and
  // restore registers for it.
  static std::size_t hashOf(std::string_view name) noexcept {
    // Eight bytes at a time, each word folded in by a multiply, then mixed (MurmurHash3's
    // finaliser) so that every byte reaches the low bits the tables index by.
    constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15;
    const char* bytes = name.data();
    std::size_t left = name.size();
    std::uint64_t hash = left * kOdd;
    for (; left > 8; left -= 8, bytes += 8) {
      hash = (std::rotl(hash, 23) ^ wordAt(bytes)) * kOdd;
    }
    if (left > 0) {
      hash = (std::rotl(hash, 23) ^ tailWord(bytes + left, left, name.size())) * kOdd;
    }
    return mixBits(hash);
  }

  // The entry holding `name` (whose hash is `hash`), or nothing. A miss remembers the free slot it
  // ended at, where the name goes should it be inserted next.
  Entry* find(std::string_view name, std::size_t hash) noexcept {
    const Probe probe = probeFor(name, hash);
    if (!probe.found) {
      freeSlot_ = probe.slot;
      freeSlotTag_ = tagOf(hash);
      return nullptr;
    }
    return &entries_[probe.slot];
  }
  bool contains(std::string_view name) const noexcept { return probeFor(name, hashOf(name)).found; }
  // Adds a name that is not in the table and returns its entry; the table must not be full.
  Entry& insert(std::size_t hash, Entry&& entry);
  // The same for a name seen once, kept by the table's own copy: the entry is filled in place.
  Entry& insertCopy(std::size_t hash, std::string_view name);
  // The bytes of an entry's name; a copy's stay valid until the table is emptied, though a later
  // copy may move them.
  std::string_view nameOf(const Entry& entry) const noexcept {
    if (entry.hasCopy()) {
      return copyAt(copies_.get(), entry.copyOffset_);
    }
    return entry.holdsNode_ ? entry.nameHolder_.name() : entry.name.view();
  }
  // Takes `name` out, when it is there.
  void erase(std::string_view name, std::size_t hash) noexcept;
  void clear() noexcept;

  std::size_t size() const noexcept { return size_; }
  bool isFull() const noexcept { return size_ == limit_; }

 private:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  static std::uint64_t wordAt(const char* bytes) noexcept {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
  }
  static std::uint64_t halfWordAt(const char* bytes) noexcept {
    std::uint32_t half = 0;
    std::memcpy(&half, bytes, sizeof half);
    return half;
  }
  // The last `count` (1 to 8) bytes of a name of `size` bytes, which end at `end`, read without
  // going past either end of the name: as whole words that may take in bytes hashed already (the
  // hash starts from the size, so two names of different sizes do not meet through those).
  static std::uint64_t tailWord(const char* end, std::size_t count, std::size_t size) noexcept {
    if (size >= 8) {
      return wordAt(end - 8);
    }
    if (count >= 4) {
      return halfWordAt(end - count) << 32 | halfWordAt(end - 4);
    }
    const char* const start = end - count;
    const auto byteAt = [&](std::size_t index) { return std::uint64_t{static_cast<unsigned char>(start[index])}; };
    return byteAt(0) << 16 | byteAt(count / 2) << 8 | byteAt(count - 1);
  }

  // A slot's tag is the low half of its name's hash with the low bit set, so that 0 marks a free
  // slot; a table has far fewer than 2^32 slots, so the tag still holds every bit of the home slot.
  static std::uint32_t tagOf(std::size_t hash) noexcept { return static_cast<std::uint32_t>(hash) | 1U; }
  std::size_t home(std::uint32_t tag) const noexcept { return tag & mask_; }
  // Where a probe for a name ended: at its slot, or else at the free slot that ends its run (none
  // before the arrays are allocated).
  struct Probe {
    std::size_t slot = npos;
    bool found = false;
  };
  // Inline, forced (the compiler keeps one of the pool's two probes out of line otherwise): the
  // pool probes both tables for nearly every name a scan meets, and most probes end at the first
  // tag.
  [[gnu::always_inline]] Probe probeFor(std::string_view name, std::size_t hash) const noexcept {
    if (!tags_) {
      return {};
    }
    const std::uint32_t tag = tagOf(hash);
    for (std::size_t index = home(tag);; index = (index + 1) & mask_) {
      if (tags_[index] == 0) {
        return {index, false};
      }
      if (tags_[index] == tag && holdsAt(index, name)) {
        return {index, true};
      }
    }
  }
  // Out of line, so that the probe stays small: only a probe whose tag matches compares names.
  [[gnu::noinline]] bool holdsAt(std::size_t index, std::string_view name) const noexcept;

  // The free slot a new name of that hash takes, with its tag set and the table counting it; its
  // entry is empty.
  std::size_t claimSlot(std::size_t hash);
  static std::string_view copyAt(const char* copies, std::uint32_t offset) noexcept {
    std::uint32_t length = 0;
    std::memcpy(&length, copies + offset, sizeof length);
    return {copies + offset + sizeof length, length};
  }
  // Appends a copy of `name` to the buffer and answers its offset.
  std::uint32_t appendCopy(std::string_view name);
  // Makes room for `byteCount` bytes of copies.
  void growCopies(std::size_t byteCount);
  void compactCopies();

  const std::size_t limit_;
  const std::size_t mask_;
  std::unique_ptr<std::uint32_t[]> tags_;
  std::unique_ptr<Entry[]> entries_;
  // The copied names, each its 4-byte length and then its bytes; kept at its largest size.
  std::unique_ptr<char[]> copies_;
  std::size_t copyBytes_ = 0;
  std::size_t copyCapacity_ = 0;
  std::size_t erasedCopyCount_ = 0;  // copies left behind by erased names
  // The free slot the last missing find ended at, for a name of that tag; 0 when a change may have
  // freed a slot before it.
  std::size_t freeSlot_ = 0;
  std::uint32_t freeSlotTag_ = 0;
  std::size_t size_ = 0;
};

}  // namespace quorrel
