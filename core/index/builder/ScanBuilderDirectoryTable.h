#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/index/builder/ScanBuilderNode.h"
#include "core/index/tree/HardlinkID.h"
#include "core/index/tree/NodeName.h"

namespace quorrel {

// Where a directory shell with an identity lives: the shell whose children hold it, its name, and
// where among those children it was stored (a hint: a removal may move it since).
struct MutableDirectoryLocation {
  ScanBuilderNodeRef parent;
  NodeName name;
  std::uint32_t position = 0;
};

// The scan builder's directory shells by identity, the way from a completion to its shell. It
// holds only directories not sealed yet (about the scan's frontier), and a scan enters and takes
// out one per directory: so one open-addressed table at most half full, which does that without an
// allocation per directory. Named like the standard maps it stands in for.
class ScanBuilderDirectoryTable {
 public:
  std::size_t size() const noexcept { return size_; }
  const MutableDirectoryLocation* find(const HardlinkID& identity) const noexcept;
  bool contains(const HardlinkID& identity) const noexcept { return find(identity) != nullptr; }
  // Stops the process when the identity is absent.
  const MutableDirectoryLocation& at(const HardlinkID& identity) const noexcept;
  // `location.parent` must be set.
  void insert_or_assign(const HardlinkID& identity, MutableDirectoryLocation location);
  // False when the identity is absent.
  bool erase(const HardlinkID& identity) noexcept;

  template <typename Visit>
  void forEach(Visit&& visit) const {
    for (const Slot& slot : slots_) {
      if (slot.location.parent) {
        visit(slot.identity, slot.location);
      }
    }
  }

 private:
  struct Slot {
    HardlinkID identity;
    MutableDirectoryLocation location;  // free while the parent is null
  };
  static bool isFree(const Slot& slot) noexcept { return !slot.location.parent; }

  std::size_t homeSlot(const HardlinkID& identity) const noexcept;
  // The slot holding `identity`, or the free slot where it would go.
  std::size_t slotFor(const HardlinkID& identity) const noexcept;
  void grow();

  std::vector<Slot> slots_;  // a power of two long
  std::size_t size_ = 0;
};

}  // namespace quorrel
