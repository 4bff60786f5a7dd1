/*
 * Leases are handed out under one lock, so the validity flag and the reason change together. A
 * refusal by the controller and a call to invalidate() lead to the same state, whose reason
 * requireLease() returns as its error.
 */
#include "Quorrel/access/OperationAccessContext.h"

#include <utility>

namespace quorrel {

OperationAccessContext::OperationAccessContext(Backing backing) : backing_(std::move(backing)) {}

std::shared_ptr<OperationAccessContext> OperationAccessContext::invalidated(FilesystemAccessError error) {
  auto context = std::make_shared<OperationAccessContext>();
  context->invalidate(error);
  return context;
}

std::unique_ptr<SecurityScopeAccessLease> OperationAccessContext::acquireLease() {
  const std::lock_guard guard(lock_);
  if (!isValid_) {
    return nullptr;
  }
  const auto* scoped = std::get_if<SecurityScoped>(&backing_);
  if (scoped == nullptr) {
    // Holds nothing but is not null, because requireLease() reads null as a refusal.
    return std::make_unique<SecurityScopeAccessLease>(nullptr);
  }
  auto lease = scoped->controller->acquireLease(scoped->root);
  if (!lease) {
    isValid_ = false;
    invalidationError_ = FilesystemAccessError::permissionDenied;
  }
  return lease;
}

std::expected<std::unique_ptr<SecurityScopeAccessLease>, FilesystemAccessError> OperationAccessContext::requireLease() {
  if (auto lease = acquireLease()) {
    return lease;
  }
  // acquireLease() has let go of the lock, which is not recursive, so it is taken again to read
  // the reason.
  const std::lock_guard guard(lock_);
  return std::unexpected(invalidationError_);
}

void OperationAccessContext::invalidate(FilesystemAccessError error) {
  const std::lock_guard guard(lock_);
  isValid_ = false;
  invalidationError_ = error;
}

}  // namespace quorrel
