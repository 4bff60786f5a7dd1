#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/index/metadata/FilesystemItemMetadata.h"
#include "core/index/metadata/FilesystemMetadataKey.h"
#include "core/index/tree/IndexNodeAddressSpace.h"
#include "core/index/tree/IndexNodeStorage.h"

namespace quorrel {

// The records of a metadata store and the nodes bound to them, in flat arrays: a record, its key
// and its binding take about 80 bytes where node-based maps of shared records took some 350.
// A record of an item known by device and inode, of the table's root, without an inode generation,
// is kept packed and made whole again when read; any other record is kept as given.
//
// Records are filed under their keys, so hard links share one; a record lives while at least one
// node is bound to it. Bound nodes are held (their storages retained), so a bound address is never
// reused by another node while the binding exists.
class FilesystemMetadataTable {
 public:
  using Slot = std::uint32_t;

  FilesystemMetadataTable() = default;
  FilesystemMetadataTable(const FilesystemMetadataTable& other);
  FilesystemMetadataTable(FilesystemMetadataTable&& other) noexcept;
  FilesystemMetadataTable& operator=(FilesystemMetadataTable other) noexcept;
  ~FilesystemMetadataTable();

  // Files `record` under its key, replacing the key's earlier record, and binds `node` to it,
  // releasing the record the node was bound to before. Answers whether the key was new.
  bool bind(const IndexNodeStorage& node, const SharedItemMetadata& record);
  // Moves the binding of `from` to `to` (releasing the record `to` was bound to), or, with `keep`
  // false, releases it.
  void transfer(const IndexNodeStorage& from, const IndexNodeStorage& to, bool keep);
  void unbind(const IndexNodeStorage& node);

  std::optional<Slot> slotOf(const IndexNodeStorage& node) const;
  SharedItemMetadata metadata(const IndexNodeStorage& node) const;
  // The record in `slot`: the record kept as given, or `scratch` filled in from the packed one.
  const FilesystemItemMetadata& read(Slot slot, FilesystemItemMetadata& scratch) const;
  // How many nodes are bound to the key's record (0 when there is none).
  std::uint32_t bindingCount(const FilesystemMetadataKey& key) const;

  // Calls `visit(node, record)` for every binding.
  template <typename Visit>
  void forEachBinding(Visit&& visit) const {
    for (const Binding& binding : bindings_) {
      if (!binding.isFree()) {
        visit(binding.node(), shared(binding.slot));
      }
    }
  }

  std::size_t recordCount() const noexcept { return recordCount_; }
  std::size_t bindingCount() const noexcept { return bindingCount_; }
  bool empty() const noexcept { return bindingCount_ == 0; }
  void reserve(std::size_t records, std::size_t bindings);
  // Whether the record arrays hold room for more records than they hold, as they do after growing.
  bool hasSpareRoom() const noexcept { return records_.capacity() > records_.size(); }
  // Gives back that room, for a table that is done growing.
  void shrinkToFit();

  // The records kept under a path key, and their paths' bytes (see estimatedHeapStringBytes).
  std::int64_t pathKeyCount() const noexcept { return pathKeyCount_; }
  std::uint64_t pathKeyUTF8ByteCount() const noexcept { return pathKeyUTF8ByteCount_; }
  std::uint64_t pathKeyEstimatedBytes() const noexcept { return pathKeyEstimatedBytes_; }

 private:
  static constexpr Slot kNoSlot = UINT32_MAX;

  // One record slot, 48 bytes. Packed, the fields are the record's, but for its device and
  // observation generation, which nearly every record of a table shares: they are an entry of
  // `origins_`. Kept whole, `inode` is the index of the record in `whole_`. A free slot has no
  // bindings.
  struct Record {
    std::uint64_t inode = 0;
    std::int64_t logicalSize = 0;
    std::int64_t creationDate = 0;
    std::int64_t accessDate = 0;
    std::uint32_t linkCount = 0;
    std::uint32_t bindings = 0;
    std::uint16_t origin = 0;
    std::uint16_t permissions = 0;
    std::uint8_t present = 0;  // which optional fields hold a value; kWhole for a record kept as given
    std::uint8_t residency = 0;  // its raw value, 0 when absent
    std::uint8_t completeness = 0;
  };
  static_assert(sizeof(Record) == 48);
  struct Origin {
    std::uint64_t device = 0;
    std::uint64_t observationGeneration = 0;
    bool operator==(const Origin&) const = default;
  };
  // A table meets a few: one a scan, and one for each batch of changes since.
  static constexpr std::size_t kMostOrigins = 1024;

