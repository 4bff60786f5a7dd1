/*
 * Manages what a child owns: one counted reference to a shell, or a sealed node built in place in
 * the same union. Construction fills raw storage, while assignment first moves the old content
 * out. Both assignments replace content only, leaving the mark and name hash of the place as they
 * were.
 */
#include "core/index/builder/ScanBuilderChild.h"

#include <new>
#include <utility>

#include "core/index/builder/ScanBuilderNode.h"

namespace quorrel {

static_assert(sizeof(ScanBuilderChild) == 16, "the name hash sits where the flags leave padding");

ScanBuilderChild ScanBuilderChild::mutableShell(ScanBuilderNodeRef shell) noexcept {
  ScanBuilderChild child;
  child.shell_ = shell.detach();
  return child;
}

void ScanBuilderChild::releaseShell() noexcept { ScanBuilderNode::release(shell_); }

// Releases nothing, so it may run only on a child that holds no content yet.
void ScanBuilderChild::copyContentFrom(const ScanBuilderChild& other) noexcept {
  isShell_ = other.isShell_;
  if (isShell_) {
    shell_ = other.shell_;
    ScanBuilderNode::retain(shell_);
  } else {
    new (&sealed_) IndexNode(other.sealed_);
  }
}

ScanBuilderChild::ScanBuilderChild(const ScanBuilderChild& other) noexcept { copyContentFrom(other); }

ScanBuilderChild& ScanBuilderChild::operator=(const ScanBuilderChild& other) noexcept {
  if (this != &other) {
    // The copy takes its own reference before this child gives up its old content.
    ScanBuilderChild copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ScanBuilderChild& ScanBuilderChild::operator=(ScanBuilderChild&& other) noexcept {
  if (this != &other) {
    // Released after the new content is in place: the old shell may own `other`'s content.
    ScanBuilderChild old(std::move(*this));
    moveContentFrom(std::move(other));
  }
  return *this;
}

ScanBuilderNodeRef ScanBuilderChild::shellRef() const noexcept { return ScanBuilderNodeRef(shell_); }

}  // namespace quorrel
