#include "core/scanner/ScanWalkChoice.h"

#include <algorithm>
#include <utility>

#include "core/scanner/FastLocalFilesystemEnumerator.h"
#include "core/scanner/OrderedFilesystemEnumerator.h"
#include "core/scanner/LocalTreeWalk.h"
#include "core/scanner/ScanIOBroker.h"
#include "core/scanner/TimedDirectoryReader.h"
#include "platform/dispatch/UsableCoreCount.h"

namespace quorrel {
namespace {

constexpr double kOpenTimeoutSeconds = 10.0;
constexpr double kWalkReadTimeoutSeconds = 10.0;

ScanTerminalResult walkChoiceFailure(std::string_view reason) {
  return {ScanCompletion::failed(std::string(reason)), ScanFailureCategory::other};
}

// A scan that watches its folders as it lists them leaves, on more than four cores, a quarter of
// them to the tree's building thread and the scan's producer, and uses nine walkers at most: the
// walkers add a kernel watch per folder, one at a time per inotify instance (under one lock in the
// kernel), and the instances are few, so further walkers only wait there. On eight cores six
// walkers ended such a scan sooner than eight (five and seven were no sooner); on fifteen, nine as
// soon as twelve or sooner, for less processor time; on four, four walkers 5% sooner than three.
constexpr std::size_t kMostWatchingWalkers = 9;

std::size_t walkerCount(const Scanner& configuration) {
  const std::size_t cores = usableCoreCount();
  if (!configuration.folderWillBeListed) {
    return cores;
  }
  return std::min(cores > 4 ? cores - cores / 4 : cores, kMostWatchingWalkers);
}

// Only the root's look and its opening happen under the deadline; the walk itself then runs on
// threads of its own, one per core or fewer (one: the walk without a shared queue).
std::expected<std::shared_ptr<FilesystemEnumerating>, ScanTerminalResult> openDescriptorWalk(
    const Scanner& configuration, std::shared_ptr<const ScannerEntryRules> entryRules, const std::stop_token& stop) {
  ScanIOBroker broker(ScanIOPolicy::local(), configuration.clock());
  auto open = [path = configuration.rootPath(), policy = ScannerEntryRules::policy(std::move(entryRules)),
               tell = configuration.folderWillBeListed,
               walkers = walkerCount(configuration)](const ScanIOControl& control) -> std::shared_ptr<LocalTreeWalk> {
    if (!control.active()) {
      return nullptr;
    }
    std::shared_ptr<LocalTreeWalk> walk = openLocalTreeWalk(path, policy, walkers);
    if (walk && tell) {
      walk->tellBeforeListing(tell);  // a walker tells it as it opens a folder, on its own thread
    }
    return walk;
  };
  auto opened = broker.perform(stop, kOpenTimeoutSeconds, std::move(open));
  switch (opened.outcome()) {
    case ScanIOOutcome::value:
      if (!opened.value()) {
        return std::unexpected(walkChoiceFailure("could not open the scan root for bounded traversal"));
      }
    {
      auto enumerator = std::make_shared<FastLocalFilesystemEnumerator>(std::move(opened).value(), configuration.clock(),
                                                                        kWalkReadTimeoutSeconds);
      enumerator->countWalkersIn(configuration.pacedWork());
      return enumerator;
    }
    case ScanIOOutcome::timedOut: return std::unexpected(walkChoiceFailure("timed out while opening the scan root"));
    case ScanIOOutcome::cancelled:
      return std::unexpected(ScanTerminalResult{ScanCompletion::cancelled(), ScanFailureCategory::cancelled});
    case ScanIOOutcome::workerBudgetExhausted: break;
  }
  return std::unexpected(walkChoiceFailure(Scanner::workerBudgetExhaustedReason));
}

}  // namespace

std::expected<std::shared_ptr<FilesystemEnumerating>, ScanTerminalResult> openScanWalk(
    const Scanner& configuration, const ScanRootProbe& probe, const std::vector<std::string>& priorityPaths,
    const FilesystemPathNamespace& pathNamespace, std::shared_ptr<const ScannerEntryRules> entryRules,
    const std::stop_token& stop) {
  if (configuration.enumeratorForTesting) {
    return configuration.enumeratorForTesting;
  }
  if (!configuration.directoryReaderForTesting && priorityPaths.empty() && probe.volumeIsLocal == true &&
      !probe.isSymlink) {
    return openDescriptorWalk(configuration, std::move(entryRules), stop);
  }
  std::shared_ptr<DirectoryReading> reader = configuration.directoryReaderForTesting;
  if (!reader && probe.volumeIsLocal == true) {
    // A local root reached through a link, or with priority paths first: listings there may still
    // lead into slow places, so they get an inactivity deadline.
    reader = std::make_shared<TimedDirectoryReader>(TimedDirectoryReader::defaultInactivityTimeoutSeconds, nullptr,
                                                    configuration.clock());
  } else if (!reader) {
    reader = makeDirectoryReader(probe.volumeIsLocal, configuration.clock());
  }
  return std::make_shared<OrderedFilesystemEnumerator>(pathNamespace, std::move(reader), priorityPaths);
}

}  // namespace quorrel
