#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/access/OperationAccessContext.h"
#include "Quorrel/actions/ActionError.h"
#include "Quorrel/actions/ActionOutcome.h"
#include "Quorrel/actions/ActionRequest.h"
#include "core/coverage/reclaim/ReclaimEstimate.h"
#include "platform/dispatch/Executor.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The one component that acts on the user's items, one request at a time on its own queue. Before
// anything happens it checks, in this order: that a lease on the location can be had, that
// Read-Only Mode is off (reveal alone runs in it), that the item still exists, and that it lies
// strictly inside the scan root (the root itself may only be revealed). A refused check leaves the
// file system untouched, and the lease is released on every path.
//
// Each viewer window of a live scan owns one for its scan root; the duplicate action of the app
// makes a short-lived one and calls `performIsolated` directly. Made with `make`: queued work
// keeps the service alive until it has run.
class ActionService : public std::enable_shared_from_this<ActionService> {
 public:
  using Result = std::expected<ActionOutcome, ActionError>;
  using Completion = std::move_only_function<void(Result)>;

  // What the service asks of the platform; tests put fakes in their place.
  struct Providers {
    // Available capacity of the volume of a folder, none when unknown.
    std::function<std::optional<std::int64_t>(const std::string& folder)> capacity = defaultCapacity;
    // Shows the item in the file manager.
    std::function<void(const std::string& path)> reveal = defaultReveal;
    // The Read-Only Mode test, asked at every decision point.
    std::function<bool()> safeMode = defaultSafeMode;
    // Told true before and false after the body of every action but a reveal (the install safety
    // gate's file-change registration); may be empty.
    std::function<void(bool inProgress)> updateActivity;
    std::function<Timestamp()> now = defaultNow;

    static std::optional<std::int64_t> defaultCapacity(const std::string& folder);
    static void defaultReveal(const std::string& path);
    // isReadOnlyModeEnabled(): on for the whole run of a Recovery launch, whatever the stored key.
    static bool defaultSafeMode();
    static Timestamp defaultNow();
  };

  // The volume's available capacity read just before a mutation.
  struct CapacitySample {
    std::int64_t bytes = 0;
    Timestamp observedAt;
    friend bool operator==(const CapacitySample&, const CapacitySample&) = default;
  };

  // `volumeRootPath` absent: no containment test, the target's own folder is the root.
  static std::shared_ptr<ActionService> make(Providers providers, std::optional<std::string> volumeRootPath,
                                             std::shared_ptr<OperationAccessContext> accessContext);

  // Runs `request` on the service's queue and posts the result to `replyQueue`, which must outlive
  // the call.
  void perform(ActionRequest request, Executor& replyQueue, Completion completion);
  // The body: the checks, then the action. For the service's queue, or for an owner that uses
  // the service alone.
  Result performIsolated(const ActionRequest& request);

  // Accepts a target whose resolved path (every link followed) lies strictly inside the resolved
  // root, or is the root when `allowingRoot`.
  std::expected<void, ActionError> validateTargetWithinRoot(const std::string& target, bool allowingRoot) const;

  std::optional<CapacitySample> captureCapacitySample(const std::string& rootPath) const;
  // What a finished mutation freed as far as the volume shows: the capacity change since `before`,
  // or unknown with the reason it could not be observed.
  ReclaimEstimate reclaimEstimateAfterMutation(const std::optional<CapacitySample>& before,
                                               const std::string& rootPath) const;

  const std::optional<std::string>& volumeRootPath() const noexcept { return volumeRootPath_; }

 private:
  ActionService(Providers providers, std::optional<std::string> volumeRootPath,
                std::shared_ptr<OperationAccessContext> accessContext);

  Result performChecked(const ActionRequest& request);

  const Providers providers_;
  const std::optional<std::string> volumeRootPath_;
  const std::shared_ptr<OperationAccessContext> accessContext_;
  SerialQueue queue_;
};

}  // namespace quorrel
