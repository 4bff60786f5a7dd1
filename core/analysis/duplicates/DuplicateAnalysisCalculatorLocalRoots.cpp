// Local-root confirmation: content is read only on file systems that are positively local.
#include <utility>

#include "core/analysis/duplicates/DuplicateAnalysisCalculator.h"
#include "platform/fs/VolumeProperties.h"

namespace quorrel {
namespace {

constexpr double kLocalCheckDeadlineSeconds = 10;

// Either source ends the run. An empty isCancelled is allowed and counts as not cancelled.
bool runCancelled(const std::stop_token& stop, const DuplicateAnalysisCalculator::Cancellation& isCancelled) {
  return stop.stop_requested() || (isCancelled && isCancelled());
}

}  // namespace

// Checks the roots one after another, then hands analyze the full root list together with a map
// from root path to the reason that root is skipped. A root that fails its check does not end the
// run; cancellation does, and it discards the reasons gathered so far.
std::expected<DuplicateAnalysisResult, DuplicateAnalysisError> DuplicateAnalysisCalculator::analyzeConfirmingLocalRoots(
    const std::vector<DuplicateAnalysisRootSnapshot>& roots, const DuplicateAnalysisConfiguration& configuration,
    const Readers& readers, const ProgressHandler& progress, const Cancellation& isCancelled, std::stop_token stop,
    const DuplicateDigestWorkers& workers, const LocalFilesystemTest& isLocal, Clock& clock) {
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(kLocalCheckDeadlineSeconds), clock);
  std::unordered_map<std::string, std::string> skippedRoots;
  skippedRoots.reserve(roots.size());
  for (const DuplicateAnalysisRootSnapshot& root : roots) {
    if (runCancelled(stop, isCancelled)) {
      return std::unexpected(DuplicateAnalysisError::cancelled);
    }
    const ScanIOResult<bool> check = confirmLocalRoot(root.rootPath, broker, stop, isLocal);
    switch (check.outcome()) {
      case ScanIOOutcome::value:
        // False covers both a test that denied the root and a control that was no longer active
        // before or after the test.
        if (!check.value()) {
          // The map is keyed by path, so a root listed twice shares one entry: a later failed
          // check replaces the message, a later success leaves it.
          skippedRoots[root.rootPath] = DuplicateAnalysisRootOutcome::nonLocalRootMessage;
        }
        break;
      case ScanIOOutcome::timedOut:
        skippedRoots[root.rootPath] = DuplicateAnalysisRootOutcome::localCheckTimedOutMessage;
        break;
      case ScanIOOutcome::workerBudgetExhausted:
        skippedRoots[root.rootPath] = DuplicateAnalysisRootOutcome::workersBusyMessage;
        break;
      case ScanIOOutcome::cancelled:
        return std::unexpected(DuplicateAnalysisError::cancelled);
    }
  }
  // The loop polls before each check, so a cancellation that arrives during the last check, or
  // with no roots at all, is caught here.
  if (runCancelled(stop, isCancelled)) {
    return std::unexpected(DuplicateAnalysisError::cancelled);
  }
  return analyze(roots, skippedRoots, configuration, readers, progress, isCancelled, workers);
}

ScanIOResult<bool> DuplicateAnalysisCalculator::confirmLocalRoot(const std::string& rootPath, ScanIOBroker& broker,
                                                                 std::stop_token stop,
                                                                 const LocalFilesystemTest& isLocal) {
  // The check may outlive this call (abandoned at its deadline), so it owns what it uses.
  return broker.perform(std::move(stop), [rootPath, isLocal](const ScanIOControl& control) {
    // Asked before the test so that a check already given up does not start it, and after so that
    // a late answer cannot count as a confirmation.
    return control.active() && isLocal(rootPath) && control.active();
  });
}

bool DuplicateAnalysisCalculator::isLocalFilesystem(const std::string& path) { return isPositivelyLocalVolume(path); }

}  // namespace quorrel
