#include "core/scanner/Scanner.h"

#include <unistd.h>

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "core/scanner/ScannerProducer.h"
#include "platform/dispatch/RevocableClock.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/FileStat.h"

namespace quorrel {
namespace {

// Batches of records waiting for the consumer: the walk outruns the building of the tree, so the
// buffer stays full and its records (each with its path) count in the scan's peak memory; four
// batches still keep the consumer from ever waiting on the walk.
constexpr std::int64_t kDefaultEventBufferCapacity = 4;

std::string standardizedAbsolutePath(std::string_view path) { return standardizePath(absolutePath(path)); }

}  // namespace

Scanner::Scanner(std::string rootPath, ExclusionRules exclusions, std::vector<std::string> priorityPaths,
                 std::optional<std::uint64_t> metadataObservationGeneration,
                 FilesystemMetadataCapturePolicy metadataCapturePolicy, std::int64_t metadataItemOffset, Clock& clock)
    : rootPath_(std::move(rootPath)),
      exclusions_(std::move(exclusions)),
      priorityPaths_(std::move(priorityPaths)),
      metadataObservationGeneration_(metadataObservationGeneration.value_or(
          static_cast<std::uint64_t>(clock.now().time_since_epoch().count()))),
      metadataCapturePolicy_(metadataCapturePolicy),
      metadataItemOffset_(std::max<std::int64_t>(metadataItemOffset, 0)),
      clock_(&clock) {}

ScanEventStream Scanner::events(bool recordingBufferMetrics) const {
  const std::int64_t capacity =
      eventBufferCapacityForTesting ? std::max<std::int64_t>(*eventBufferCapacityForTesting, 1)
                                    : kDefaultEventBufferCapacity;
  // The producer and the buffer read time through a clock the stream revokes as it cancels them:
  // a producer stuck in a file system may return long after the consumer and its clock are gone.
  auto producerClock = std::make_shared<RevocableClock>(*clock_);
  auto metricsStore =
      recordingBufferMetrics ? std::make_shared<ScanEventBufferMetricsStore>(capacity, producerClock) : nullptr;
  auto buffer = std::make_shared<BoundedScanEventBuffer>(capacity, metricsStore, bufferBackpressureForTesting);
  auto lifetime = std::make_shared<ScanEventStreamLifetime>(buffer, producerClock);
  auto terminalResultStore = std::make_shared<ScanTerminalResultStore>();
  if (recoveryThrottle) {
    recoveryThrottle->pacedScanStarts();
  }
  Scanner configuration = *this;
  configuration.clock_ = producerClock.get();
  lifetime->startProducer([configuration = std::move(configuration), producerClock, buffer,
                           terminalResultStore](std::stop_token stop) mutable {
    ScannerProducer(std::move(configuration), buffer, terminalResultStore).run(stop);
    buffer->finish();  // buffered events stay readable
  });
  return ScanEventStream{.buffer = std::move(buffer),
                         .lifetime = std::move(lifetime),
                         .metricsStore = std::move(metricsStore),
                         .terminalResultStore = std::move(terminalResultStore),
                         .recoveryThrottle = recoveryThrottle};
}

std::vector<std::string> Scanner::resolvePriorityPaths(const std::vector<std::string>& priorityPaths,
                                                       std::string_view rootPath, const ExclusionRules& exclusions,
                                                       const ScanIOControl& control) {
  const std::string root = standardizedAbsolutePath(rootPath);
  const std::string prefix = root.ends_with('/') ? root : root + "/";
  std::vector<std::string> resolved;
  std::unordered_set<std::string> met;
  for (const std::string& priorityPath : priorityPaths) {
    if (!control.active()) {
      return resolved;
    }
    std::string path = standardizedAbsolutePath(priorityPath);
    if (!met.insert(path).second || path == root || !path.starts_with(prefix) || exclusions.isExcluded(path)) {
      continue;
    }
    const auto followed = statPath(path, FollowLinks::yes);
    if (!control.active()) {
      return resolved;
    }
    if (followed && followed->isDirectory()) {
      resolved.push_back(std::move(path));
    }
  }
  return resolved;
}

bool Scanner::rootStillPresent(const std::string& path, const ScanIOControl& control) {
  if (::access(path.c_str(), F_OK) != 0 || !control.active()) {
    return false;
  }
  return statPath(path, FollowLinks::no).has_value();
}

}  // namespace quorrel
