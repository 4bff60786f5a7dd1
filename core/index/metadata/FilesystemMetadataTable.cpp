/*
 * Keeps metadata records in numbered slots and maps tree nodes to them. bind() finds or makes the
 * slot for a record's key, store() fills it, and bindNode() points the node at it and counts the
 * reference; releaseSlot() frees the slot when the last reference goes. Records that fit are
 * packed into a small struct, with their root, device and observation generation held apart and
 * shared; the rest stay whole in whole_. Two linear-probing tables, stableIndex_ and bindings_,
 * share one sizing and erasing scheme, and a bound node is retained until its binding goes.
 */
#include "core/index/metadata/FilesystemMetadataTable.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <ranges>
#include <utility>

#include "core/index/metadata/HeapStringBytes.h"
#include "core/index/tree/IndexNodeAddressSpace.h"
#include "platform/hash/MixBits.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

namespace present {
// Bits of Record::present, telling which optional fields hold a value. kWhole stands apart: with
// it set, the inode field is an index into whole_ and the packed values are not read.
constexpr std::uint8_t kLogicalSize = 1;
constexpr std::uint8_t kCreationDate = 2;
constexpr std::uint8_t kAccessDate = 4;
constexpr std::uint8_t kLinkCount = 8;
constexpr std::uint8_t kPermissions = 16;
constexpr std::uint8_t kWhole = 128;
}  // namespace present

std::uint64_t metadataTableStableHash(std::uint64_t device, std::uint64_t inode) noexcept {
  // The device is mixed first so that swapped pairs differ: a plain xor would give 3 both for
  // device 1 with inode 2 and for device 2 with inode 1.
  return mixBits(inode ^ mixBits(device));
}

std::uint64_t metadataTableNodeHash(std::uint32_t nodeReference) noexcept { return mixBits(nodeReference); }

std::uint32_t referenceOfNode(const IndexNodeStorage& node) noexcept { return IndexNodeAddressSpace::referenceOf(&node); }

// Cells for `count` entries at most 7/8 full: a power of two, at least 16.
std::size_t metadataTableCapacityFor(std::size_t count) {
  // 13 entries give 13 + 1 + 1 = 15 and so 16 cells; 14 give 14 + 2 + 1 = 17 and so 32. At least
  // one cell stays empty, which is what ends the probing loops.
  return std::bit_ceil(std::max<std::size_t>(16, count + count / 7 + 1));
}

// Path keys and keys with an inode generation go to otherKeys_ instead, because the index compares
// device and inode alone.
bool filedByStableKey(const FilesystemMetadataKey& key) {
  const auto* stable = std::get_if<StableFilesystemItemKey>(&key.value);
  return stable != nullptr && !stable->filesystemGeneration;
}

// Empties `cell` of a linear-probing table and moves later cells of the same run back, so no
// lookup ever meets a hole before its entry.
template <typename Cells, typename HomeOf, typename IsEmpty, typename Empty>
void metadataTableEraseCell(Cells& cells, std::size_t cell, HomeOf homeOf, IsEmpty isEmpty, Empty empty) {
  // The cell count is a power of two, so the mask wraps both positions and distances round the
  // end.
  const std::size_t mask = cells.size() - 1;
  std::size_t hole = cell;
  for (std::size_t next = (hole + 1) & mask; !isEmpty(cells[next]); next = (next + 1) & mask) {
    const std::size_t home = homeOf(cells[next]) & mask;
    // The entry may fill the hole unless its home lies after the hole, up to where it sits.
    if (((next - home) & mask) >= ((next - hole) & mask)) {
      // With 16 cells, hole 14 and next 1, the distance to the hole is 3. An entry with home 13
      // has distance 4 and moves; one with home 15 has distance 2 and stays, since a lookup
      // starting at 15 would not find it at 14.
      cells[hole] = cells[next];
      hole = next;
    }
  }
  cells[hole] = empty;
}

}  // namespace

