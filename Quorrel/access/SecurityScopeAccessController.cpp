/*
 * Hands out leases backed by a map of counted entries, one per root id. Each lease carries a
 * callback into releaseAccess, which counts down and ends access at zero. With two leases on one
 * id the count goes 1, 2, 1, 0, and the system is asked to start once and to stop once.
 */
#include "Quorrel/access/SecurityScopeAccessController.h"

#include <optional>
#include <utility>

namespace quorrel {

SecurityScopeAccessController::SecurityScopeAccessController(SecurityScopedResourceAPI api) : api_(std::move(api)) {}

std::unique_ptr<SecurityScopeAccessLease> SecurityScopeAccessController::acquireLease(const AuthorizedRoot& root) {
  const std::lock_guard guard(lock_);
  if (const auto entry = entries_.find(root.id); entry != entries_.end()) {
    ++entry->second.count;
    return makeLease(root.id);
  }
  // Started under the lock, so that two first leases of one id cannot both start access.
  if (!api_.startAccessing(root.url)) {
    return nullptr;
  }
  entries_.emplace(root.id, Entry{root.url, 1});
  return makeLease(root.id);
}

void SecurityScopeAccessController::releaseAccess(const AuthorizedRoot::ID& id) {
  std::optional<std::string> stopURL;
  {
    const std::lock_guard guard(lock_);
    const auto entry = entries_.find(id);
    if (entry == entries_.end()) {
      return;
    }
    if (--entry->second.count < 1) {
      // Taken out before the erase destroys it, for the call made after the lock is dropped.
      stopURL = std::move(entry->second.url);
      entries_.erase(entry);
    }
  }
  if (stopURL) {
    api_.stopAccessing(*stopURL);
  }
}

std::unique_ptr<SecurityScopeAccessLease> SecurityScopeAccessController::makeLease(const AuthorizedRoot::ID& id) {
  return std::make_unique<SecurityScopeAccessLease>(
      [controller = shared_from_this(), id] { controller->releaseAccess(id); });
}

}  // namespace quorrel
