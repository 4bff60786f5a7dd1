#include "core/index/tree/IndexNodeIdentitySet.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "core/index/tree/IndexNodeAddressSpace.h"
#include "core/index/tree/LinearProbing.h"

namespace quorrel {
namespace {

constexpr std::size_t kFirstIdentitySlotCount = 16;

bool isFreeIdentitySlot(std::uint32_t held) noexcept { return held == 0; }

// Every storage lies in the node range; one reached through a node has a reference there.
std::uint32_t referenceOf(const IndexNodeStorage* storage) noexcept {
  return IndexNodeAddressSpace::referenceOfReached(storage);
}

const IndexNodeStorage* storageOf(std::uint32_t reference) noexcept {
  return IndexNodeAddressSpace::storageAt(reference);
}

}  // namespace

IndexNodeIdentitySet::IndexNodeIdentitySet(const IndexNodeIdentitySet& other)
    : slots_(other.slots_), size_(other.size_) {
  for (const std::uint32_t reference : slots_) {
    if (reference != 0) {
      storageOf(reference)->retain();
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

std::size_t IndexNodeIdentitySet::homeSlot(std::uint32_t reference) const noexcept {
  // Storages are carved side by side, so their references are close: a multiplicative hash spreads them.
  const auto mixed = static_cast<std::uint64_t>(reference) * 0x9E3779B97F4A7C15ULL;
  return static_cast<std::size_t>(mixed >> (64 - std::countr_zero(slots_.size())));
}

std::size_t IndexNodeIdentitySet::slotFor(std::uint32_t reference) const noexcept {
  return linearProbe(slots_, homeSlot(reference), isFreeIdentitySlot,
                     [reference](std::uint32_t held) { return held == reference; });
}

bool IndexNodeIdentitySet::contains(const IndexNodeStorage* storage) const noexcept {
  const std::uint32_t reference = referenceOf(storage);
  return !slots_.empty() && slots_[slotFor(reference)] == reference;
}

bool IndexNodeIdentitySet::insert(IndexNodeView node) {
  if (2 * (size_ + 1) > slots_.size()) {
    grow();
  }
  const std::uint32_t reference = referenceOf(&node.storage());
  const std::size_t slot = slotFor(reference);
  if (slots_[slot] == reference) {
    return false;
  }
  node.storage().retain();
  slots_[slot] = reference;
  ++size_;
  return true;
}

bool IndexNodeIdentitySet::erase(const IndexNodeStorage* storage) noexcept {
  if (slots_.empty()) {
    return false;
  }
  const std::uint32_t reference = referenceOf(storage);
  std::size_t hole = slotFor(reference);
  if (slots_[hole] != reference) {
    return false;
  }
  hole = closeLinearProbeHole(slots_, hole, isFreeIdentitySlot,
                              [this](std::uint32_t held) { return homeSlot(held); });
  slots_[hole] = 0;
  --size_;
  IndexNodeStorage::release(storage);  // last: releasing may free other storages
  return true;
}

void IndexNodeIdentitySet::clear() noexcept {
  for (const std::uint32_t reference : slots_) {
    if (reference != 0) {
      IndexNodeStorage::release(storageOf(reference));
    }
  }
  std::vector<std::uint32_t>().swap(slots_);
  size_ = 0;
}

void IndexNodeIdentitySet::grow() {
  std::vector<std::uint32_t> old(std::max(kFirstIdentitySlotCount, 2 * slots_.size()), 0);
  std::swap(slots_, old);
  for (const std::uint32_t reference : old) {
    if (reference != 0) {
      slots_[slotFor(reference)] = reference;
    }
  }
}

}  // namespace quorrel
