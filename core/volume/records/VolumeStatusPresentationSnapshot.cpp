/*
 * Assembles a status snapshot from its parts, moving in the ones passed by value that may own
 * data.
 */
#include "core/volume/records/VolumeStatusPresentationSnapshot.h"

#include <utility>

namespace quorrel {

VolumeStatusPresentationSnapshot VolumeStatusPresentationSnapshot::make(
    std::uint64_t revision, std::optional<std::uint64_t> statusRevision, std::uint64_t lifecycleRevision,
    std::int64_t scanGeneration, std::uint64_t publishedVersion, VolumeActorScanStatus scanStatus, bool isAvailable,
    std::optional<std::string> unavailableReason, VolumePipelineDiagnostics pipelineDiagnostics) {
  // Filled by position, so the order must match the field declarations. With revision 7 and no
  // status revision, both fields become 7.
  return {revision,
          statusRevision.value_or(revision),
          lifecycleRevision,
          scanGeneration,
          publishedVersion,
          std::move(scanStatus),
          isAvailable,
          std::move(unavailableReason),
          std::move(pipelineDiagnostics)};
}

}  // namespace quorrel
