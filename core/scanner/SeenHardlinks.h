#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/index/tree/HardlinkID.h"

namespace quorrel {

// The identities of the multiply linked files a scan has met, to tell a file's first name from
// its further ones. A flat table probed in place: a lookup mostly reads one slot, where a
// node-based set read a bucket and then a node, each a cache miss in a table too big for the
// cache, and allocated a node for every identity. It holds 16 bytes a slot, from three eighths to
// three quarters full (21 to 43 bytes an identity), where a node-based set held some 40.
class SeenHardlinks {
 public:
  // Whether `identity` was not met before; it is met from now on.
  bool insert(HardlinkID identity);

 private:
  static constexpr std::size_t kFirstSlotCount = 1024;

  std::size_t slotOf(const HardlinkID& identity) const noexcept;
  void grow();

  // A free slot holds the zero identity, which is kept aside when met.
  std::vector<HardlinkID> slots_;
  std::size_t size_ = 0;  // slots in use
  unsigned shift_ = 0;    // the hash's bits above the slot number
  bool holdsEmptyKey_ = false;
};

}  // namespace quorrel
