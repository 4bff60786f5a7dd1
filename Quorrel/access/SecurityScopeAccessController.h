#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Quorrel/access/AuthorizedRoot.h"
#include "Quorrel/access/SecurityScopeAccessLease.h"
#include "Quorrel/access/SecurityScopedResourceAPI.h"

namespace quorrel {

// Counts the leases alive for each authorised root, so that access to a root starts with its
// first lease and stops with its last. One per app, made with make_shared: every lease keeps it
// alive until the lease ends. Safe to use from any thread.
class SecurityScopeAccessController : public std::enable_shared_from_this<SecurityScopeAccessController> {
 public:
  explicit SecurityScopeAccessController(SecurityScopedResourceAPI api);

  // A lease on `root`, or none when the system refuses access (nothing is then recorded, so the
  // next call asks again). Access starts on the root's URL only for the first live lease of its
  // id; later ones share it, even when the root's URL has changed meanwhile.
  std::unique_ptr<SecurityScopeAccessLease> acquireLease(const AuthorizedRoot& root);

  // The end of a lease of `id`: the last one stops access on the URL where it was started. Only
  // leases call it; an id without leases is left alone.
  void releaseAccess(const AuthorizedRoot::ID& id);

 private:
  struct Entry {
    std::string url;  // where access was started
    long count = 0;   // live leases; at least 1 while the entry exists
  };

  std::unique_ptr<SecurityScopeAccessLease> makeLease(const AuthorizedRoot::ID& id);

  const SecurityScopedResourceAPI api_;
  std::mutex lock_;
  std::map<AuthorizedRoot::ID, Entry> entries_;
};

}  // namespace quorrel
