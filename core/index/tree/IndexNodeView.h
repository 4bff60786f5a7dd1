#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/index/records/NodeKind.h"
#include "core/index/tree/HardlinkID.h"
#include "core/index/tree/IndexNodeStorage.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

class IndexNodeChildren;

// A borrowed node of an index tree: the reads of IndexNode without holding a reference, so walking
// a tree costs no reference counting. It stays valid while whoever owns the node keeps it (the tree
// it was reached from, usually), and is copied freely as a value. An IndexNode converts to one for
// nothing; a caller that must keep the node beyond its owner makes an IndexNode from it.
//
// A child is reached from its folder's children by position or name, never through the address
// of a handle, so a view does not depend on how a folder lays its children out.
class IndexNodeView {
 public:
  explicit IndexNodeView(const IndexNodeStorage& storage) noexcept : storage_(&storage) {}

  const IndexNodeStorage& storage() const noexcept { return *storage_; }
  const IndexNodeStorage* operator->() const noexcept { return storage_; }
  // Two views denote the same node when they share one storage.
  bool isSameNode(IndexNodeView other) const noexcept { return storage_ == other.storage_; }

  std::string_view name() const noexcept { return storage_->name(); }
  std::int64_t size() const noexcept { return storage_->size(); }
  Timestamp mtime() const noexcept { return storage_->mtime(); }
  NodeKind kind() const noexcept { return storage_->kind(); }
  std::int64_t fileCount() const noexcept { return static_cast<std::int64_t>(storage_->fileCount()); }
  const IndexNodeChildren& children() const noexcept { return storage_->children(); }
  std::optional<HardlinkID> filesystemIdentity() const noexcept { return storage_->filesystemIdentity(); }

 private:
  const IndexNodeStorage* storage_;
};

}  // namespace quorrel
