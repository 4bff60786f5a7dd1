/*
 * Collects evidence about one volume from up to four tool commands, run in sequence, and merges it
 * into classified records. The disk information yields a container reference, the container
 * listing yields the volume's role, and the backup tool yields the names that mark Time Machine's
 * own snapshots. The records themselves come from the snapshot listing alone. A command that does
 * not run to its end stops the read with a problem and no records, while weak evidence about role
 * or names only adds a problem beside them.
 */
#include "Quorrel/storage/LocalSnapshotInventoryReader.h"

#include <set>
#include <utility>

#include "core/coverage/snapshots/APFSSnapshotPlistParser.h"
#include "core/coverage/snapshots/APFSVolumeInventoryParser.h"
#include "core/coverage/snapshots/LocalSnapshotClassifier.h"
#include "core/coverage/snapshots/TimeMachineLocalSnapshotListParser.h"
#include "platform/format/LossyUTF8.h"
#include "platform/plist/PropertyListReader.h"

namespace quorrel {
namespace {

// The limit applies to each command separately; one that runs out of time ends the read, so the
// later ones are not started.
constexpr std::chrono::milliseconds kSnapshotListingTimeout{5000};

LocalSnapshotInventory inventoryProblemOnly(std::string_view problem) {
  return LocalSnapshotInventory{{}, std::string(problem)};
}

// The volume's role from the container listing, or why it could not be established.
std::pair<SnapshotVolumeRole, std::optional<std::string_view>> snapshotVolumeRoleProblem(
    const std::optional<std::string>& containerListing, const std::optional<std::string>& reference,
    const std::optional<Uuid>& volumeID) {
  // Any missing piece leaves the role unknown, since the parser needs the volume UUID, the listing
  // and the container reference together.
  if (!containerListing || !reference || !volumeID) {
    return {SnapshotVolumeRole::unknown, LocalSnapshotInventoryReader::volumeVerificationFailedProblem};
  }
  const auto role = APFSVolumeInventoryParser::parse(*volumeID, *containerListing, *reference);
  if (!role) {
    return {SnapshotVolumeRole::unknown, LocalSnapshotInventoryReader::volumeVerificationFailedProblem};
  }
  // Here the role is known but is neither source nor data. It is kept for classifying, unlike in
  // the failures above, and only the problem text differs.
  if (*role != SnapshotVolumeRole::source && *role != SnapshotVolumeRole::data) {
    return {*role, LocalSnapshotInventoryReader::notVerifiedSourceProblem};
  }
  return {*role, std::nullopt};
}

// The names the backup tool lists for the volume; nothing when its listing cannot be trusted.
std::optional<std::set<std::string>> timeMachineSnapshotNames(const BoundedProcessOutput& listing) {
  // Output with invalid UTF-8 is refused whole, so no name is altered by a repair and then
  // compared.
  if (listing.terminationStatus != 0 || !isValidUTF8(listing.output)) {
    return std::nullopt;
  }
  auto names = TimeMachineLocalSnapshotListParser::parse(listing.output);
  return names ? std::optional(std::move(*names)) : std::nullopt;
}

}  // namespace

LocalSnapshotInventoryReader::LocalSnapshotInventoryReader(std::shared_ptr<const LocalSnapshotCommandRunning> runner,
                                                           LocalSnapshotToolPaths tools, TargetResolver resolveTarget)
    : runner_(std::move(runner)), tools_(std::move(tools)), resolveTarget_(std::move(resolveTarget)) {}

std::optional<std::string> LocalSnapshotInventoryReader::containerReference(std::string_view diskInfo) {
  const auto list = readPropertyList(diskInfo);
  // Each step passes a null pointer on, so an unreadable list, a missing key, a value of another
  // type and empty text all end as nothing.
  const PropertyListValue* reference = list ? list->find("APFSContainerReference") : nullptr;
  const auto* text = reference != nullptr ? reference->as<std::string>() : nullptr;
  return text != nullptr && !text->empty() ? std::optional(*text) : std::nullopt;
}

LocalSnapshotInventory LocalSnapshotInventoryReader::read(const std::string& rootPath,
                                                          const SnapshotDiscoveryPolicy& policy) const {
  const LocalSnapshotTarget target = resolveTarget_(rootPath);
  // This refers into target, which has to outlive every use below. All the commands get this same
  // mount point, so their answers concern one volume.
  const std::string& mountPoint = target.mountPoint;

  const auto diskInfo = runner_->run(tools_.diskTool, {"info", "-plist", mountPoint}, kSnapshotListingTimeout);
  if (!diskInfo) {
    return inventoryProblemOnly(unavailableProblem);
  }
  // A non-zero exit is not fatal here: without a reference the container listing is skipped, and
  // the role later comes out unknown with a problem.
  const auto reference = diskInfo->terminationStatus == 0 ? containerReference(diskInfo->output) : std::nullopt;
  std::optional<std::string> containerListing;
  if (reference) {
    const auto listed = runner_->run(tools_.diskTool, {"apfs", "list", "-plist", *reference}, kSnapshotListingTimeout);
    if (!listed) {
      return inventoryProblemOnly(unavailableProblem);
    }
    if (listed->terminationStatus == 0 && !listed->output.empty()) {
      containerListing = listed->output;
    }
  }
  // The exit status is left to timeMachineSnapshotNames, because a refusal by this tool costs only
  // the names, not the records.
  const auto timeMachineListing =
      runner_->run(tools_.timeMachineTool, {"listlocalsnapshots", mountPoint}, kSnapshotListingTimeout);
  if (!timeMachineListing) {
    return inventoryProblemOnly(unavailableProblem);
  }
  const auto snapshotListing =
      runner_->run(tools_.diskTool, {"apfs", "listSnapshots", mountPoint, "-plist"}, kSnapshotListingTimeout);
  if (!snapshotListing) {
    return inventoryProblemOnly(unavailableProblem);
  }
  // Unlike the earlier commands, a non-zero exit ends the read here, as there would be no records
  // to classify.
  if (snapshotListing->terminationStatus != 0) {
    return inventoryProblemOnly(enumerationFailedProblem);
  }
  const auto listingRecords = APFSSnapshotPlistParser::parse(snapshotListing->output);
  if (!listingRecords) {
    return inventoryProblemOnly(unavailableProblem);
  }

  const auto [role, volumeProblem] = snapshotVolumeRoleProblem(containerListing, reference, target.volumeID);
  const auto names = timeMachineSnapshotNames(*timeMachineListing);
  const std::set<std::string> noNames;

  LocalSnapshotInventory inventory;
  for (const APFSSnapshotListingRecord& listing : *listingRecords) {
    // When the names could not be established, every record is classified against an empty set.
    inventory.records.push_back(LocalSnapshotClassifier::records(listing, target.volumeID, mountPoint, role,
                                                                 target.sourceVolumeIdentityVerified,
                                                                 names.value_or(noNames), policy));
  }
  // Only one problem is kept, and the volume's goes first when both checks failed. Either one
  // makes localSnapshotPurgeAvailability refuse a purge, even though the records are listed.
  if (volumeProblem) {
    inventory.problem = std::string(*volumeProblem);
  } else if (!names) {
    inventory.problem = std::string(timeMachineVerificationFailedProblem);
  }
  return inventory;
}

}  // namespace quorrel
