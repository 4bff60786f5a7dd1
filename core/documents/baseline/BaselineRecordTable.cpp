#include "core/documents/baseline/BaselineRecordTable.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

#include "platform/memory/HugePages.h"

namespace quorrel {

template <typename Matches>
std::size_t BaselineRecordTable::slotWhere(std::uint32_t tag, const Matches& matches) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = homeOf(tag, slots_.size());
  while (slots_[at].record != kNoRecord && (slots_[at].tag != tag || !matches(record(slots_[at].record)))) {
    at = (at + 1) & mask;
  }
  return at;
}

void BaselineRecordTable::reserve(std::size_t expected) {
  const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(expected + expected / 3 + 1, 16));
  if (capacity > slots_.size()) {
    growSlots(capacity);
  }
  keyed_.reserve(expected);
  adviseHugePages(keyed_.data(), keyed_.capacity() * sizeof(Slot));
}

FilesystemItemMetadata& BaselineRecordTable::add() {
  Blocks& blocks = *blocks_;
  if (blocks.empty() || blocks.back().size() == kBlockSize) {
    Block& block = blocks.emplace_back();
    block.reserve(kBlockSize);
    adviseHugePages(block.data(), block.capacity() * sizeof(FilesystemItemMetadata));
  }
  recordCount_ += 1;
  return blocks.back().emplace_back();  // within the reserved room: earlier records never move
}

void BaselineRecordTable::keyLast(const FilesystemMetadataKey& key) { keyed_.push_back({tagOf(key), recordCount_ - 1}); }

void BaselineRecordTable::fileKeyed() {
  if ((filedCount_ + keyed_.size()) * 4 > slots_.size() * 3) {
    growSlots(std::bit_ceil((filedCount_ + keyed_.size()) * 4 / 3 + 1));
  }
  // The table is far larger than a cache: each filing would wait for its slot's memory, so the
  // slots a few records ahead are asked for first.
  constexpr std::size_t kAhead = 8;
  for (std::size_t index = 0; index < keyed_.size(); ++index) {
    if (index + kAhead < keyed_.size()) {
      __builtin_prefetch(&slots_[homeOf(keyed_[index + kAhead].tag, slots_.size())]);
    }
    const Slot keyed = keyed_[index];
    const FilesystemItemIdentity& identity = record(keyed.record).identity;
    Slot& slot = slots_[slotWhere(keyed.tag, [&](const FilesystemItemMetadata& filed) {
      return filed.identity.metadataKey() == identity.metadataKey();
    })];
    if (slot.record == kNoRecord) {
      filedCount_ += 1;
    }
    slot = keyed;
  }
  keyed_ = {};
}

SharedItemMetadata BaselineRecordTable::find(const FilesystemMetadataKey& key) const {
  if (slots_.empty()) {
    return nullptr;
  }
  const Slot& slot =
      slots_[slotWhere(tagOf(key), [&](const FilesystemItemMetadata& filed) { return filed.identity.metadataKey() == key; })];
  if (slot.record == kNoRecord) {
    return nullptr;
  }
  return {blocks_, &record(slot.record)};
}

bool operator==(const BaselineRecordTable& left, const BaselineRecordTable& right) {
  if (left.size() != right.size()) {
    return false;
  }
  for (const BaselineRecordTable::Slot& slot : left.slots_) {
    if (slot.record == BaselineRecordTable::kNoRecord) {
      continue;
    }
    const FilesystemItemMetadata& record = left.record(slot.record);
    const SharedItemMetadata other = right.find(record.identity.metadataKey());
    if (!other || !(*other == record)) {
      return false;
    }
  }
  return true;
}

std::uint32_t BaselineRecordTable::tagOf(const FilesystemMetadataKey& key) noexcept {
  // The key's hash combines its fields without mixing them well: the tag is the top half of its
  // product with an odd constant, which every bit of the hash reaches.
  const auto hash = static_cast<std::uint64_t>(std::hash<FilesystemMetadataKey>{}(key));
  return static_cast<std::uint32_t>((hash * 0x9E3779B97F4A7C15ULL) >> 32);
}

std::size_t BaselineRecordTable::homeOf(std::uint32_t tag, std::size_t capacity) noexcept {
  return tag >> (32 - std::countr_zero(capacity));
}

void BaselineRecordTable::growSlots(std::size_t capacity) {
  std::vector<Slot> old = std::exchange(slots_, {});
  slots_.reserve(capacity);
  adviseHugePages(slots_.data(), capacity * sizeof(Slot));
  slots_.resize(capacity);
  const std::size_t mask = capacity - 1;
  for (const Slot& slot : old) {
    if (slot.record == kNoRecord) {
      continue;
    }
    // Every filed key is distinct, so each goes to the first free slot from its home.
    std::size_t at = homeOf(slot.tag, capacity);
    while (slots_[at].record != kNoRecord) {
      at = (at + 1) & mask;
    }
    slots_[at] = slot;
  }
}

}  // namespace quorrel
