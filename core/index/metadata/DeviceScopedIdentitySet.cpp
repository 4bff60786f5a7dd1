/*
 * Finds, adds and removes identities in two stores: bit blocks for the primary device and a flat
 * table for the rest. size_ spans both stores, so every successful change to either must adjust
 * it. Blocks stay packed in blocks_, and blockIndexByNumber_ has to follow each move of a block.
 */
#include "core/index/metadata/DeviceScopedIdentitySet.h"

#include <algorithm>

namespace quorrel {

// Inode 1000 is in block 1 (1000 / 512), at offset 488: word 7, bit 40. The pointer holds only
// until blocks_ changes.
const DeviceScopedIdentitySet::Block* DeviceScopedIdentitySet::blockOf(std::uint64_t inode) const noexcept {
  const auto* slot = blockIndexByNumber_.find(inode / kBlockInodes);
  return slot == nullptr ? nullptr : &blocks_[slot->entry];
}

bool DeviceScopedIdentitySet::contains(const HardlinkID& identity) const noexcept {
  if (!isPrimary(identity)) {
    return foreign_.find(identity) != nullptr;
  }
  const Block* block = blockOf(identity.ino);
  return block != nullptr &&
         (block->bits[inodeWord(identity.ino)] & inodeBit(identity.ino)) != 0;
}

bool DeviceScopedIdentitySet::insertForeign(const HardlinkID& identity) {
  const bool made = foreign_.emplace(identity, NoValue{}).second;
  size_ += made ? 1 : 0;
  return made;
}

// The size before push_back is the index the new block will get; emplace ignores it when the
// number already has a slot.
std::uint32_t DeviceScopedIdentitySet::blockIndexMaking(std::uint64_t number) {
  const auto [slot, made] = blockIndexByNumber_.emplace(number, static_cast<std::uint32_t>(blocks_.size()));
  if (made) {
    blocks_.push_back(Block{number, {}});
  }
  lastBlockIndex_ = slot->entry;
  return lastBlockIndex_;
}

bool DeviceScopedIdentitySet::erase(const HardlinkID& identity) {
  if (!isPrimary(identity)) {
    if (foreign_.find(identity) == nullptr) {
      return false;
    }
    foreign_.remove(identity);
    size_ -= 1;
    return true;
  }
  const std::uint64_t number = identity.ino / kBlockInodes;
  const auto* slot = blockIndexByNumber_.find(number);
  if (slot == nullptr) {
    return false;
  }
  const std::uint32_t index = slot->entry;
  Block& block = blocks_[index];
  std::uint64_t& word = block.bits[inodeWord(identity.ino)];
  const std::uint64_t bit = inodeBit(identity.ino);
  if ((word & bit) == 0) {
    return false;
  }
  word &= ~bit;
  size_ -= 1;
  // removeBlock comes last because it may overwrite or drop the block that word refers to.
  if (std::ranges::all_of(block.bits, [](std::uint64_t bits) { return bits == 0; })) {
    removeBlock(number, index);
  }
  return true;
}

// With blocks A, B, C, removing index 0 leaves C, B, and C's slot then says 0.
void DeviceScopedIdentitySet::removeBlock(std::uint64_t number, std::uint32_t index) {
  // The last block fills the hole, so blocks stay packed.
  if (index + 1 != blocks_.size()) {
    blocks_[index] = blocks_.back();
    if (auto* moved = blockIndexByNumber_.find(blocks_[index].number)) {
      moved->entry = index;
    }
  }
  blocks_.pop_back();
  blockIndexByNumber_.remove(number);
}

}  // namespace quorrel