FilesystemMetadataTable::FilesystemMetadataTable(const FilesystemMetadataTable& other)
    : root_(other.root_),
      origins_(other.origins_),
      records_(other.records_),
      freeSlots_(other.freeSlots_),
      whole_(other.whole_),
      freeWhole_(other.freeWhole_),
      stableIndex_(other.stableIndex_),
      stableIndexed_(other.stableIndexed_),
      otherKeys_(other.otherKeys_),
      bindings_(other.bindings_),
      recordCount_(other.recordCount_),
      packedCount_(other.packedCount_),
      bindingCount_(other.bindingCount_),
      pathKeyCount_(other.pathKeyCount_),
      pathKeyUTF8ByteCount_(other.pathKeyUTF8ByteCount_),
      pathKeyEstimatedBytes_(other.pathKeyEstimatedBytes_) {
  // The copied bindings are new holders of their nodes, so they take references of their own,
  // which the destructor gives back.
  for (const Binding& binding : bindings_) {
    if (!binding.isFree()) {
      binding.node().retain();
    }
  }
}

FilesystemMetadataTable::FilesystemMetadataTable(FilesystemMetadataTable&& other) noexcept
    : root_(std::move(other.root_)),
      origins_(std::move(other.origins_)),
      records_(std::move(other.records_)),
      freeSlots_(std::move(other.freeSlots_)),
      whole_(std::move(other.whole_)),
      freeWhole_(std::move(other.freeWhole_)),
      stableIndex_(std::move(other.stableIndex_)),
      stableIndexed_(std::exchange(other.stableIndexed_, 0)),
      otherKeys_(std::move(other.otherKeys_)),
      bindings_(std::move(other.bindings_)),
      recordCount_(std::exchange(other.recordCount_, 0)),
      packedCount_(std::exchange(other.packedCount_, 0)),
      bindingCount_(std::exchange(other.bindingCount_, 0)),
      pathKeyCount_(std::exchange(other.pathKeyCount_, 0)),
      pathKeyUTF8ByteCount_(std::exchange(other.pathKeyUTF8ByteCount_, 0)),
      pathKeyEstimatedBytes_(std::exchange(other.pathKeyEstimatedBytes_, 0)) {
  // The source's destructor walks its bindings, so they must be gone, or nodes now held here would
  // be released twice.
  other.bindings_.clear();
}

// The argument is taken by value, so a copy is finished before anything here changes. The swap
// leaves the old content in the parameter, whose destructor releases its nodes. A new field has to
// be added here and in both constructors.
FilesystemMetadataTable& FilesystemMetadataTable::operator=(FilesystemMetadataTable other) noexcept {
  std::swap(root_, other.root_);
  std::swap(origins_, other.origins_);
  std::swap(records_, other.records_);
  std::swap(freeSlots_, other.freeSlots_);
  std::swap(whole_, other.whole_);
  std::swap(freeWhole_, other.freeWhole_);
  std::swap(stableIndex_, other.stableIndex_);
  std::swap(stableIndexed_, other.stableIndexed_);
  std::swap(otherKeys_, other.otherKeys_);
  std::swap(bindings_, other.bindings_);
  std::swap(recordCount_, other.recordCount_);
  std::swap(packedCount_, other.packedCount_);
  std::swap(bindingCount_, other.bindingCount_);
  std::swap(pathKeyCount_, other.pathKeyCount_);
  std::swap(pathKeyUTF8ByteCount_, other.pathKeyUTF8ByteCount_);
  std::swap(pathKeyEstimatedBytes_, other.pathKeyEstimatedBytes_);
  return *this;
}

FilesystemMetadataTable::~FilesystemMetadataTable() {
  for (const Binding& binding : bindings_) {
    if (!binding.isFree()) {
      IndexNodeStorage::release(&binding.node());
    }
  }
}

// Trims the slot vectors but not the two probing tables, whose size has to stay a power of two.
void FilesystemMetadataTable::shrinkToFit() {
  records_.shrink_to_fit();
  freeSlots_.shrink_to_fit();
  whole_.shrink_to_fit();
  freeWhole_.shrink_to_fit();
}

void FilesystemMetadataTable::reserve(std::size_t records, std::size_t bindings) {
  if (records != 0) {
    records_.reserve(records);
    // For 1000 records the sum is 1000 + 142 + 1 = 1143, rounded up to 2048 cells, so filing them
    // causes no rehash.
    growStableIndex(records);
  }
  if (bindings != 0) {
    growBindings(bindings);
  }
}

