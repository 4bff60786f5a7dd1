#include "core/index/tree/IndexNodeIdentitySet.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "core/index/tree/LinearProbing.h"

namespace quorrel {
namespace {

constexpr std::size_t kFirstIdentitySlotCount = 16;

bool isFreeIdentitySlot(const IndexNodeStorage* held) noexcept { return held == nullptr; }

}  // namespace

IndexNodeIdentitySet::IndexNodeIdentitySet(const IndexNodeIdentitySet& other)
    : slots_(other.slots_), size_(other.size_) {
  for (const IndexNodeStorage* storage : slots_) {
    if (storage != nullptr) {
      storage->retain();
    }
  }
}

IndexNodeIdentitySet::IndexNodeIdentitySet(IndexNodeIdentitySet&& other) noexcept
    : slots_(std::move(other.slots_)), size_(std::exchange(other.size_, 0)) {
  other.slots_.clear();
}

IndexNodeIdentitySet& IndexNodeIdentitySet::operator=(IndexNodeIdentitySet other) noexcept {
  std::swap(slots_, other.slots_);
  std::swap(size_, other.size_);
  return *this;
}

IndexNodeIdentitySet::~IndexNodeIdentitySet() { clear(); }

std::size_t IndexNodeIdentitySet::homeSlot(const IndexNodeStorage* storage) const noexcept {
  // Storages are at least 4-byte aligned and carved side by side: a multiplicative hash spreads them.
  const auto address = reinterpret_cast<std::uintptr_t>(storage);
  const auto mixed = static_cast<std::uint64_t>(address >> 2) * 0x9E3779B97F4A7C15ULL;
  return static_cast<std::size_t>(mixed >> (64 - std::countr_zero(slots_.size())));
}

std::size_t IndexNodeIdentitySet::slotFor(const IndexNodeStorage* storage) const noexcept {
  return linearProbe(slots_, homeSlot(storage), isFreeIdentitySlot,
                     [storage](const IndexNodeStorage* held) { return held == storage; });
}

bool IndexNodeIdentitySet::contains(const IndexNodeStorage* storage) const noexcept {
  return !slots_.empty() && slots_[slotFor(storage)] == storage;
}

bool IndexNodeIdentitySet::insert(IndexNodeView node) {
  if (2 * (size_ + 1) > slots_.size()) {
    grow();
  }
  const IndexNodeStorage* storage = &node.storage();
  const std::size_t slot = slotFor(storage);
  if (slots_[slot] == storage) {
    return false;
  }
  storage->retain();
  slots_[slot] = storage;
  ++size_;
  return true;
}

bool IndexNodeIdentitySet::erase(const IndexNodeStorage* storage) noexcept {
  if (slots_.empty()) {
    return false;
  }
  std::size_t hole = slotFor(storage);
  if (slots_[hole] != storage) {
    return false;
  }
  hole = closeLinearProbeHole(slots_, hole, isFreeIdentitySlot,
                              [this](const IndexNodeStorage* held) { return homeSlot(held); });
  slots_[hole] = nullptr;
  --size_;
  IndexNodeStorage::release(storage);  // last: releasing may free other storages
  return true;
}

void IndexNodeIdentitySet::clear() noexcept {
  for (const IndexNodeStorage*& storage : slots_) {
    if (storage != nullptr) {
      IndexNodeStorage::release(std::exchange(storage, nullptr));
    }
  }
  size_ = 0;
}

void IndexNodeIdentitySet::grow() {
  std::vector<const IndexNodeStorage*> old(std::max(kFirstIdentitySlotCount, 2 * slots_.size()), nullptr);
  std::swap(slots_, old);
  for (const IndexNodeStorage* storage : old) {
    if (storage != nullptr) {
      slots_[slotFor(storage)] = storage;
    }
  }
}

}  // namespace quorrel
