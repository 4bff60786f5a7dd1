/*
 * Builds a scan status from its separate parts, moving the larger ones into it and filling in a
 * missing initial-scan state.
 */
#include "core/volume/records/VolumeActorScanStatus.h"

#include <utility>

namespace quorrel {

VolumeActorScanStatus VolumeActorScanStatus::make(std::string rootPath, VolumeTier tier, VolumeScanState scanState,
                                                  std::optional<VolumeScanState> initialScanState,
                                                  std::optional<VolumeScanActivity> scanActivity,
                                                  std::vector<WatchRecoveryTrigger> recoveryTriggers,
                                                  std::vector<WatchRecoveryTrigger> lastRecoveryTriggers,
                                                  std::optional<std::string> degradationReason,
                                                  std::uint64_t publishedVersion, std::optional<ScanProgress> progress,
                                                  std::optional<ScanCoverageSnapshot> coverage) {
  // Values meet fields by position, so this order must follow the struct's declaration; the two
  // trigger lists share a type, and swapping them would still compile. liveUpdatesPaused gets no
  // value here and keeps its default, false. With no initial state and a scanState of scanning,
  // both state fields read scanning.
  return {std::move(rootPath),
          tier,
          scanState,
          initialScanState.value_or(scanState),
          scanActivity,
          std::move(recoveryTriggers),
          std::move(lastRecoveryTriggers),
          std::move(degradationReason),
          publishedVersion,
          std::move(progress),
          std::move(coverage)};
}

}  // namespace quorrel
