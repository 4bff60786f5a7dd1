#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "core/index/metadata/DeviceScopedIdentitySet.h"
#include "core/index/metadata/DeviceScopedIdentityTable.h"
#include "core/index/tree/HardlinkID.h"
#include "core/index/tree/NodeName.h"
#include "platform/invariant/CheckedArithmetic.h"

namespace quorrel {

class ScanComponentNamePool;

// Estimated heap bytes of an alias set with room for `capacity` members: 0 for no room, else the
// allocator's good size of the set's storage; the largest unsigned value when that cannot be
// represented.
std::uint64_t estimatedAliasSetBackingBytes(std::int64_t capacity) noexcept;

// Where the paths of one file identity are, compared with a set of paths.
enum class FileIdentityContainment { notRegistered, undetermined, allWithin, someOutside };

// So that the allocated size of a file with several hard links counts once, the registry keeps,
// per file identity, the one path that owns the size (the owner) and the other paths that link to
// the same file (the aliases) with the size they share. When the owner goes, the alias whose path
// sorts first takes over. Paths are kept compactly: parent directory inode plus (pooled) leaf
// name, or a full path; an owner may be kept without any path (compacted). An owner on the primary
// device named by its folder's inode, as nearly every owner of a watched scan is, takes one
// 24-byte slot: its inode, its folder's inode and its leaf name. Counters record what the stored
// references cost; one that would overflow or fall below zero stops the process.
// A plain value confined to its owner.
class FileIdentityRegistry {
  struct LocalOwner {
    std::uint64_t parentInode = 0;
    NodeName leafName;
  };
  using LocalOwnerSlots = IdentitySlotArray<std::uint64_t, LocalOwner>;

 public:
  struct PathReference {
    struct LocalDirectory {
      std::uint64_t parentInode = 0;
      NodeName leafName;
      friend bool operator==(const LocalDirectory&, const LocalDirectory&) = default;
    };
    struct FullPath {
      std::string path;
      friend bool operator==(const FullPath&, const FullPath&) = default;
    };

    std::variant<LocalDirectory, FullPath> value;

    static PathReference localDirectory(std::uint64_t parentInode, NodeName leafName) {
      return {LocalDirectory{parentInode, std::move(leafName)}};
    }
    static PathReference fullPath(std::string path) { return {FullPath{std::move(path)}}; }

    friend bool operator==(const PathReference&, const PathReference&) = default;
  };

  // The owner of an identity: a retained path reference, or none (compacted).
  struct OwnerSlot {
    std::optional<PathReference> retained;

    bool isCompacted() const noexcept { return !retained.has_value(); }
    friend bool operator==(const OwnerSlot&, const OwnerSlot&) = default;
  };

  struct LinkedState {
    std::vector<PathReference> aliases;  // distinct members
    std::int64_t allocatedSize = 0;
  };

  struct RemovalOutcome {
    enum class Kind { notRegistered, unchanged, ownerRemoved, aliasRemoved, promoted };
    Kind kind = Kind::unchanged;
    std::string promotedPath;           // for promoted: the new owner's resolved path
    std::int64_t allocatedSize = 0;     // for promoted: the linked state's size

    static RemovalOutcome of(Kind kind) { return {kind, {}, 0}; }

    friend bool operator==(const RemovalOutcome&, const RemovalOutcome&) = default;
  };

  // Turns a reference into an absolute path, or nothing when it cannot.
  using Resolver = std::function<std::optional<std::string>(const PathReference&)>;

  // No primary device, empty tables, zero counters, no name pool.
  FileIdentityRegistry() = default;
  FileIdentityRegistry(FilesystemIdentityDomain domain, std::weak_ptr<ScanComponentNamePool> componentNamePool);

