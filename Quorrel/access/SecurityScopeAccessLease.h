#pragma once

#include <functional>
#include <mutex>

namespace quorrel {

// One held access to a location. It ends exactly once: at the first release, from any thread,
// or when the lease is destroyed. What it needs to end (the controller, the root) it keeps
// alive until then.
class SecurityScopeAccessLease {
 public:
  // A lease that ends by running `releaseAction`; an empty action makes a lease that ends with
  // nothing to do.
  explicit SecurityScopeAccessLease(std::function<void()> releaseAction);
  ~SecurityScopeAccessLease();
  SecurityScopeAccessLease(const SecurityScopeAccessLease&) = delete;
  SecurityScopeAccessLease& operator=(const SecurityScopeAccessLease&) = delete;

  // Only the first call has an effect; the action runs outside the lock.
  void release();

 private:
  std::mutex lock_;
  std::function<void()> releaseAction_;
};

}  // namespace quorrel
