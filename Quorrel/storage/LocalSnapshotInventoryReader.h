#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/storage/LocalSnapshotCommandRunner.h"
#include "Quorrel/storage/LocalSnapshotTarget.h"
#include "Quorrel/storage/LocalSnapshotToolPaths.h"
#include "core/coverage/snapshots/LocalSnapshotInventory.h"
#include "core/coverage/snapshots/SnapshotDiscoveryPolicy.h"

namespace quorrel {

// Lists the local snapshots of the volume behind a scan path through the disk and backup tools,
// and classifies them. Never fails: whatever goes wrong becomes the inventory's problem text, and
// a failure that only weakens identification keeps the snapshots, none of them then Time
// Machine's own. Runs up to four commands of 5 seconds each: off the main queue.
class LocalSnapshotInventoryReader {
 public:
  static constexpr std::string_view unavailableProblem = "Local restore points are unavailable.";
  static constexpr std::string_view enumerationFailedProblem = "Local snapshot enumeration failed.";
  static constexpr std::string_view volumeVerificationFailedProblem = "Source volume verification failed.";
  static constexpr std::string_view notVerifiedSourceProblem = "This volume is not a verified backup source.";
  static constexpr std::string_view timeMachineVerificationFailedProblem = "Local snapshot verification failed.";

  // Finds the volume of a scan path; tests give one of their own, the product the mount table's.
  using TargetResolver = std::function<LocalSnapshotTarget(const std::string& path)>;

  explicit LocalSnapshotInventoryReader(std::shared_ptr<const LocalSnapshotCommandRunning> runner,
                                        LocalSnapshotToolPaths tools = {},
                                        TargetResolver resolveTarget = LocalSnapshotTarget::resolve);

  LocalSnapshotInventory read(const std::string& rootPath, const SnapshotDiscoveryPolicy& policy) const;

  // The container reference of the disk tool's volume information (a property list whose
  // "APFSContainerReference" is non-empty text); nothing otherwise.
  static std::optional<std::string> containerReference(std::string_view diskInfo);

 private:
  std::shared_ptr<const LocalSnapshotCommandRunning> runner_;
  LocalSnapshotToolPaths tools_;
  TargetResolver resolveTarget_;
};

}  // namespace quorrel