// --- Records -------------------------------------------------------------------------------

bool FilesystemMetadataTable::packable(const FilesystemItemMetadata& record) const {
  const FilesystemItemIdentity& identity = record.identity;
  // The packed form has no place for an inode generation, a path or a missing root, so such
  // records stay whole.
  if (!identity.isStable() || identity.filesystemGeneration || identity.fallbackPath || !identity.sharedRootIdentity) {
    return false;
  }
  // A packed record names its origin by a 16-bit index, so the origin must be listed already or
  // still fit in the list.
  if (!hasOrigin(*identity.device, identity.observationGeneration) && origins_.size() >= kMostOrigins) {
    return false;
  }
  // Packed records share one root_. With none packed any root will do, because store() then sets
  // root_ from the record; otherwise equal text is enough.
  return packedCount_ == 0 || identity.sharedRootIdentity == root_ || *identity.sharedRootIdentity == *root_;
}

bool FilesystemMetadataTable::hasOrigin(std::uint64_t device, std::uint64_t observationGeneration) const {
  return std::ranges::find(origins_ | std::views::reverse, Origin{device, observationGeneration}) != origins_.rend();
}

// The newest first: a scan files its records under the origin it added last.
std::uint16_t FilesystemMetadataTable::originOf(std::uint64_t device, std::uint64_t observationGeneration) {
  const Origin origin{device, observationGeneration};
  const auto found = std::ranges::find(origins_ | std::views::reverse, origin);
  if (found != origins_.rend()) {
    // Turns the reverse position into an index: with 3 origins, a match on the newest gives 3 - 0
    // - 1 = 2.
    return static_cast<std::uint16_t>(origins_.rend() - found - 1);
  }
  // Appending leaves earlier indexes as they are, which the packed records rely on.
  origins_.push_back(origin);
  return static_cast<std::uint16_t>(origins_.size() - 1);
}

// Needs a record that packable() accepted, as inode and device are read without a check.
FilesystemMetadataTable::Record FilesystemMetadataTable::packed(const FilesystemItemMetadata& record) {
  Record packed;
  packed.inode = *record.identity.inode;
  packed.origin = originOf(*record.identity.device, record.identity.observationGeneration);
  if (record.logicalSize) {
    packed.logicalSize = *record.logicalSize;
    packed.present |= present::kLogicalSize;
  }
  if (record.creationDate) {
    packed.creationDate = record.creationDate->time_since_epoch().count();
    packed.present |= present::kCreationDate;
  }
  if (record.accessDate) {
    packed.accessDate = record.accessDate->time_since_epoch().count();
    packed.present |= present::kAccessDate;
  }
  if (record.linkCount) {
    packed.linkCount = *record.linkCount;
    packed.present |= present::kLinkCount;
  }
  if (record.permissions) {
    packed.permissions = *record.permissions;
    packed.present |= present::kPermissions;
  }
  // 0 stands for no residency, which works because the enum starts at 1.
  packed.residency = record.residency ? static_cast<std::uint8_t>(*record.residency) : 0;
  packed.completeness = static_cast<std::uint8_t>(record.completeness);
  return packed;
}

// A whole record is answered by reference and scratch is left alone, so a caller that may meet one
// must use the result, not scratch. A packed record overwrites all of scratch, which may therefore
// be reused from slot to slot.
const FilesystemItemMetadata& FilesystemMetadataTable::read(Slot slot, FilesystemItemMetadata& scratch) const {
  const Record& packed = records_[slot];
  if ((packed.present & present::kWhole) != 0) {
    return *whole_[packed.inode];
  }
  FilesystemItemIdentity& identity = scratch.identity;
  // Skipping an equal pointer spares the atomic count changes when scratch is reused.
  if (identity.sharedRootIdentity != root_) {
    identity.sharedRootIdentity = root_;
  }
  const Origin& origin = origins_[packed.origin];
  identity.device = origin.device;
  identity.inode = packed.inode;
  identity.filesystemGeneration.reset();
  identity.fallbackPath.reset();
  identity.observationGeneration = origin.observationGeneration;
  // The bit decides, not the value: a size of 0 with its bit set is a known size, and without it
  // the size is absent.
  const auto optionally = [&](std::uint8_t bit, auto value) {
    return (packed.present & bit) != 0 ? std::optional(value) : std::nullopt;
  };
  scratch.logicalSize = optionally(present::kLogicalSize, packed.logicalSize);
  scratch.creationDate = optionally(present::kCreationDate, Timestamp(Timestamp::duration(packed.creationDate)));
  scratch.accessDate = optionally(present::kAccessDate, Timestamp(Timestamp::duration(packed.accessDate)));
  scratch.linkCount = optionally(present::kLinkCount, packed.linkCount);
  scratch.permissions = optionally(present::kPermissions, packed.permissions);
  scratch.residency = packed.residency != 0 ? std::optional(static_cast<FilesystemItemResidency>(packed.residency))
                                            : std::nullopt;
  scratch.completeness = static_cast<FilesystemMetadataCompleteness>(packed.completeness);
  return scratch;
}

