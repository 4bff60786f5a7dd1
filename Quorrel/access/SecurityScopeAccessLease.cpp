/*
 * Runs a release action at most once, on release or destruction, whichever comes first.
 */
#include "Quorrel/access/SecurityScopeAccessLease.h"

#include <utility>

namespace quorrel {

SecurityScopeAccessLease::SecurityScopeAccessLease(std::function<void()> releaseAction)
    : releaseAction_(std::move(releaseAction)) {}

SecurityScopeAccessLease::~SecurityScopeAccessLease() { release(); }

void SecurityScopeAccessLease::release() {
  std::function<void()> action;
  {
    const std::lock_guard guard(lock_);
    action = std::exchange(releaseAction_, nullptr);
  }
  // Run outside the lock, so an action that calls release again does not deadlock.
  if (action) {
    action();
  }
}

}  // namespace quorrel
