#pragma once

#include <cstdint>
#include <new>
#include <optional>
#include <utility>

#include "core/index/tree/HardlinkID.h"
#include "core/index/tree/IndexNode.h"
#include "core/index/records/NodeKind.h"
#include "core/index/tree/NodeName.h"

namespace quorrel {

class ScanBuilderNode;
class ScanBuilderNodeRef;

// One child of a scan builder shell, in one of two states: mutable (a directory shell that can
// still gain, lose and change children) or immutable (a sealed index node: a file or symbolic
// link leaf, a sealed directory subtree or a node adopted from a previous tree, never changed in
// place). The state is one flag; a sealed node is shared, never copied.
//
// A child also carries one mark for its parent shell: "changed since the parent's cached storage
// was built". The mark belongs to the place the child is stored in, so assigning a new child to
// that place keeps it and moving the place (when a map grows) takes it along; a copy starts
// unmarked. The map that holds the child sets and clears it, and counts the marked places. The
// place keeps the map's hash of the child's name the same way (in what would be padding).
class ScanBuilderChild {
 public:
  static ScanBuilderChild mutableShell(ScanBuilderNodeRef shell) noexcept;
  // Inline: nearly every child of a scan is a new sealed node.
  static ScanBuilderChild immutable(IndexNode node) noexcept {
    ScanBuilderChild child;
    child.isShell_ = false;
    new (&child.sealed_) IndexNode(std::move(node));
    return child;
  }

  ScanBuilderChild(const ScanBuilderChild& other) noexcept;
  // Inline, with the destructor: a child is moved into its map and when the map grows, and the
  // place moved from is destroyed, which for it costs no more than a check.
  ScanBuilderChild(ScanBuilderChild&& other) noexcept
      : markedChanged_(other.markedChanged_), nameHash_(other.nameHash_) {
    moveContentFrom(std::move(other));
  }
  ScanBuilderChild& operator=(const ScanBuilderChild& other) noexcept;
  ScanBuilderChild& operator=(ScanBuilderChild&& other) noexcept;
  ~ScanBuilderChild() {
    if (!isShell_) {
      sealed_.~IndexNode();
    } else if (shell_ != nullptr) {
      releaseShell();
    }
  }

  bool isMutable() const noexcept { return isShell_; }
  // Only for a mutable child.
  ScanBuilderNode& shell() const noexcept { return *shell_; }
  ScanBuilderNodeRef shellRef() const noexcept;
  // Only for an immutable child.
  const IndexNode& sealed() const noexcept { return sealed_; }
  // Moves the sealed node out, leaving this child empty until something is assigned to it.
  IndexNode releaseSealed() noexcept { return std::move(sealed_); }

  // Readings of either state; defined with ScanBuilderNode (include ScanBuilderNode.h).
  std::string_view name() const noexcept;
  // Stops the process on kind bits 3.
  NodeKind kind() const noexcept;
  // Device and inode when the identity bit is set.
  std::optional<HardlinkID> filesystemIdentity() const noexcept;
  std::int64_t size() const noexcept;
  std::uint64_t fileCount() const noexcept;

  bool isMarkedChanged() const noexcept { return markedChanged_; }

 private:
  friend class ScanBuilderChildMap;

  ScanBuilderChild() noexcept : shell_(nullptr), isShell_(true) {}
  void releaseShell() noexcept;
  void copyContentFrom(const ScanBuilderChild& other) noexcept;
  void moveContentFrom(ScanBuilderChild&& other) noexcept {
    isShell_ = other.isShell_;
    if (isShell_) {
      shell_ = std::exchange(other.shell_, nullptr);
    } else {
      new (&sealed_) IndexNode(std::move(other.sealed_));
    }
  }

  union {
    IndexNode sealed_;
    ScanBuilderNode* shell_;  // holds one reference; null only after being moved from
  };
  bool isShell_;
  bool markedChanged_ = false;
  std::uint32_t nameHash_ = 0;
};

}  // namespace quorrel
