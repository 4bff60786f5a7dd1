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
//
// A node known to be new to the set (insertNew) waits in a list until the set is next read or
// edited: a scan adds one per folder and seldom reads the set before it is cleared, and a slot at
// a random place of a large table costs a cache miss where the list costs an append.
class IndexNodeIdentitySet {
 public:
  IndexNodeIdentitySet() = default;
  IndexNodeIdentitySet(const IndexNodeIdentitySet& other);
  IndexNodeIdentitySet(IndexNodeIdentitySet&& other) noexcept;
  IndexNodeIdentitySet& operator=(IndexNodeIdentitySet other) noexcept;
  ~IndexNodeIdentitySet();

  std::size_t size() const noexcept { return size_ + pending_.size(); }
  bool contains(const IndexNodeStorage* storage) const;
  // Adds `node`; false (and nothing changes) when its storage is in the set already.
  bool insert(IndexNodeView node);
  // Adds `node`, whose storage is not in the set (one made since the set last held a reference to
  // it, such as a storage just built); one in it already stops the process when it is filed.
  void insertNew(IndexNodeView node);
  // Takes out the node of that storage; false when there is none.
  bool erase(const IndexNodeStorage* storage);
  // Drops every node and the table with them: a set emptied after each publication of a scan would
  // otherwise keep the table its busiest period grew, at the scan's peak too.
  void clear() noexcept;

 private:
  std::size_t homeSlot(std::uint32_t reference) const noexcept;
  // The slot holding `reference`, or the free slot where it would go.
  std::size_t slotFor(std::uint32_t reference) const noexcept;
  void grow();
  // Files the waiting nodes in the table.
  void fileWaiting() const;

  // Filing the waiting nodes changes how the set is kept, not what it holds: a read does it too.
  mutable std::vector<std::uint32_t> slots_;  // node references, 0 for a free slot; a power of two long
  mutable std::size_t size_ = 0;               // in the table
  mutable std::vector<std::uint32_t> pending_;  // references of nodes waiting to be filed
};

}  // namespace quorrel