SharedItemMetadata FilesystemMetadataTable::shared(Slot slot) const {
  const Record& packed = records_[slot];
  if ((packed.present & present::kWhole) != 0) {
    return whole_[packed.inode];
  }
  // A packed record is unpacked into a new object on each call, so two calls give equal records at
  // different addresses.
  auto record = std::make_shared<FilesystemItemMetadata>();
  read(slot, *record);
  return record;
}

FilesystemMetadataTable::Slot FilesystemMetadataTable::find(const FilesystemMetadataKey& key) const {
  if (!filedByStableKey(key)) {
    const auto found = otherKeys_.find(key);
    return found == otherKeys_.end() ? kNoSlot : found->second;
  }
  if (stableIndex_.empty()) {
    return kNoSlot;
  }
  const auto& stable = std::get<StableFilesystemItemKey>(key.value);
  const std::size_t mask = stableIndex_.size() - 1;
  // The cells hold slot numbers alone, so a probe compares the key read back from the slot's
  // record.
  for (std::size_t cell = metadataTableStableHash(stable.device, stable.inode) & mask;; cell = (cell + 1) & mask) {
    const Slot slot = stableIndex_[cell];
    if (slot == kNoSlot || stableKeyAt(slot) == std::pair{stable.device, stable.inode}) {
      return slot;
    }
  }
}

FilesystemMetadataTable::Slot FilesystemMetadataTable::newSlot() {
  ++recordCount_;
  // Freed slots are used again first; releaseSlot() left them blank, with no bindings.
  if (!freeSlots_.empty()) {
    const Slot slot = freeSlots_.back();
    freeSlots_.pop_back();
    return slot;
  }
  // kNoSlot marks an empty cell, so it must not become a slot number.
  requireInvariant(records_.size() < kNoSlot, "metadata table full");
  records_.emplace_back();
  return static_cast<Slot>(records_.size() - 1);
}

void FilesystemMetadataTable::store(Slot slot, const SharedItemMetadata& record) {
  // The binding count belongs to the slot, not to the record: it is saved here and written back
  // after the content is replaced.
  const std::uint32_t bindings = records_[slot].bindings;
  if ((records_[slot].present & present::kWhole) != 0) {
    dropWhole(slot);
  } else if (bindings != 0) {
    // A bound slot without a whole record held a packed one, which now leaves the count. A slot
    // just made has no bindings and was not counted yet.
    --packedCount_;
  }
  // Asked after the old record has left the counts, so a slot that held the last packed record can
  // take one with another root.
  if (packable(*record)) {
    if (packedCount_++ == 0) {
      root_ = record->identity.sharedRootIdentity;
    }
    records_[slot] = packed(*record);
  } else {
    std::uint32_t index = 0;
    if (!freeWhole_.empty()) {
      // A whole record that replaces a whole one gets the same index back, as dropWhole() has just
      // pushed it.
      index = freeWhole_.back();
      freeWhole_.pop_back();
      whole_[index] = record;
    } else {
      index = static_cast<std::uint32_t>(whole_.size());
      whole_.push_back(record);
    }
    records_[slot] = Record{.inode = index, .present = present::kWhole};
    accountPathKey(*record, true);
  }
  records_[slot].bindings = bindings;
}

