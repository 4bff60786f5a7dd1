/*
 * Keeps each node as a 32-bit number that owns one reference count on its storage, whether the
 * number sits in slots_ or still waits in pending_. Copying, clearing and erasing therefore pair
 * the numbers with retain and release calls, while filing and growing just move them. contains,
 * insert and erase call fileWaiting first, so that their probes see a table holding the whole set.
 */
#include "core/index/tree/IndexNodeIdentitySet.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "core/index/tree/IndexNodeAddressSpace.h"
#include "platform/hash/LinearProbing.h"
#include "platform/invariant/Invariant.h"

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
    : slots_(other.slots_), size_(other.size_), pending_(other.pending_) {
  for (const std::uint32_t reference : slots_) {
    if (reference != 0) {
      storageOf(reference)->retain();
    }
  }
  for (const std::uint32_t reference : pending_) {
    storageOf(reference)->retain();
  }
}

// The counts travel with the numbers, so nothing is retained here. The source must end up empty,
// or its destructor would release the same references again.
IndexNodeIdentitySet::IndexNodeIdentitySet(IndexNodeIdentitySet&& other) noexcept
    : slots_(std::move(other.slots_)), size_(std::exchange(other.size_, 0)), pending_(std::move(other.pending_)) {
  other.slots_.clear();
  other.pending_.clear();
}

// The parameter is already a copy or a moved-in set; after the swaps its destructor releases what
// this set held before, which also makes self-assignment work.
IndexNodeIdentitySet& IndexNodeIdentitySet::operator=(IndexNodeIdentitySet other) noexcept {
  std::swap(slots_, other.slots_);
  std::swap(size_, other.size_);
  std::swap(pending_, other.pending_);
  return *this;
}

IndexNodeIdentitySet::~IndexNodeIdentitySet() { clear(); }

std::size_t IndexNodeIdentitySet::homeSlot(std::uint32_t reference) const noexcept {
  // Storages are carved side by side, so their references are close: a multiplicative hash spreads them.
  const auto mixed = static_cast<std::uint64_t>(reference) * 0x9E3779B97F4A7C15ULL;
  // Keeps the top bits of the product, as many as the table length needs: with 16 slots the shift
  // is 60 and the result 0 to 15. An empty table has no home slot, so callers grow it or test for
  // empty first.
  return static_cast<std::size_t>(mixed >> (64 - std::countr_zero(slots_.size())));
}

std::size_t IndexNodeIdentitySet::slotFor(std::uint32_t reference) const noexcept {
  return linearProbe(slots_, homeSlot(reference), isFreeIdentitySlot,
                     [reference](std::uint32_t held) { return held == reference; });
}

bool IndexNodeIdentitySet::contains(const IndexNodeStorage* storage) const {
  fileWaiting();
  const std::uint32_t reference = referenceOf(storage);
  return !slots_.empty() && slots_[slotFor(reference)] == reference;
}

bool IndexNodeIdentitySet::insert(IndexNodeView node) {
  fileWaiting();
  // Growing comes before the probe because it moves entries, which would make a slot found earlier
  // stale. With 16 slots the eighth node still fits (16 > 16 is false); the ninth doubles the
  // table.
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

void IndexNodeIdentitySet::insertNew(IndexNodeView node) {
  pending_.push_back(referenceOf(&node.storage()));
  node.storage().retain();
}

void IndexNodeIdentitySet::fileWaiting() const {
  if (pending_.empty()) {
    return;
  }
  // Makes room for the whole list before filing any of it: 20 nodes waiting for an empty table
  // take it to 16, 32 and then 64 slots. insertNew took the references already, so none are taken
  // below.
  while (2 * (size_ + pending_.size()) > slots_.size()) {
    const_cast<IndexNodeIdentitySet*>(this)->grow();
  }
  for (const std::uint32_t reference : pending_) {
    const std::size_t slot = slotFor(reference);
    requireInvariant(slots_[slot] != reference, "a node added as new is in the set already");
    slots_[slot] = reference;
  }
  size_ += pending_.size();
  pending_.clear();
}

bool IndexNodeIdentitySet::erase(const IndexNodeStorage* storage) {
  fileWaiting();
  if (slots_.empty()) {
    return false;
  }
  const std::uint32_t reference = referenceOf(storage);
  std::size_t hole = slotFor(reference);
  if (slots_[hole] != reference) {
    return false;
  }
  // Zeroing the slot at once could cut a probe run in two and hide the entries behind it. Later
  // entries are moved back first, and the slot left over is the one to zero.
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
  for (const std::uint32_t reference : pending_) {
    IndexNodeStorage::release(storageOf(reference));
  }
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<std::uint32_t>().swap(slots_);
  std::vector<std::uint32_t>().swap(pending_);
  size_ = 0;
}

void IndexNodeIdentitySet::grow() {
  // The new table is allocated before anything changes, so a failed allocation leaves the set as
  // it was. Every entry is then placed afresh, because its home slot depends on the table's
  // length.
  std::vector<std::uint32_t> old(std::max(kFirstIdentitySlotCount, 2 * slots_.size()), 0);
  std::swap(slots_, old);
  for (const std::uint32_t reference : old) {
    if (reference != 0) {
      slots_[slotFor(reference)] = reference;
    }
  }
}

}  // namespace quorrel
