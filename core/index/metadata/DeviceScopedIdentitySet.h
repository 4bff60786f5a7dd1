#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/index/metadata/DeviceScopedIdentityTable.h"
#include "core/index/metadata/FilesystemIdentityDomain.h"
#include "core/index/tree/HardlinkID.h"

namespace quorrel {

// A set of file identities for the items of one tree, most of them on its primary device. A file
// system hands out inode numbers in dense runs, so an inode on the primary device is one bit of a
// block of 512 neighbouring inode numbers, found by the block's number: a million files of one
// tree take a few hundred kilobytes where a table of their inodes takes sixteen megabytes.
// Identities on other devices sit in a flat table keyed by both numbers. A block that empties goes.
class DeviceScopedIdentitySet {
 public:
  DeviceScopedIdentitySet() = default;
  explicit DeviceScopedIdentitySet(FilesystemIdentityDomain domain) : domain_(domain) {}

  std::size_t size() const noexcept { return size_; }
  bool contains(const HardlinkID& identity) const noexcept;
  // Whether `identity` was added (false: it was there). Inline: a scan adds nearly every file.
  bool insert(const HardlinkID& identity) {
    if (!isPrimary(identity)) {
      return insertForeign(identity);
    }
    const std::uint64_t number = identity.ino / kBlockInodes;
    const bool inLastBlock = lastBlockIndex_ < blocks_.size() && blocks_[lastBlockIndex_].number == number;
    Block& block = blocks_[inLastBlock ? lastBlockIndex_ : blockIndexMaking(number)];
    std::uint64_t& word = block.bits[inodeWord(identity.ino)];
    const std::uint64_t bit = inodeBit(identity.ino);
    if ((word & bit) != 0) {
      return false;
    }
    word |= bit;
    size_ += 1;
    return true;
  }
  // Whether `identity` was removed (false: it was not there).
  bool erase(const HardlinkID& identity);

 private:
  static constexpr std::uint64_t kBlockInodes = 512;
  struct Block {
    std::uint64_t number = 0;
    std::array<std::uint64_t, kBlockInodes / 64> bits{};
  };
  struct NoValue {
    friend bool operator==(NoValue, NoValue) = default;
  };

  bool isPrimary(const HardlinkID& identity) const noexcept {
    return domain_.primaryDevice && identity.dev == *domain_.primaryDevice;
  }
  static std::uint64_t inodeBit(std::uint64_t inode) noexcept {
    return std::uint64_t{1} << (inode % kBlockInodes % 64);
  }
  static std::size_t inodeWord(std::uint64_t inode) noexcept {
    return static_cast<std::size_t>(inode % kBlockInodes / 64);
  }
  bool insertForeign(const HardlinkID& identity);
  const Block* blockOf(std::uint64_t inode) const noexcept;
  // The index of the block numbered `number`, made when there is none; it becomes the last block.
  std::uint32_t blockIndexMaking(std::uint64_t number);
  void removeBlock(std::uint64_t number, std::uint32_t index);

  FilesystemIdentityDomain domain_;
  IdentitySlotArray<std::uint64_t, std::uint32_t> blockIndexByNumber_;  // where each block is in blocks_
  std::vector<Block> blocks_;
  IdentitySlotArray<HardlinkID, NoValue> foreign_;
  std::size_t size_ = 0;
  // The block the last insertion went to: a scan's files come folder by folder, numbered together,
  // so most go to the block of the file before them. A hint, checked against the block's number
  // before use, so it needs no care when blocks move or go.
  std::uint32_t lastBlockIndex_ = 0;
};

}  // namespace quorrel