void FilesystemMetadataTable::dropWhole(Slot slot) {
  const auto index = static_cast<std::uint32_t>(records_[slot].inode);
  // Accounted before the reset, while the path length can still be read. The emptied place is kept
  // for reuse, so the indexes in other slots stay right.
  accountPathKey(*whole_[index], false);
  whole_[index].reset();
  freeWhole_.push_back(index);
}

void FilesystemMetadataTable::retainSlot(Slot slot) {
  requireInvariant(records_[slot].bindings < std::numeric_limits<std::uint32_t>::max(),
                   "metadata binding count overflow");
  ++records_[slot].bindings;
}

void FilesystemMetadataTable::releaseSlot(Slot slot) {
  // With two hard links bound, the first release leaves 1 and returns; the second reaches 0 and
  // frees the record.
  if (--records_[slot].bindings != 0) {
    return;
  }
  if ((records_[slot].present & present::kWhole) != 0) {
    // The key is removed while the record is still in place, since unindexStableKey() reads device
    // and inode through the slot.
    const FilesystemMetadataKey key = whole_[records_[slot].inode]->identity.metadataKey();
    if (filedByStableKey(key)) {
      unindexStableKey(slot);
    } else {
      otherKeys_.erase(key);
    }
    dropWhole(slot);
  } else {
    unindexStableKey(slot);
    if (--packedCount_ == 0) {
      root_.reset();
    }
  }
  records_[slot] = Record{};
  freeSlots_.push_back(slot);
  --recordCount_;
}

void FilesystemMetadataTable::accountPathKey(const FilesystemItemMetadata& record, bool adding) {
  if (record.identity.isStable()) {
    return;
  }
  // A missing path counts as one key of length 0. Adding and removing work out the same amounts
  // from the same record, so the counters come back to where they were.
  const std::size_t length = record.identity.fallbackPath ? record.identity.fallbackPath->size() : 0;
  const std::uint64_t estimate = estimatedHeapStringBytes(length);
  if (adding) {
    ++pathKeyCount_;
    pathKeyUTF8ByteCount_ += length;
    pathKeyEstimatedBytes_ += estimate;
    return;
  }
  requireInvariant(pathKeyCount_ > 0 && pathKeyUTF8ByteCount_ >= length && pathKeyEstimatedBytes_ >= estimate,
                   "fallback path counters below zero");
  --pathKeyCount_;
  pathKeyUTF8ByteCount_ -= length;
  pathKeyEstimatedBytes_ -= estimate;
}

std::uint32_t FilesystemMetadataTable::bindingCount(const FilesystemMetadataKey& key) const {
  const Slot slot = find(key);
  return slot == kNoSlot ? 0 : records_[slot].bindings;
}

// --- The stable-key index ----------------------------------------------------------------

std::pair<std::uint64_t, std::uint64_t> FilesystemMetadataTable::stableKeyAt(Slot slot) const {
  // The slot must be filled, and a whole record in it must have both device and inode, as they are
  // read without a check.
  const Record& packed = records_[slot];
  if ((packed.present & present::kWhole) != 0) {
    const FilesystemItemIdentity& identity = whole_[packed.inode]->identity;
    return {*identity.device, *identity.inode};
  }
  return {origins_[packed.origin].device, packed.inode};
}

// Answers the key's cell or, when it is not filed, the empty cell where it would go. The index
// must have cells, or size - 1 would wrap.
std::size_t FilesystemMetadataTable::stableCellOf(std::uint64_t device, std::uint64_t inode) const {
  const std::size_t mask = stableIndex_.size() - 1;
  std::size_t cell = metadataTableStableHash(device, inode) & mask;
  while (stableIndex_[cell] != kNoSlot && stableKeyAt(stableIndex_[cell]) != std::pair{device, inode}) {
    cell = (cell + 1) & mask;
  }
  return cell;
}

inline void FilesystemMetadataTable::indexStableKey(Slot slot, std::size_t cell) {
  // The cell passed in belongs to the old layout, so after growth it is looked up again, for which
  // the record must already be stored. An index with no cells gets its first 16 here.
  if (growStableIndex(stableIndexed_ + 1)) {
    const auto [device, inode] = stableKeyAt(slot);
    cell = stableCellOf(device, inode);
  }
  stableIndex_[cell] = slot;
  ++stableIndexed_;
}

