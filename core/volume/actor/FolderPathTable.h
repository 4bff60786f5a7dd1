#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/index/metadata/DeviceScopedIdentityTable.h"
#include "core/index/tree/NodeName.h"

namespace quorrel {

// Where each folder of one tree lives, by its identity. A folder is kept as its parent folder's
// inode and its own name, so a tree of long paths costs a name per folder rather than a path,
// and a folder that moves carries everything below it along; whole paths are built on demand.
// A folder whose parent is not in the table (or not on the primary device) keeps its whole path.
//
// Kept between operations: following parents from any entry never comes back to it, so every
// entry's path is found in as many steps as it has ancestors. Confined to its owner.
class FolderPathTable {
 public:
  FolderPathTable() = default;
  explicit FolderPathTable(FilesystemIdentityDomain domain) : places_(domain) {}

  std::size_t size() const noexcept { return places_.size(); }
  void reserve(std::size_t count) { places_.reserve(count); }

  // The folder's whole path, or nothing when it is unknown (or its parent's is).
  std::optional<std::string> path(const HardlinkID& identity) const;
  // Where the folder's entry is looked for first, for a caller that prefetches it before storing
  // or asking about the folder; null when there is no such place.
  const void* probeStart(const HardlinkID& identity) const noexcept { return places_.probeStart(identity); }
  // Whether the folder is known to be at `path`; builds no path.
  bool isAt(const HardlinkID& identity, std::string_view path) const;

  // A folder's path as the path of the folder that holds it and its own name (views into it);
  // nothing when the path does not end in a name below a folder, and its folder keeps its whole path.
  struct PathSplit {
    std::string_view above;
    std::string_view leaf;
  };
  static std::optional<PathSplit> splitPath(std::string_view path) noexcept;

  // The folder is at `path`; `parent` is the identity of the folder that holds it, when known.
  void store(const HardlinkID& identity, std::string_view path, const std::optional<HardlinkID>& parent) {
    store(identity, path, splitPath(path), parent);
  }
  // The same for a caller that split the path already (to find the parent by it): `split` is
  // splitPath(path).
  void store(const HardlinkID& identity, std::string_view path, const std::optional<PathSplit>& split,
             const std::optional<HardlinkID>& parent);
  // Forgets the folder when `path` is where the table has it.
  void forget(const HardlinkID& identity, std::string_view path);

  // Grows whenever a folder the table held moves or is forgotten: a path built before may no
  // longer hold. Storing a new folder leaves it.
  std::uint64_t changeCount() const noexcept { return changeCount_; }
  // Drops the folders remembered as recently confirmed, with their memory: a scan that made them
  // is over. Answers stay the same.
  void forgetConfirmedPlaces() noexcept { confirmed_ = std::vector<Confirmed>(); }

 private:
  // A parent inode of kWholePath marks a place whose name is the folder's whole path.
  struct Place {
    std::uint64_t parentInode = 0;
    NodeName name;
  };
  static constexpr std::uint64_t kWholePath = IdentityKeyTraits<std::uint64_t>::free;

  // Folders found or stored where they were asked for, and the folders above them, until a place
  // moves. A scan asks about one folder many times in a row, and its walkers take folders depth
  // first, so a folder asked about for the first time was most often stored, or its parent
  // confirmed, a little before: a walk up the parents stops there instead of at the top of the
  // tree, a probe of a large table per level. Direct-mapped by inode; made on first use.
  struct Confirmed {
    bool held = false;
    HardlinkID identity;
    std::string path;
    std::uint64_t changeCount = 0;
  };
  static constexpr std::size_t kConfirmedCount = 1024;  // a scan's recent folders, in 64 KiB of slots

  HardlinkID primaryIdentity(std::uint64_t inode) const { return {*places_.domain().primaryDevice, inode}; }
  bool parentChainHolds(const HardlinkID& start, const HardlinkID& identity) const;
  // Entries other than new ones changed: paths confirmed before may no longer hold.
  void placesMoved() noexcept { changeCount_ += 1; }
  static std::size_t confirmedSlot(const HardlinkID& identity) noexcept;
  // The folder's confirmed path while it still holds; else null.
  const Confirmed* confirmedPlace(const HardlinkID& identity) const noexcept;
  void confirm(const HardlinkID& identity, std::string_view path) const;
  // Confirms the folder at `path` and the folders above it, up to one already confirmed.
  void confirmChain(HardlinkID identity, std::string_view path) const;

  DeviceScopedIdentityTable<Place> places_;
  std::uint64_t changeCount_ = 0;
  mutable std::vector<Confirmed> confirmed_;
};

}  // namespace quorrel