  // Makes room for `retained` owners that keep a path, as a rebuild that expects the size of the
  // registry it replaces (compacted owners need none made: a block of bits holds hundreds).
  void reserveRetained(std::size_t retained);
  // A slot array for the owners that keep a path, made apart: any thread may make the registry's
  // next one ahead of its growth, as the kernel fills a large array's fresh pages slowly.
  using RetainedRoom = std::vector<LocalOwnerSlots::Slot>;
  // The size of the room `retained` owners need; 0 when the registry has it.
  std::size_t retainedRoomSlotCount(std::size_t retained) const noexcept {
    const std::size_t slotCount = LocalOwnerSlots::slotCountFor(retained);
    return slotCount > localOwners_.allSlots().size() ? slotCount : 0;
  }
  static RetainedRoom makeRetainedRoom(std::size_t slotCount) { return LocalOwnerSlots::freeSlots(slotCount); }
  // Moves the owners into `room` when it is larger than their table; returns the room they left
  // (or `room` itself), to be freed wherever suits.
  RetainedRoom adoptRetainedRoom(RetainedRoom room) { return localOwners_.adopt(std::move(room)); }

  // Nothing when the identity has no owner.
  std::optional<OwnerSlot> ownerSlot(const HardlinkID& identity) const;
  // The last component of the owner's path, read where the registry keeps it (valid until the
  // registry next changes); nothing when the identity has no owner or a compacted one.
  std::optional<std::string_view> retainedOwnerLeaf(const HardlinkID& identity) const;
  bool hasCompactedOwner(const HardlinkID& identity) const { return compactedOwners_.contains(identity); }
  std::optional<std::int64_t> linkedAllocatedSize(const HardlinkID& identity) const;
  const LinkedState* linkedState(const HardlinkID& identity) const { return linkedStateByIdentity_.value(identity); }

  // False when the identity already has an owner.
  bool registerFirstOwner(const HardlinkID& identity, PathReference path, bool retainingPath);

  // A file on the primary device met for the first time, whose name is known only once it is in
  // the tree: one probe answers that it is new and finds where its slot goes. Holds until the
  // registry next changes, which must be settleFirstOwner.
  class FirstOwnerClaim {
   public:
    const HardlinkID& identity() const noexcept { return identity_; }

   private:
    friend class FileIdentityRegistry;
    FirstOwnerClaim(const HardlinkID& identity, LocalOwnerSlots::Place place) : identity_(identity), place_(place) {}
    HardlinkID identity_;
    LocalOwnerSlots::Place place_;
  };
  // Nothing when the identity already has an owner, or is not on the primary device.
  std::optional<FirstOwnerClaim> claimFirstOwner(const HardlinkID& identity) const;
  // Where claimFirstOwner looks first for `identity`, for a caller that prefetches it a few
  // records ahead; null when the identity is not on the primary device.
  const void* ownerProbeStart(const HardlinkID& identity) const noexcept {
    const std::optional<std::uint64_t> inode = localInode(identity);
    return inode ? localOwners_.probeStart(*inode) : nullptr;
  }
  // Makes the claimed owner, at `path`.
  void settleFirstOwner(const FirstOwnerClaim& claim, PathReference path);
  // The same for an owner named by its folder's inode and its leaf name, which the pool answers
  // without a copy of the name being made first.
  void settleFirstOwner(const FirstOwnerClaim& claim, std::uint64_t parentInode, std::string_view leafName);
  // Inline: asked for nearly every file of a scan.
  bool registerCompactedOwner(const HardlinkID& identity) {
    if (hasRetainedOwner(identity) || !compactedOwners_.insert(identity)) {
      return false;
    }
    compactedOwnerCount_ = checkedAdd(compactedOwnerCount_, std::int64_t{1}, "identity registry counter overflow");
    return true;
  }
  // Gives a compacted owner its path; false in every other state.
  bool restoreOwnerPath(const HardlinkID& identity, PathReference path);
  // The same for a path named by its folder's inode and its leaf name, which the pool answers
  // without a copy of the name being made first.
  bool restoreOwnerPath(const HardlinkID& identity, std::uint64_t parentInode, std::string_view leafName);
  // Drops the stored path of a retained owner without aliases whose link count is settled; false
  // (nothing changed) in every other state.
  bool compactOwner(const HardlinkID& identity);
  void recordLink(const HardlinkID& identity, PathReference path, std::int64_t allocatedSize, bool replacingSize);
  void setLinkedAllocatedSize(const HardlinkID& identity, std::int64_t size);
  void raiseLinkedAllocatedSize(const HardlinkID& identity, std::int64_t size);
  // Renames a full-path reference (owner or alias) from `oldPath` to `newPath`.
  void moveReference(const HardlinkID& identity, const std::string& oldPath, PathReference newPath);
  RemovalOutcome removeReference(const HardlinkID& identity, const PathReference& path, const Resolver& promoteAlias);
  FileIdentityContainment containment(const HardlinkID& identity, const std::unordered_set<std::string>& within,
                                      const Resolver& resolver) const;