void FilesystemMetadataTable::unindexStableKey(Slot slot) {
  const auto [device, inode] = stableKeyAt(slot);
  // Moving neighbours back needs their home cells, which come from their records, so those must
  // still be in their slots.
  metadataTableEraseCell(
      stableIndex_, stableCellOf(device, inode),
      [&](Slot filed) {
        const auto [filedDevice, filedInode] = stableKeyAt(filed);
        return metadataTableStableHash(filedDevice, filedInode);
      },
      [](Slot filed) { return filed == kNoSlot; }, kNoSlot);
  --stableIndexed_;
}

bool FilesystemMetadataTable::growStableIndex(std::size_t records) {
  const std::size_t capacity = metadataTableCapacityFor(records);
  // A smaller request changes nothing, so the index does not shrink. A result of true tells the
  // caller that cells found earlier are stale.
  if (capacity <= stableIndex_.size()) {
    return false;
  }
  // The new cells are put in place first, so that stableCellOf() below probes the new layout.
  std::vector<Slot> filed = std::exchange(stableIndex_, std::vector<Slot>(capacity, kNoSlot));
  for (const Slot slot : filed) {
    if (slot != kNoSlot) {
      const auto [device, inode] = stableKeyAt(slot);
      stableIndex_[stableCellOf(device, inode)] = slot;
    }
  }
  return true;
}

// --- Bindings ------------------------------------------------------------------------------

std::size_t FilesystemMetadataTable::bindingCellOf(std::uint32_t nodeReference) const {
  // As in stableCellOf(), the result is the node's cell or the free one for it, and the table must
  // have cells.
  const std::size_t mask = bindings_.size() - 1;
  std::size_t cell = metadataTableNodeHash(nodeReference) & mask;
  while (!bindings_[cell].isFree() && bindings_[cell].nodeReference != nodeReference) {
    cell = (cell + 1) & mask;
  }
  return cell;
}

std::optional<std::size_t> FilesystemMetadataTable::boundCellOf(const IndexNodeStorage& node) const {
  // This also covers a table with no cells yet, which bindingCellOf() cannot probe.
  if (bindingCount_ == 0) {
    return std::nullopt;
  }
  const std::uint32_t reference = referenceOfNode(node);
  const std::size_t cell = bindingCellOf(reference);
  // The probe may have ended on a free cell, so the reference is compared once more.
  return bindings_[cell].nodeReference == reference ? std::optional(cell) : std::nullopt;
}

std::optional<FilesystemMetadataTable::Slot> FilesystemMetadataTable::slotOf(const IndexNodeStorage& node) const {
  const std::optional<std::size_t> cell = boundCellOf(node);
  return cell ? std::optional(bindings_[*cell].slot) : std::nullopt;
}

SharedItemMetadata FilesystemMetadataTable::metadata(const IndexNodeStorage& node) const {
  const std::optional<Slot> slot = slotOf(node);
  return slot ? shared(*slot) : nullptr;
}

// For a node that has no binding yet. The node is retained here, but the slot's count is left to
// the caller, because transfer() brings one along.
inline void FilesystemMetadataTable::insertBinding(const IndexNodeStorage& node, Slot slot, std::size_t cell) {
  const std::uint32_t reference = referenceOfNode(node);
  if (growBindings(bindingCount_ + 1)) {
    cell = bindingCellOf(reference);
  }
  bindings_[cell] = {reference, slot};
  node.retain();
  ++bindingCount_;
}

void FilesystemMetadataTable::eraseBindingCell(std::size_t cell) {
  // The pointer is taken first because the cell is overwritten, and the release comes last, when
  // the table no longer refers to the node.
  const IndexNodeStorage* node = &bindings_[cell].node();
  metadataTableEraseCell(
      bindings_, cell, [](const Binding& binding) { return metadataTableNodeHash(binding.nodeReference); },
      [](const Binding& binding) { return binding.isFree(); }, Binding{});
  --bindingCount_;
  IndexNodeStorage::release(node);
}

