#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/index/metadata/FilesystemItemMetadata.h"
#include "core/index/metadata/FilesystemMetadataKey.h"

namespace quorrel {

// The item records of one starting-scan file, each filed under its key (FilesystemItemIdentity::
// metadataKey); a later record of a key already filed (a hard link) takes its place. A file holds
// a record per item, often a million, so nothing here costs an allocation per record: the records
// are made in blocks, and the keys are found through one open-addressing table of 8-byte slots
// (a 32-bit hash tag and the record's number), so filing one touches a slot and not a node of its
// own. A record handed out shares the ownership of all the blocks, so the records live as long as
// any of them is held. Records are numbered in 32 bits: a file would need 24 GB to hold more.
class BaselineRecordTable {
 public:
  // Room for about `expected` records, so a file of that many never regrows the table.
  void reserve(std::size_t expected);

  // A new record, empty, to be filled and then filed: it never moves.
  FilesystemItemMetadata& add();
  // Gives the record add() made last its key, its identity's key, for fileKeyed().
  void keyLast(const FilesystemMetadataKey& key);
  // Files every record keyed since, in the order they were added: a later record of a key takes
  // the earlier one's place. All at once, so that the slots of the records a few ahead are
  // fetched from memory while one is filed.
  void fileKeyed();

  // The number of keys filed.
  std::size_t size() const noexcept { return filedCount_; }
  bool empty() const noexcept { return filedCount_ == 0; }

  // The record filed under `key`, or nothing.
  SharedItemMetadata find(const FilesystemMetadataKey& key) const;

  // The same keys, each with a record of equal value.
  friend bool operator==(const BaselineRecordTable& left, const BaselineRecordTable& right);

 private:
  using Block = std::vector<FilesystemItemMetadata>;
  using Blocks = std::vector<Block>;

  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t record = kNoRecord;
  };

  static constexpr std::size_t kBlockShift = 14;  // 16,384 records, about 3 MB: room for a huge page
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockShift;
  static constexpr std::uint32_t kNoRecord = UINT32_MAX;

  const FilesystemItemMetadata& record(std::uint32_t number) const noexcept {
    return (*blocks_)[number >> kBlockShift][number & (kBlockSize - 1)];
  }
  static std::uint32_t tagOf(const FilesystemMetadataKey& key) noexcept;
  // Where a tag's probe starts: its top bits, so the table regrows without hashing a key again.
  static std::size_t homeOf(std::uint32_t tag, std::size_t capacity) noexcept;
  // The slot of the tag's record that `matches`, else the empty slot where it belongs.
  template <typename Matches>
  std::size_t slotWhere(std::uint32_t tag, const Matches& matches) const;
  void growSlots(std::size_t capacity);

  std::shared_ptr<Blocks> blocks_ = std::make_shared<Blocks>();
  std::uint32_t recordCount_ = 0;
  std::vector<Slot> keyed_;  // keyed, not yet filed
  std::vector<Slot> slots_;  // a power of two of them (up to 2^32), at most three quarters filed
  std::size_t filedCount_ = 0;
};

}  // namespace quorrel
