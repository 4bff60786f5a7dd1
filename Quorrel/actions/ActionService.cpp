#include "Quorrel/actions/ActionService.h"

#include <cerrno>
#include <chrono>

#include "Quorrel/actions/FileManagerReveal.h"
#include "Quorrel/app/PreferenceSession.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/FileStat.h"
#include "platform/fs/RealPath.h"
#include "platform/fs/VolumeProperties.h"

namespace quorrel {
namespace {

const char* mutationOperation(ActionRequestKind kind) {
  switch (kind) {
    case ActionRequestKind::moveToTrash:
      return "move to the Trash";
    case ActionRequestKind::delete_:
      return "delete";
    default:
      return "compress";
  }
}

}  // namespace

std::optional<std::int64_t> ActionService::Providers::defaultCapacity(const std::string& folder) {
  const auto bytes = availableCapacityBytes(folder);
  return bytes ? std::optional<std::int64_t>(*bytes) : std::nullopt;
}

void ActionService::Providers::defaultReveal(const std::string& path) { revealInFileManager(path); }

bool ActionService::Providers::defaultSafeMode() { return isReadOnlyModeEnabled(); }

Timestamp ActionService::Providers::defaultNow() {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

ActionService::ActionService(Providers providers, std::optional<std::string> volumeRootPath,
                             std::shared_ptr<OperationAccessContext> accessContext)
    : providers_(std::move(providers)),
      volumeRootPath_(std::move(volumeRootPath)),
      accessContext_(std::move(accessContext)),
      queue_("ca.norrick.Quorrel.file-actions") {}

std::shared_ptr<ActionService> ActionService::make(Providers providers, std::optional<std::string> volumeRootPath,
                                                   std::shared_ptr<OperationAccessContext> accessContext) {
  return std::shared_ptr<ActionService>(
      new ActionService(std::move(providers), std::move(volumeRootPath), std::move(accessContext)));
}

void ActionService::perform(ActionRequest request, Executor& replyQueue, Completion completion) {
  queue_.post([self = shared_from_this(), request = std::move(request), &replyQueue,
               completion = std::move(completion)]() mutable {
    const bool reportsActivity = request.kind != ActionRequestKind::reveal && self->providers_.updateActivity;
    if (reportsActivity) {
      self->providers_.updateActivity(true);
    }
    Result result = self->performIsolated(request);
    if (reportsActivity) {
      self->providers_.updateActivity(false);
    }
    replyQueue.post([completion = std::move(completion), result = std::move(result)]() mutable {
      completion(std::move(result));
    });
  });
}

ActionService::Result ActionService::performIsolated(const ActionRequest& request) {
  const std::unique_ptr<SecurityScopeAccessLease> lease = accessContext_->acquireLease();
  if (!lease) {
    return std::unexpected(ActionError::of(ActionErrorCode::operationAccessUnavailable));
  }
  Result result = performChecked(request);
  lease->release();
  return result;
}

ActionService::Result ActionService::performChecked(const ActionRequest& request) {
  const bool isReveal = request.kind == ActionRequestKind::reveal;
  if (!isReveal && providers_.safeMode()) {
    return std::unexpected(ActionError::of(ActionErrorCode::safeModeEnabled));
  }
  // Existence as the file manager sees it: a final link is followed, so a dangling one is missing.
  if (!statPath(request.target, FollowLinks::yes)) {
    return std::unexpected(ActionError::targetMissing(request.target));
  }
  if (auto contained = validateTargetWithinRoot(request.target, isReveal); !contained) {
    return std::unexpected(contained.error());
  }
  if (isReveal) {
    providers_.reveal(request.target);
    return ActionOutcome{ActionOutcome::Revealed{request.target}};
  }
  // Trash, deletion and compression each need a pipeline of their own; until a service has one
  // for the kind, the action is refused untouched.
  return std::unexpected(
      ActionError::underlying(FileError::fromErrno(ENOTSUP, mutationOperation(request.kind), request.target)));
}

std::expected<void, ActionError> ActionService::validateTargetWithinRoot(const std::string& target,
                                                                         bool allowingRoot) const {
  if (!volumeRootPath_) {
    return {};
  }
  const std::string& root = *volumeRootPath_;
  // Every link followed: a link inside the root that points out of it is outside.
  const auto resolvedTarget = resolveRealPath(target);
  if (!resolvedTarget) {
    return std::unexpected(ActionError::pathOutsideRoot(target, root));
  }
  const std::string resolvedRoot = resolveRealPath(root).value_or(root);
  if (*resolvedTarget == resolvedRoot) {
    if (allowingRoot) {
      return {};
    }
    return std::unexpected(ActionError::targetIsScanRoot(target, root));
  }
  const std::string prefix = resolvedRoot.ends_with('/') ? resolvedRoot : resolvedRoot + "/";
  if (!resolvedTarget->starts_with(prefix)) {
    return std::unexpected(ActionError::pathOutsideRoot(target, root));
  }
  return {};
}

std::optional<ActionService::CapacitySample> ActionService::captureCapacitySample(const std::string& rootPath) const {
  const std::optional<std::int64_t> bytes = providers_.capacity(rootPath);
  if (!bytes) {
    return std::nullopt;
  }
  return CapacitySample{*bytes, providers_.now()};
}

ReclaimEstimate ActionService::reclaimEstimateAfterMutation(const std::optional<CapacitySample>& before,
                                                            const std::string& rootPath) const {
  if (!before) {
    return ReclaimEstimate::unknown(ReclaimEstimateUnknownReason::capacitySampleUnavailable);
  }
  const std::optional<std::int64_t> after = providers_.capacity(rootPath);
  if (after) {
    const ReclaimEvidence beforeEvidence{ReclaimEvidence::Source::filesystemAvailableCapacity, before->observedAt};
    const ReclaimEvidence afterEvidence{ReclaimEvidence::Source::filesystemAvailableCapacity, providers_.now()};
    // make() refuses a negative figure, which leaves the change unobserved.
    if (auto change = ObservedCapacityChange::make(before->bytes, *after, beforeEvidence, afterEvidence)) {
      return ReclaimEstimate{*change};
    }
  }
  return ReclaimEstimate::unknown(ReclaimEstimateUnknownReason::capacityNotObserved);
}

}  // namespace quorrel
