#include "core/index/tree/WordReferenceCount.h"

#include <mutex>
#include <unordered_map>

namespace quorrel {
namespace {

// The counts of the objects held by more holders than their words count: a few at most, so one
// lock serves them all. Never destroyed: objects are released while the process exits.
struct LargeReferenceCounts {
  std::mutex lock;
  std::unordered_map<const void*, std::uint64_t> counts;
};
LargeReferenceCounts& largeReferenceCounts() {
  static auto* const table = new LargeReferenceCounts;
  return *table;
}

}  // namespace

// Under the table's lock, so that a word marked as counted there has its entry before anyone can
// look for it. Releases may still lower the word's count meanwhile, hence the exchange.
template <unsigned kBits>
void WordReferenceCount<kBits>::retainAtWordLimit(std::atomic<std::uint32_t>& word, const void* key) noexcept {
  LargeReferenceCounts& table = largeReferenceCounts();
  const std::lock_guard guard(table.lock);
  std::uint32_t value = word.load(std::memory_order_relaxed);
  while (true) {
    const std::uint32_t count = value & kMask;
    if (count == kCountedInTable) {
      table.counts.find(key)->second += 1;
      return;
    }
    if (word.compare_exchange_weak(value, value + 1, std::memory_order_relaxed)) {
      if (count + 1 == kCountedInTable) {  // the word now reads as counted in the table
        table.counts.emplace(key, kCountedInTable);
      }
      return;
    }
  }
}

template <unsigned kBits>
bool WordReferenceCount<kBits>::releasedFromTable(std::atomic<std::uint32_t>& word, const void* key) noexcept {
  LargeReferenceCounts& table = largeReferenceCounts();
  const std::lock_guard guard(table.lock);
  if ((word.load(std::memory_order_relaxed) & kMask) != kCountedInTable) {
    return false;
  }
  const auto entry = table.counts.find(key);
  entry->second -= 1;
  if (entry->second == kCountReturnedToWord) {
    table.counts.erase(entry);
    // Release order: the holders dropped in the table come before whoever frees the object.
    word.fetch_sub(kCountedInTable - kCountReturnedToWord, std::memory_order_release);
  }
  return true;
}

// Node storages count 14 bits, children blocks 8.
template class WordReferenceCount<14>;
template class WordReferenceCount<8>;

}  // namespace quorrel
