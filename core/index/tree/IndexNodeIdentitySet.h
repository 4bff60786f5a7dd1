#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/index/tree/IndexNode.h"

namespace quorrel {

// A set of index nodes by identity (the storage each holds), holding a reference to each, for sets
// that gain a node per directory of a scan: one 4-byte slot per node (its 32-bit reference) in an
// open-addressed table at most half full, so adding a node allocates nothing of its own and
// growing moves no list nodes.
class IndexNodeIdentitySet {
 public:
  IndexNodeIdentitySet() = default;
  IndexNodeIdentitySet(const IndexNodeIdentitySet& other);
  IndexNodeIdentitySet(IndexNodeIdentitySet&& other) noexcept;
  IndexNodeIdentitySet& operator=(IndexNodeIdentitySet other) noexcept;
  ~IndexNodeIdentitySet();

  std::size_t size() const noexcept { return size_; }
  bool contains(const IndexNodeStorage* storage) const noexcept;
  // Adds `node`; false (and nothing changes) when its storage is in the set already.
  bool insert(IndexNodeView node);
  // Takes out the node of that storage; false when there is none.
  bool erase(const IndexNodeStorage* storage) noexcept;
  // Drops every node and the table with them: a set emptied after each publication of a scan would
  // otherwise keep the table its busiest period grew, at the scan's peak too.
  void clear() noexcept;

 private:
  std::size_t homeSlot(std::uint32_t reference) const noexcept;
  // The slot holding `reference`, or the free slot where it would go.
  std::size_t slotFor(std::uint32_t reference) const noexcept;
  void grow();

  std::vector<std::uint32_t> slots_;  // node references, 0 for a free slot; a power of two long
  std::size_t size_ = 0;
};

}  // namespace quorrel