  // A bound node by its 32-bit reference in the node storages' shared range, half a pointer, and
  // its record's slot: 8 bytes a cell.
  struct Binding {
    static constexpr std::uint32_t kNoNode = UINT32_MAX;  // a free cell; no storage starts there
    std::uint32_t nodeReference = kNoNode;
    Slot slot = kNoSlot;

    bool isFree() const noexcept { return nodeReference == kNoNode; }
    const IndexNodeStorage& node() const noexcept { return *IndexNodeAddressSpace::storageAt(nodeReference); }
  };

  bool packable(const FilesystemItemMetadata& record) const;
  Record packed(const FilesystemItemMetadata& record);
  bool hasOrigin(std::uint64_t device, std::uint64_t observationGeneration) const;
  std::uint16_t originOf(std::uint64_t device, std::uint64_t observationGeneration);
  SharedItemMetadata shared(Slot slot) const;
  // The slot filed under the key, or kNoSlot.
  Slot find(const FilesystemMetadataKey& key) const;
  Slot newSlot();
  void store(Slot slot, const SharedItemMetadata& record);
  void dropWhole(Slot slot);
  void retainSlot(Slot slot);
  void releaseSlot(Slot slot);
  void accountPathKey(const FilesystemItemMetadata& record, bool adding);

  // Device and inode of a record filed in the stable-key index.
  std::pair<std::uint64_t, std::uint64_t> stableKeyAt(Slot slot) const;
  std::size_t stableCellOf(std::uint64_t device, std::uint64_t inode) const;
  // Files a new record's slot in the index at `cell`, where a probe for its key stopped (probed
  // again when the index grows first, or was empty). Inline in bind, which files every record of a
  // scan.
  void indexStableKey(Slot slot, std::size_t cell);
  void unindexStableKey(Slot slot);
  // Whether the index grew (its cells moved) to hold `records` records.
  bool growStableIndex(std::size_t records);

  // The cell where the node with that reference is or would go.
  std::size_t bindingCellOf(std::uint32_t nodeReference) const;
  // The node's cell, when it is bound.
  std::optional<std::size_t> boundCellOf(const IndexNodeStorage& node) const;
  // Binds an unbound node at `cell`, where a probe for it stopped (probed again when the table
  // grows first, or was empty). Inline in bind, as indexStableKey.
  void insertBinding(const IndexNodeStorage& node, Slot slot, std::size_t cell);
  // Binds the node to the slot, releasing the slot it was bound to before.
  void bindNode(const IndexNodeStorage& node, Slot slot);
  void eraseBindingCell(std::size_t cell);
  // Whether the table grew (its cells moved) to hold `bindings` bindings.
  bool growBindings(std::size_t bindings);

  SharedRootIdentity root_;  // of the packed records
  std::vector<Origin> origins_;  // never shrinks: few, and packed records name them by place
  std::vector<Record> records_;
  std::vector<Slot> freeSlots_;
  std::vector<SharedItemMetadata> whole_;
  std::vector<std::uint32_t> freeWhole_;
  // Slots by device and inode, for keys without a generation; open addressing, linear probes.
  std::vector<Slot> stableIndex_;
  std::size_t stableIndexed_ = 0;
  // Slots of the other keys (paths, inode generations): rare.
  std::unordered_map<FilesystemMetadataKey, Slot> otherKeys_;
  // Bindings by node address; open addressing, linear probes.
  std::vector<Binding> bindings_;
  std::size_t recordCount_ = 0;
  std::size_t packedCount_ = 0;
  std::size_t bindingCount_ = 0;
  std::int64_t pathKeyCount_ = 0;
  std::uint64_t pathKeyUTF8ByteCount_ = 0;
  std::uint64_t pathKeyEstimatedBytes_ = 0;
};

}  // namespace quorrel
