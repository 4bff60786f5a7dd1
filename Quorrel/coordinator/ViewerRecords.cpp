/*
 * Keeps five maps keyed by root URL, so a root's facts can be recorded, replaced and dropped
 * independently. recordViewer fills in target, context, grant and identity, while leases arrive
 * through keepAccessLease and leave by move. Contexts are shared with whoever asked for them, so
 * erasing one here does not stop its users; invalidation does that and has to come first.
 */
#include "Quorrel/coordinator/ViewerRecords.h"

#include <utility>

namespace quorrel {

const VolumeInfo* ViewerRecords::target(const std::string& rootURL) const {
  const auto found = targets_.find(rootURL);
  // Points into the map: valid until this root's entry is erased, and a later recordViewer changes
  // the value behind it.
  return found != targets_.end() ? &found->second : nullptr;
}

std::shared_ptr<OperationAccessContext> ViewerRecords::accessContext(const std::string& rootURL) const {
  const auto found = accessContexts_.find(rootURL);
  return found != accessContexts_.end() ? found->second : nullptr;
}

void ViewerRecords::recordViewer(const std::string& rootURL, const VolumeInfo& target,
                                 std::shared_ptr<OperationAccessContext> context,
                                 const std::optional<AuthorizedRoot::ID>& grant,
                                 std::optional<std::string> resourceIdentity) {
  targets_.insert_or_assign(rootURL, target);
  accessContexts_.insert_or_assign(rootURL, std::move(context));
  if (grant) {
    grantIDs_.insert_or_assign(rootURL, *grant);
  } else {
    // Reopening without a grant must not leave the previous opening's grant in place.
    grantIDs_.erase(rootURL);
  }
  if (resourceIdentity) {
    resourceIdentities_.insert_or_assign(rootURL, std::move(*resourceIdentity));
  }
}

void ViewerRecords::keepAccessContext(const std::string& rootURL, std::shared_ptr<OperationAccessContext> context) {
  accessContexts_.insert_or_assign(rootURL, std::move(context));
}

void ViewerRecords::endAccessContext(const std::string& rootURL) {
  if (const auto context = accessContexts_.find(rootURL); context != accessContexts_.end()) {
    // Erasing drops just this map's reference; an operation holding the context learns of the end
    // through invalidate. A stored context must be non-null.
    context->second->invalidate(FilesystemAccessError::unavailable);
    accessContexts_.erase(context);
  }
}

void ViewerRecords::invalidateAccessContexts() {
  for (const auto& [rootURL, context] : accessContexts_) {
    // Entries stay, so accessContext still returns the invalidated object until it is replaced or
    // erased.
    context->invalidate(FilesystemAccessError::unavailable);
  }
}

std::unique_ptr<SecurityScopeAccessLease> ViewerRecords::takeAccessLease(const std::string& rootURL) {
  // Extracting takes the entry out with its lease, so a second call returns null.
  auto held = accessLeases_.extract(rootURL);
  return held ? std::move(held.mapped()) : nullptr;
}

void ViewerRecords::keepAccessLease(const std::string& rootURL, std::unique_ptr<SecurityScopeAccessLease> lease) {
  accessLeases_.insert_or_assign(rootURL, std::move(lease));
}

void ViewerRecords::keepGrantID(const std::string& rootURL, AuthorizedRoot::ID grant) {
  grantIDs_.insert_or_assign(rootURL, std::move(grant));
}

void ViewerRecords::forgetViewer(const std::string& rootURL) {
  endAccessContext(rootURL);
  targets_.erase(rootURL);
  accessLeases_.erase(rootURL);  // dropping the lease releases it
  grantIDs_.erase(rootURL);
  resourceIdentities_.erase(rootURL);
}

std::unique_ptr<SecurityScopeAccessLease> ViewerRecords::releaseScan(const std::string& rootURL, bool keepsViewerOpen) {
  if (!keepsViewerOpen) {
    targets_.erase(rootURL);
    grantIDs_.erase(rootURL);
    resourceIdentities_.erase(rootURL);
  }
  return takeAccessLease(rootURL);
}

void ViewerRecords::clear() {
  targets_.clear();
  accessLeases_.clear();
  grantIDs_.clear();
  resourceIdentities_.clear();
  accessContexts_.clear();
}

}  // namespace quorrel
