#pragma once

#include <atomic>
#include <cstdint>

namespace quorrel {

// A count of holders kept in the low kBits of an atomic word whose other bits hold other fields, so
// that an object held by few (nearly all) spends few bits on it. One held by more has its count
// moved to a process-wide table, the word marked as counted there; the count comes back into the
// word when it falls to half the bits' range, so an object held about as often as the limit does
// not go to the table on every change. The table is keyed by the object's address.
template <unsigned kBits>
class WordReferenceCount {
 public:
  static constexpr std::uint32_t kMask = (std::uint32_t{1} << kBits) - 1;

  static bool isUnique(const std::atomic<std::uint32_t>& word) noexcept {
    return (word.load(std::memory_order_acquire) & kMask) == 1;
  }
  static void retain(std::atomic<std::uint32_t>& word, const void* key) noexcept {
    std::uint32_t value = word.load(std::memory_order_relaxed);
    do {
      if ((value & kMask) >= kCountedInTable - 1) [[unlikely]] {
        retainAtWordLimit(word, key);
        return;
      }
    } while (!word.compare_exchange_weak(value, value + 1, std::memory_order_relaxed));
  }
  // Drops one holder; answers whether it was the last, whose caller frees the object.
  static bool release(std::atomic<std::uint32_t>& word, const void* key) noexcept {
    std::uint32_t value = word.load(std::memory_order_acquire);
    if ((value & kMask) == 1) {
      // The only holder: no one else can take the object now, so its word need not be written,
      // which spares a locked write per object when a whole tree is freed.
      return true;
    }
    while (true) {
      if ((value & kMask) == kCountedInTable) [[unlikely]] {
        if (releasedFromTable(word, key)) {
          return false;
        }
        value = word.load(std::memory_order_relaxed);
      } else if (word.compare_exchange_weak(value, value - 1, std::memory_order_acq_rel, std::memory_order_relaxed)) {
        return (value & kMask) == 1;
      }
    }
  }

 private:
  static constexpr std::uint32_t kCountedInTable = kMask;
  static constexpr std::uint32_t kCountReturnedToWord = kCountedInTable / 2;

  static void retainAtWordLimit(std::atomic<std::uint32_t>& word, const void* key) noexcept;
  // Whether the holder was dropped from the table's count; false when the count went back to the
  // word before the table was reached, and the caller drops it there.
  static bool releasedFromTable(std::atomic<std::uint32_t>& word, const void* key) noexcept;
};

}  // namespace quorrel
