#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/access/AuthorizedRoot.h"
#include "Quorrel/access/OperationAccessContext.h"
#include "Quorrel/access/SecurityScopeAccessLease.h"
#include "Quorrel/access/VolumeInfo.h"

namespace quorrel {

// What the coordinator keeps of each root an open viewer shows, by root URL: the volume it was
// opened as, the grant it was opened through, the volume's identity across mounts, the lease a
// viewer's own scan holds, and the access context its file operations share (a runtime's root
// may keep one too). Main queue only.
class ViewerRecords {
 public:
  using Targets = std::map<std::string, VolumeInfo>;
  using GrantIDs = std::map<std::string, AuthorizedRoot::ID>;
  using ResourceIdentities = std::map<std::string, std::string>;
  using AccessContexts = std::map<std::string, std::shared_ptr<OperationAccessContext>>;

  const Targets& targets() const { return targets_; }
  const VolumeInfo* target(const std::string& rootURL) const;
  const GrantIDs& grantIDs() const { return grantIDs_; }
  const ResourceIdentities& resourceIdentities() const { return resourceIdentities_; }
  const AccessContexts& accessContexts() const { return accessContexts_; }
  std::shared_ptr<OperationAccessContext> accessContext(const std::string& rootURL) const;

  // A viewer opened on the root: its target and context, under `grant` (none: no grant) and
  // known across mounts by `resourceIdentity` (none keeps the one recorded).
  void recordViewer(const std::string& rootURL, const VolumeInfo& target,
                    std::shared_ptr<OperationAccessContext> context, const std::optional<AuthorizedRoot::ID>& grant,
                    std::optional<std::string> resourceIdentity);
  void keepAccessContext(const std::string& rootURL, std::shared_ptr<OperationAccessContext> context);
  // Invalidates the root's access context and lets it go.
  void endAccessContext(const std::string& rootURL);
  // A file operation still holding a context gets no lease from here on.
  void invalidateAccessContexts();

  // The lease of the viewer's own scan moves to a runtime that takes the scan over, and back.
  std::unique_ptr<SecurityScopeAccessLease> takeAccessLease(const std::string& rootURL);
  void keepAccessLease(const std::string& rootURL, std::unique_ptr<SecurityScopeAccessLease> lease);
  void keepGrantID(const std::string& rootURL, AuthorizedRoot::ID grant);

  // The viewer's window closed: everything of the root goes, its lease released by being dropped.
  void forgetViewer(const std::string& rootURL);
  // The root's scan was released: its context ends and its lease is handed back for release;
  // unless the viewer stays open, its target, grant and identity go too.
  std::unique_ptr<SecurityScopeAccessLease> releaseScan(const std::string& rootURL, bool keepsViewerOpen);
  void clear();

 private:
  Targets targets_;
  std::map<std::string, std::unique_ptr<SecurityScopeAccessLease>> accessLeases_;
  GrantIDs grantIDs_;
  ResourceIdentities resourceIdentities_;
  AccessContexts accessContexts_;
};

}  // namespace quorrel