  // Identities whose link multiplicity the owner marks as uncertain; an identity leaves when its
  // owner goes without a successor.
  std::unordered_set<HardlinkID>& multiplicityUncertainOwners() noexcept { return multiplicityUncertainOwners_; }
  const std::unordered_set<HardlinkID>& multiplicityUncertainOwners() const noexcept {
    return multiplicityUncertainOwners_;
  }

  const FilesystemIdentityDomain& domain() const noexcept { return retainedOwners_.domain(); }
  std::size_t ownerCount() const noexcept { return retainedOwnerCount() + compactedOwners_.size(); }
  // The owners that keep a path; compacted owners are kept apart, by identity alone.
  std::size_t retainedOwnerCount() const noexcept { return localOwners_.size() + retainedOwners_.size(); }
  // Calls `visit(identity)` for every owner that keeps a path, in no particular order.
  template <class Visit>
  void forEachRetainedOwner(Visit visit) const {
    for (const auto& slot : localOwners_.allSlots()) {
      if (!LocalOwnerSlots::isFree(slot)) {
        visit(HardlinkID{*domain().primaryDevice, slot.key});
      }
    }
    retainedOwners_.forEach([&](const HardlinkID& identity, const OwnerSlot&) { visit(identity); });
  }
  const DeviceScopedIdentityTable<LinkedState>& linkedStates() const noexcept { return linkedStateByIdentity_; }
  std::int64_t compactedOwnerCount() const noexcept { return compactedOwnerCount_; }
  std::int64_t fullPathReferenceCount() const noexcept { return fullPathReferenceCount_; }
  std::int64_t aliasCount() const noexcept { return aliasCount_; }
  std::int64_t aliasSetCapacity() const noexcept { return aliasSetCapacity_; }
  std::uint64_t aliasSetBackingEstimatedBytes() const noexcept { return aliasSetBackingEstimatedBytes_; }
  std::uint64_t fullPathReferenceUTF8ByteCount() const noexcept { return fullPathReferenceUTF8ByteCount_; }
  std::uint64_t fullPathReferenceBackingEstimatedBytes() const noexcept { return fullPathReferenceBackingEstimatedBytes_; }
  std::int64_t localLeafReferenceCount() const noexcept { return localLeafReferenceCount_; }
  std::uint64_t localLeafReferenceUTF8ByteCount() const noexcept { return localLeafReferenceUTF8ByteCount_; }

