#include "core/volume/records/VolumeActorScanStatus.h"

#include <utility>

namespace quorrel {

VolumeActorScanStatus VolumeActorScanStatus::make(std::string rootPath, std::string tier, std::string scanState,
                                                  std::optional<std::string> initialScanState,
                                                  std::optional<std::string> scanActivity,
                                                  std::vector<WatchRecoveryTrigger> recoveryTriggers,
                                                  std::vector<WatchRecoveryTrigger> lastRecoveryTriggers,
                                                  std::optional<std::string> degradationReason,
                                                  std::uint64_t publishedVersion, std::optional<ScanProgress> progress,
                                                  std::optional<ScanCoverageSnapshot> coverage) {
  std::string initial = initialScanState ? std::move(*initialScanState) : scanState;
  return {std::move(rootPath),
          std::move(tier),
          std::move(scanState),
          std::move(initial),
          std::move(scanActivity),
          std::move(recoveryTriggers),
          std::move(lastRecoveryTriggers),
          std::move(degradationReason),
          publishedVersion,
          std::move(progress),
          std::move(coverage)};
}

}  // namespace quorrel