bool FilesystemMetadataTable::growBindings(std::size_t bindings) {
  const std::size_t capacity = metadataTableCapacityFor(bindings);
  if (capacity <= bindings_.size()) {
    return false;
  }
  std::vector<Binding> bound = std::exchange(bindings_, std::vector<Binding>(capacity));
  for (const Binding& binding : bound) {
    if (!binding.isFree()) {
      // Bindings move to new cells without touching the node counts, as the table still holds the
      // same nodes.
      bindings_[bindingCellOf(binding.nodeReference)] = binding;
    }
  }
  return true;
}

// Answers true when the key had no record yet. A key already filed gets its content replaced, so
// other nodes bound to it see the new record too.
bool FilesystemMetadataTable::bind(const IndexNodeStorage& node, const SharedItemMetadata& record) {
  const FilesystemMetadataKey key = record->identity.metadataKey();
  // A record filed by device and inode: one probe of the index finds its slot or where a new one
  // goes, as nearly every record of a scan is new.
  const auto* stable = filedByStableKey(key) ? &std::get<StableFilesystemItemKey>(key.value) : nullptr;
  std::size_t stableCell = 0;
  Slot slot = kNoSlot;
  if (stable != nullptr) {
    if (!stableIndex_.empty()) {
      stableCell = stableCellOf(stable->device, stable->inode);
      slot = stableIndex_[stableCell];
    }
  } else {
    slot = find(key);
  }
  const bool isNew = slot == kNoSlot;
  if (isNew) {
    slot = newSlot();
  }
  // Stored before indexing, as indexStableKey() may read the key back from the slot. Storing moves
  // no index cells, so stableCell still holds.
  store(slot, record);
  if (isNew) {
    if (stable == nullptr) {
      otherKeys_.emplace(key, slot);
    } else {
      indexStableKey(slot, stableCell);
    }
  }
  // A new slot has no reference until this call counts one.
  bindNode(node, slot);
  return isNew;
}

void FilesystemMetadataTable::bindNode(const IndexNodeStorage& node, Slot slot) {
  // One probe finds the node's binding or where a new one goes: a node just made has none.
  const std::uint32_t reference = referenceOfNode(node);
  std::size_t cell = bindings_.empty() ? 0 : bindingCellOf(reference);
  if (!bindings_.empty() && bindings_[cell].nodeReference == reference) {
    // A node going from slot 4 to slot 9 adds one to the count of 9 and takes one from 4, which
    // may free 4. Bound again to the same slot, no count changes. The node itself is already
    // retained.
    const Slot earlier = std::exchange(bindings_[cell].slot, slot);
    if (earlier != slot) {
      retainSlot(slot);
      releaseSlot(earlier);
    }
    return;
  }
  insertBinding(node, slot, cell);
  retainSlot(slot);
}

void FilesystemMetadataTable::transfer(const IndexNodeStorage& from, const IndexNodeStorage& to, bool keep) {
  const std::optional<std::size_t> fromCell = boundCellOf(from);
  if (!fromCell) {
    return;
  }
  const Slot slot = bindings_[*fromCell].slot;
  // Erasing may shift other bindings, so the slot is read before it and the cell of `to` is looked
  // up after it.
  eraseBindingCell(*fromCell);
  if (!keep) {
    releaseSlot(slot);
    return;
  }
  const std::uint32_t toReference = referenceOfNode(to);
  const std::size_t toCell = bindingCellOf(toReference);  // the table keeps its cells as bindings go
  // If both nodes were bound to one slot with count 2, the exchange hands back that same slot and
  // its release leaves 1.
  if (bindings_[toCell].nodeReference == toReference) {
    // The record `to` had, or, when it is the same, the reference `from` gave up.
    releaseSlot(std::exchange(bindings_[toCell].slot, slot));
    return;
  }
  // No retainSlot() here: the slot's count still includes the reference that `from` held.
  insertBinding(to, slot, toCell);
}

void FilesystemMetadataTable::unbind(const IndexNodeStorage& node) {
  const std::optional<std::size_t> cell = boundCellOf(node);
  if (!cell) {
    return;
  }
  // Read first, since the erase may put another binding into this cell.
  const Slot slot = bindings_[*cell].slot;
  eraseBindingCell(*cell);
  releaseSlot(slot);
}

}  // namespace quorrel