 private:
  // The inode that keys `identity` among the local owners, or nothing when it is not on the
  // primary device.
  std::optional<std::uint64_t> localInode(const HardlinkID& identity) const noexcept {
    const std::optional<std::uint64_t>& primaryDevice = domain().primaryDevice;
    if (primaryDevice && identity.dev == *primaryDevice && identity.ino != IdentityKeyTraits<std::uint64_t>::free) {
      return identity.ino;
    }
    return std::nullopt;
  }
  // Owners on the primary device named by their folder are nearly all; the others are most often none.
  bool hasRetainedOwner(const HardlinkID& identity) const {
    const std::optional<std::uint64_t> inode = localInode(identity);
    return (inode && findLocalOwner(*inode) != nullptr) ||
           (!retainedOwners_.empty() && retainedOwners_.contains(identity));
  }
  // The owner kept by its folder's inode, asked of the hint before the table.
  const LocalOwnerSlots::Slot* findLocalOwner(std::uint64_t inode) const noexcept {
    return mayHaveLocalOwner(inode) ? localOwners_.find(inode) : nullptr;
  }
  // Whether an owner kept by its folder's inode may have `inode`: false is sure, true may not be.
  bool mayHaveLocalOwner(std::uint64_t inode) const noexcept {
    if (localOwnerRuns_.empty()) {
      return false;
    }
    const std::uint64_t run = localOwnerRun(inode);
    return ((localOwnerRuns_[run / 64] >> (run % 64)) & 1) != 0;
  }
  static std::uint64_t localOwnerRun(std::uint64_t inode) noexcept {
    return (inode >> kLocalOwnerRunBits) & (kLocalOwnerRunCount - 1);
  }
  // Every owner that goes into localOwners_ is noted here first.
  void noteLocalOwner(std::uint64_t inode);
  // Stores an interned, accounted `path` as the owner of an identity that keeps none.
  void storeRetainedOwner(const HardlinkID& identity, PathReference path);
  void eraseRetainedOwner(const HardlinkID& identity);
  PathReference interned(PathReference path) const;
  void account(const PathReference& path, int delta);
  void accountLeaf(std::size_t leafBytes, int delta);
  // A new owner's leaf name from the pool, counted.
  NodeName accountedLeaf(std::string_view leafName);
  // Stores `aliases` (or removes the linked state when none) and keeps the alias counters.
  void replaceLinkedState(const HardlinkID& identity, std::optional<std::vector<PathReference>> aliases,
                          std::int64_t allocatedSize);
  RemovalOutcome promote(const HardlinkID& identity, const PathReference& ownerPath, const Resolver& resolver);

  LocalOwnerSlots localOwners_;
  // One bit per run of eight neighbouring inode numbers (taken modulo the bits' count), set once an
  // owner of the run is kept by its folder's inode and never cleared. A scan's new single-link file
  // almost never has such an owner, and the bit answers so without a probe of the owners' table,
  // which is large and, full to three quarters, walks several slots to find a number absent.
  static constexpr int kLocalOwnerRunBits = 3;
  static constexpr std::uint64_t kLocalOwnerRunCount = std::uint64_t{1} << 18;  // 32 KiB, made with the first owner
  std::vector<std::uint64_t> localOwnerRuns_;
  DeviceScopedIdentityTable<OwnerSlot> retainedOwners_;  // the other owners that keep a path
  DeviceScopedIdentitySet compactedOwners_;
  DeviceScopedIdentityTable<LinkedState> linkedStateByIdentity_;
  std::unordered_set<HardlinkID> multiplicityUncertainOwners_;
  std::int64_t compactedOwnerCount_ = 0;
  std::int64_t fullPathReferenceCount_ = 0;
  std::int64_t aliasCount_ = 0;
  std::int64_t aliasSetCapacity_ = 0;
  std::uint64_t aliasSetBackingEstimatedBytes_ = 0;
  std::uint64_t fullPathReferenceUTF8ByteCount_ = 0;
  std::uint64_t fullPathReferenceBackingEstimatedBytes_ = 0;
  std::int64_t localLeafReferenceCount_ = 0;
  std::uint64_t localLeafReferenceUTF8ByteCount_ = 0;
  std::weak_ptr<ScanComponentNamePool> componentNamePool_;
};

}  // namespace quorrel

template <>
struct std::hash<quorrel::FileIdentityRegistry::PathReference> {
  std::size_t operator()(const quorrel::FileIdentityRegistry::PathReference& reference) const noexcept;
};
