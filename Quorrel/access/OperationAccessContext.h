#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <variant>

#include "Quorrel/access/AuthorizedRoot.h"
#include "Quorrel/access/FilesystemAccessError.h"
#include "Quorrel/access/SecurityScopeAccessController.h"
#include "Quorrel/access/SecurityScopeAccessLease.h"

namespace quorrel {

// The gate through which one owner of file-system work (a viewer window) takes a lease before
// each operation. Backed by an authorised root, whose leases come from the app's controller, or
// direct, for a location read without a grant, whose leases hold nothing. Once invalid it hands
// out no more leases and reports why; leases it handed out before stay held. Safe to use from any
// thread.
class OperationAccessContext {
 public:
  struct Direct {};
  struct SecurityScoped {
    std::shared_ptr<SecurityScopeAccessController> controller;
    AuthorizedRoot root;
  };
  using Backing = std::variant<SecurityScoped, Direct>;

  // Valid; should it become invalid without a reason given, the reason is `unavailable`.
  explicit OperationAccessContext(Backing backing = Direct{});
  OperationAccessContext(const OperationAccessContext&) = delete;
  OperationAccessContext& operator=(const OperationAccessContext&) = delete;

  // A direct context that is invalid from the start with `error`.
  static std::shared_ptr<OperationAccessContext> invalidated(FilesystemAccessError error);

  // A lease, or none when the context is invalid. When the system refuses access to its root,
  // the context turns invalid with `permissionDenied` and never asks again.
  std::unique_ptr<SecurityScopeAccessLease> acquireLease();
  // The same, failing with the reason the context is invalid.
  std::expected<std::unique_ptr<SecurityScopeAccessLease>, FilesystemAccessError> requireLease();

  void invalidate(FilesystemAccessError error);

 private:
  std::mutex lock_;  // taken before the controller's lock, never after it
  const Backing backing_;
  bool isValid_ = true;
  FilesystemAccessError invalidationError_ = FilesystemAccessError::unavailable;
};

}  // namespace quorrel
