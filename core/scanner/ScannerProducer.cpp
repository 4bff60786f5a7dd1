#include "core/scanner/ScannerProducer.h"

#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "core/scanner/ScanIOBroker.h"
#include "core/scanner/ScanWalkChoice.h"
#include "platform/dispatch/BatchScheduling.h"
#include "platform/fs/FilePath.h"
#include "platform/memory/HeapStatistics.h"

namespace quorrel {
namespace {

constexpr double kRootCallTimeoutSeconds = 10.0;
constexpr std::int64_t kCancellationPollInterval = 64;
// Every thread of a scan frees memory as it goes (spent paths and listings, the builder's outgrown
// tables), and the allocator keeps freed pages resident for seconds: a long scan's resident peak
// would count megabytes that nothing holds. Handing them back this often costs a few page faults
// and milliseconds of this thread, taken while the consumer has a backlog to work through (or,
// failing that, at twice the interval).
constexpr std::int64_t kFreedMemoryReturnInterval = 262144;
constexpr auto kProgressInterval = std::chrono::milliseconds(500);

constexpr std::string_view kVolumeDisappeared = "volume disappeared";

// An errno that names no error of this system is reported as an I/O error.
int knownErrorOrIO(std::optional<int> errorNumber) {
  return errorNumber && *errorNumber > 0 && *errorNumber <= EHWPOISON ? *errorNumber : EIO;
}

bool isVolumeGoneError(int errorNumber) { return errorNumber == EIO || errorNumber == ENXIO || errorNumber == ENODEV; }

// The capacity of the block the heap hands out for a string of `length` (and its terminator):
// its size classes go in 16-byte steps to 128 bytes, then four a doubling.
std::size_t heapRoomCapacity(std::size_t length) {
  const std::size_t bytes = length + 1;
  const std::size_t step = bytes <= 128 ? 16 : std::bit_ceil(bytes) / 8;
  return (bytes + step - 1) / step * step - 1;
}

// An entry's lstat record, or why there is none.
struct MetadataResolution {
  enum class Kind { value, failure, timedOut, cancelled, workerBudgetExhausted };
  Kind kind = Kind::value;
  std::optional<struct stat> statBuffer;
  int errorNumber = 0;

  static MetadataResolution without(Kind kind) { return {kind, std::nullopt, 0}; }
};

struct LstatResult {
  std::optional<struct stat> statBuffer;
  std::optional<int> errorCode;
};

LstatResult lstatResult(const std::string& path) {
  struct stat statBuffer {};
  if (::lstat(path.c_str(), &statBuffer) == 0) {
    return {statBuffer, std::nullopt};
  }
  return {std::nullopt, errno};
}

// A call of its own under the root-call deadline, on a broker of its own.
template <class Operation>
auto performProtected(Clock& clock, const std::stop_token& stop, Operation operation) {
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(kRootCallTimeoutSeconds), clock);
  return broker.perform(stop, std::move(operation));
}

// For entries that came without metadata (a priority root, or one the reader could not describe):
// an lstat of its own under a deadline.
MetadataResolution resolveMissingMetadata(Clock& clock, const FilesystemEnumerationEntry& entry,
                                          const std::stop_token& stop) {
  if (entry.statError) {
    return {MetadataResolution::Kind::failure, std::nullopt, knownErrorOrIO(entry.statError)};
  }
  auto result = performProtected(clock, stop, [path = entry.path](const ScanIOControl&) { return lstatResult(path); });
  switch (result.outcome()) {
    case ScanIOOutcome::value:
      if (result.value().statBuffer) {
        return {MetadataResolution::Kind::value, result.value().statBuffer, 0};
      }
      return {MetadataResolution::Kind::failure, std::nullopt, knownErrorOrIO(result.value().errorCode)};
    case ScanIOOutcome::timedOut: return MetadataResolution::without(MetadataResolution::Kind::timedOut);
    case ScanIOOutcome::cancelled: return MetadataResolution::without(MetadataResolution::Kind::cancelled);
    case ScanIOOutcome::workerBudgetExhausted: break;
  }
  return MetadataResolution::without(MetadataResolution::Kind::workerBudgetExhausted);
}

}  // namespace

ScannerProducer::ScannerProducer(Scanner configuration, std::shared_ptr<BoundedScanEventBuffer> buffer,
                                 std::shared_ptr<ScanTerminalResultStore> terminalResultStore)
    : configuration_(std::move(configuration)),
      clock_(configuration_.clock()),
      events_(std::move(buffer), std::move(terminalResultStore)),
      currentPath_(configuration_.rootPath()),
      progressTimer_(clock_, [this] { progressIntervalMayHavePassed_.store(true, std::memory_order_relaxed); }) {}

void ScannerProducer::run(std::stop_token stop) {
  {
    const BatchScheduling batch;  // it takes a page from the walkers thousands of times a second
    const std::shared_ptr<ThreadCPUTally> pacedWork = configuration_.pacedWork();
    const ThreadCPUTally::Scope paced(pacedWork.get());
    produce(stop);
  }
  if (configuration_.producerDidFinishForTesting) {
    configuration_.producerDidFinishForTesting();
  }
}

void ScannerProducer::produce(const std::stop_token& stop) {
  scanStart_ = clock_.now();
  std::optional<ScanRootProbe> probe = probeRoot(stop);
  if (!probe || !validateRoot(*probe)) {
    return;
  }
  std::optional<std::vector<std::string>> priorityPaths = resolvePriorityPaths(stop);
  if (!priorityPaths) {
    return;
  }
  auto walk = openScanWalk(configuration_, *probe, *priorityPaths, *pathNamespace_, entryRules_, stop);
  if (!walk) {
    return events_.endWith(walk.error());
  }
  lastProgressAt_ = clock_.now();
  progressTimer_.scheduleAt(lastProgressAt_ + kProgressInterval);
  if (configuration_.enumerationDidStartForTesting) {
    configuration_.enumerationDidStartForTesting();
  }
  if (stop.stop_requested()) {
    return events_.endCancelled();
  }
  traverse(**walk, stop);
}

std::optional<ScanRootProbe> ScannerProducer::probeRoot(const std::stop_token& stop) {
  auto probed = performProtected(clock_, stop, [path = configuration_.rootPath()](const ScanIOControl& control) {
    return ScanRootProbe::probe(path, control);
  });
  switch (probed.outcome()) {
    case ScanIOOutcome::value: return std::move(probed).value();
    case ScanIOOutcome::timedOut: endWithFailure("timed out while inspecting the scan root"); break;
    case ScanIOOutcome::cancelled: events_.endCancelled(); break;
    case ScanIOOutcome::workerBudgetExhausted: endWithFailure(std::string(Scanner::workerBudgetExhaustedReason)); break;
  }
  return std::nullopt;
}

bool ScannerProducer::validateRoot(const ScanRootProbe& probe) {
  const std::string& rootPath = configuration_.rootPath();
  const std::optional<std::uint64_t> rootDeviceID = configuration_.filesystemDeviceIDForTesting
                                                        ? configuration_.filesystemDeviceIDForTesting(rootPath)
                                                        : probe.deviceID;
  if (auto failure = probe.validationFailure(rootPath, rootDeviceID, configuration_.expectedScanRootEvidence)) {
    events_.endWith(*failure);
    return false;
  }
  entryRules_ = std::make_shared<const ScannerEntryRules>(
      std::make_shared<const ExclusionRules>(configuration_.exclusions()), rootDeviceID,
      configuration_.filesystemDeviceIDForTesting);
  pathNamespace_ = FilesystemPathNamespace{rootPath, probe.resolvedPath};
  selectedRoot_ = trimmingTrailingSlashes(pathNamespace_->selectedRootPath);
  rootResolvesToItself_ = selectedRoot_ == trimmingTrailingSlashes(pathNamespace_->resolvedRootPath);
  records_.emplace(entryRules_, configuration_.metadataCapturePolicy(), configuration_.metadataItemOffset(),
                   configuration_.metadataRootIdentityOverride ? configuration_.metadataRootIdentityOverride
                                                               : probe.metadataRootIdentity,
                   configuration_.metadataObservationGeneration());
  return true;
}

std::optional<std::vector<std::string>> ScannerProducer::resolvePriorityPaths(const std::stop_token& stop) {
  auto resolve = [paths = configuration_.priorityPaths(), root = configuration_.rootPath(),
                  exclusions = configuration_.exclusions()](const ScanIOControl& control) {
    return Scanner::resolvePriorityPaths(paths, root, exclusions, control);
  };
  auto resolved = performProtected(clock_, stop, std::move(resolve));
  switch (resolved.outcome()) {
    case ScanIOOutcome::value: return std::move(resolved).value();
    case ScanIOOutcome::cancelled: events_.endCancelled(); return std::nullopt;
    // Priority paths that cannot be resolved in time are dropped, not fatal.
    case ScanIOOutcome::timedOut:
    case ScanIOOutcome::workerBudgetExhausted: break;
  }
  return std::vector<std::string>{};
}

void ScannerProducer::traverse(FilesystemEnumerating& enumerator, const std::stop_token& stop) {
  Flow flow = Flow::proceed;
  while (flow == Flow::proceed) {
    if (const WalkedStep* walked = enumerator.nextWalkedStep()) {
      flow = walked->kind == WalkedStep::Kind::entry ? handleWalkedEntry(*walked, stop)
                                                     : handleWalkedCompletion(*walked);
      continue;
    }
    OrderedFilesystemEnumerationStep step = enumerator.next(stop);
    flow = handleStep(enumerator, step, stop);
  }
  if (flow == Flow::close) {
    closeScan(stop);
  }
}

ScannerProducer::Flow ScannerProducer::handleStep(FilesystemEnumerating& enumerator,
                                                  OrderedFilesystemEnumerationStep& step,
                                                  const std::stop_token& stop) {
  if (auto* entry = std::get_if<FilesystemEnumerationEntry>(&step)) {
    return handleEntry(enumerator, *entry, stop);
  }
  if (auto* candidate = std::get_if<FilesystemDirectoryCompletionCandidate>(&step)) {
    events_.addCompletion({selectedPath(std::move(candidate->path)), candidate->filesystemIdentity,
                           candidate->representedNodeCount});
    return !events_.hasFullCompletionBatch() || events_.flushBatches() ? Flow::proceed : Flow::ended;
  }
  if (const auto* issue = std::get_if<DirectoryReadIssue>(&step)) {
    return handleIssue(*issue, stop);
  }
  if (auto* timedOut = std::get_if<EnumerationTimedOut>(&step)) {
    recordUnreadable(ScanUnreadableObservation{.path = selectedPath(std::move(timedOut->path)),
                                               .reason = ScanUnreadableReason::enumerationTimedOut,
                                               .classification = ScanUnreadableClassification::other,
                                               .denialMechanism = std::nullopt});
    if (timedOut->isScanRoot) {
      return closeWith("timed out while enumerating the scan root");
    }
    return events_.flushUnreadable() ? Flow::proceed : Flow::ended;
  }
  if (std::holds_alternative<EnumerationCancelled>(step)) {
    events_.endCancelledAfterFlush();
    return Flow::ended;
  }
  if (std::holds_alternative<EnumerationWorkerBudgetExhausted>(step)) {
    return closeWith(std::string(Scanner::workerBudgetExhaustedReason));
  }
  return closeWith(std::nullopt);  // finished
}

ScannerProducer::Flow ScannerProducer::handleEntry(FilesystemEnumerating& enumerator,
                                                   FilesystemEnumerationEntry& entry, const std::stop_token& stop) {
  if (countEntry(stop)) {
    enumerator.settleCurrentEntry(stop, false, false, std::nullopt);
    events_.endCancelledAfterFlush();
    return Flow::ended;
  }
  if (entry.statBuffer) {
    return handleRecord(enumerator, entry, *entry.statBuffer, stop);
  }
  const MetadataResolution resolution = resolveMissingMetadata(clock_, entry, stop);
  switch (resolution.kind) {
    case MetadataResolution::Kind::value: return handleRecord(enumerator, entry, *resolution.statBuffer, stop);
    case MetadataResolution::Kind::failure:
      if (resolution.errorNumber == ENOENT) {  // removed since it was listed: gone, not unreadable
        enumerator.settleCurrentEntry(stop, false, false, std::nullopt);
        return Flow::proceed;
      }
      [[fallthrough]];
    case MetadataResolution::Kind::timedOut:
      recordUnreadable(selectedPath(std::move(entry.path)),
                       resolution.kind == MetadataResolution::Kind::timedOut ? ETIMEDOUT : resolution.errorNumber);
      enumerator.settleCurrentEntry(stop, false, false, std::nullopt);
      return events_.flushUnreadable() ? Flow::proceed : Flow::ended;
    case MetadataResolution::Kind::cancelled:
      enumerator.settleCurrentEntry(stop, false, false, std::nullopt);
      events_.endCancelledAfterFlush();
      return Flow::ended;
    case MetadataResolution::Kind::workerBudgetExhausted: break;
  }
  return closeWith(std::string(Scanner::workerBudgetExhaustedReason));
}

ScannerProducer::Flow ScannerProducer::handleRecord(FilesystemEnumerating& enumerator,
                                                    FilesystemEnumerationEntry& entry, const struct stat& statBuffer,
                                                    const std::stop_token& stop) {
  std::string path = selectedPath(std::move(entry.path));
  currentPath_ = path;
  currentPathIsLastRecord_ = false;
  lastRecordFolder_ = {};  // a record made here is of no walked folder
  ScanRecordMaker::Made made = records_->make(std::move(path), statBuffer, entry.presettled);
  const EntrySettlement& settlement = made.settlement;
  if (settlement.descend && !entry.presettled && configuration_.folderWillBeListed) {
    configuration_.folderWillBeListed(currentPath_, -1);  // the descriptor walk told it as it opened it
  }
  enumerator.settleCurrentEntry(stop, settlement.descend, settlement.tracksCompletion, settlement.filesystemIdentity);
  bool progressDue = false;
  if (made.record) {
    events_.addRecord(std::move(*made.record));
    progressDue = isProgressDue();
  }
  return sendAfterEntry(progressDue);
}

ScannerProducer::Flow ScannerProducer::handleWalkedEntry(const WalkedStep& entry, const std::stop_token& stop) {
  if (countEntry(stop)) {
    events_.endCancelledAfterFlush();
    return Flow::ended;
  }
  bool progressDue = false;
  if (entry.tracksCompletion) {
    ScanRecord& record = events_.newRecord();
    assignSelectedPath(record.path, entry.folder, entry.name);
    records_->fill(record, *entry.stat, entry.descend);
    if (entry.folderIdentity == lastRecordFolder_) {
      record.markInPreviousRecordsFolder();
    } else {
      lastRecordFolder_ = entry.folderIdentity;
    }
    currentPathIsLastRecord_ = true;
    progressDue = isProgressDue();
  } else {
    assignSelectedPath(currentPath_, entry.folder, entry.name);
    currentPathIsLastRecord_ = false;
    records_->countExcluded();
  }
  return sendAfterEntry(progressDue);
}

ScannerProducer::Flow ScannerProducer::handleWalkedCompletion(const WalkedStep& completion) {
  ScanDirectoryCompletion& added = events_.newCompletion(completion.identity, completion.representedNodeCount);
  assignSelectedPath(added.path, completion.folder, completion.name);
  return !events_.hasFullCompletionBatch() || events_.flushBatches() ? Flow::proceed : Flow::ended;
}

ScannerProducer::Flow ScannerProducer::sendDueAfterEntry(bool progressDue) {
  if (!events_.flushUnreadable()) {
    return Flow::ended;
  }
  if (events_.hasFullRecordBatch() && !events_.flushBatches()) {
    return Flow::ended;
  }
  // Taken after the flush, which changes none of what it shows: the last path stays the same.
  if (progressDue && !events_.send(progressSnapshot(lastProgressAt_))) {
    return Flow::ended;
  }
  return Flow::proceed;
}

bool ScannerProducer::countEntry(const std::stop_token& stop) {
  entryCount_ += 1;
  if (entryCount_ % kCancellationPollInterval != 0) {
    return false;
  }
  if (stop.stop_requested()) {
    return true;
  }
  returnFreedMemoryWhenDue();
  return false;
}

ScannerProducer::Flow ScannerProducer::handleIssue(const DirectoryReadIssue& issue, const std::stop_token& stop) {
  const std::string path = selectedPath(std::string(issue.path));
  const int errorNumber = issue.error.errorNumber;
  const std::string& rootPath = configuration_.rootPath();
  if (errorNumber == ENOENT && path != rootPath) {
    return Flow::proceed;  // a folder removed since it was listed: gone, not unreadable
  }
  recordUnreadable(path, errorNumber);
  if (path == rootPath) {
    auto present = performProtected(clock_, stop, [root = rootPath](const ScanIOControl& control) {
      return Scanner::rootStillPresent(root, control);
    });
    if (!present.hasValue()) {
      return closeWith("cannot verify scan root after a filesystem error: " + issue.error.message());
    }
    return closeWith(present.value() ? "cannot read scan root: " + issue.error.message()
                                     : std::string(kVolumeDisappeared));
  }
  if (isVolumeGoneError(errorNumber)) {
    return closeWith(std::string(kVolumeDisappeared));
  }
  return events_.flushUnreadable() ? Flow::proceed : Flow::ended;
}

std::string ScannerProducer::selectedPath(std::string&& path) const {
  if (isSelectedForm(path)) {
    return std::move(path);
  }
  return pathNamespace_->selectedPath(path);
}

bool ScannerProducer::isSelectedForm(std::string_view path) const {
  // The namespace changes only the root itself and what lies below a resolved root other than the
  // selected one: the rest, and what the walk found strictly below the selected root (every path
  // of the fast walk), is kept as it is.
  return path.size() != selectedRoot_.size() && (rootResolvesToItself_ || isPathInside(path, selectedRoot_));
}

void ScannerProducer::assignSelectedPath(std::string& path, std::string_view folder, std::string_view name) const {
  // The length the call is given may exceed the one asked for (g++ 12 passes the new capacity).
  const std::size_t length = folder.size() + name.size();
  // The room is kept while the path fills at least about half of it: grown in place it would
  // double, and kept whatever its size each record that goes round would end up holding the
  // longest path it ever had. A record's next path may be any of the tree's: a tight margin took a
  // new room for two records in three on a generated tree (a fifth of the producer's work), this
  // one for one in four, for some 0.25 bytes an entry more at the scan's peak (the batches in
  // flight). Taken at the heap's size, a room costs no memory beyond one of the path's length.
  if (length > path.capacity() || path.capacity() > 2 * length + 64) {
    // Emptied, its room handed back and a fitted one taken: no string between to move over.
    path.clear();
    path.shrink_to_fit();
    path.reserve(heapRoomCapacity(length));
  }
  path.resize_and_overwrite(length, [&](char* text, std::size_t) {
    // Copied as they are: string_view::copy checks its bounds and an empty part besides.
    std::memcpy(text, folder.data(), folder.size());
    std::memcpy(text + folder.size(), name.data(), name.size());
    return length;
  });
  if (!isSelectedForm(path)) {
    path = pathNamespace_->selectedPath(path);
  }
}

void ScannerProducer::recordUnreadable(std::string path, int errorNumber) {
  ScanUnreadableObservation observation = ScanUnreadableObservation::classify(path, errorNumber);
  // Classified by its tidied form, reported in the form the scan's records have: one scan, one
  // form, even for a root given as "./tree//".
  observation.path = std::move(path);
  recordUnreadable(std::move(observation));
}

void ScannerProducer::recordUnreadable(ScanUnreadableObservation observation) {
  if (auto update = unreadable_.record(observation)) {
    events_.addUnreadable(std::move(*update));
  }
}

bool ScannerProducer::isProgressDueByClock(std::int64_t newFiles) {
  const Clock::TimePoint now = clock_.now();
  const bool due = newFiles > progressFileStep || now - lastProgressAt_ > kProgressInterval;
  if (due) {
    lastProgressAt_ = now;
    lastProgressFilesSeen_ += newFiles;
  }
  if (progressIntervalMayHavePassed_.exchange(false, std::memory_order_relaxed)) {
    // Armed again only once it fired, so that a snapshot every thousand files costs no timer.
    progressTimer_.scheduleAt(lastProgressAt_ + kProgressInterval);
  }
  return due;
}

void ScannerProducer::returnFreedMemoryWhenDue() {
  const std::int64_t entriesSince = entryCount_ - entriesAtFreedMemoryReturn_;
  if (entriesSince < kFreedMemoryReturnInterval ||
      (entriesSince < 2 * kFreedMemoryReturnInterval && !events_.consumerHasBacklog())) {
    return;
  }
  returnFreeHeapMemory();
  entriesAtFreedMemoryReturn_ = entryCount_;
}

ScanProgress ScannerProducer::progressSnapshot(Clock::TimePoint now) const {
  const ScanRecordCounts& counts = records_->counts();
  const std::int64_t unreadableCount = unreadable_.observedCount();
  const double elapsed = std::chrono::duration<double>(now - scanStart_).count();
  const std::string& lastPath = currentPathIsLastRecord_ ? events_.lastRecordPath() : currentPath_;
  return ScanProgress::make(lastPath, counts.filesSeen, counts.excluded + unreadableCount, counts.excluded,
                            unreadableCount, unreadable_.expectedSystemRestrictionCount(), unreadable_.otherCount(),
                            counts.mountBoundaries, counts.identityUnavailable, counts.bytesSeen, elapsed);
}

ScannerProducer::Flow ScannerProducer::closeWith(std::optional<std::string> failureReason) {
  outcomeFailure_ = std::move(failureReason);
  return Flow::close;
}

void ScannerProducer::closeScan(const std::stop_token& stop) {
  // A stopped scan may have been abandoned by its consumer, and with it the clock it was given:
  // end it without another reading.
  if (stop.stop_requested()) {
    return events_.endCancelled();
  }
  if (!events_.flushUnreadable() || !events_.flushBatches() || !events_.send(progressSnapshot(clock_.now()))) {
    return;
  }
  if (outcomeFailure_) {
    return endWithFailure(std::move(*outcomeFailure_));
  }
  auto present = performProtected(clock_, stop, [root = configuration_.rootPath()](const ScanIOControl& control) {
    return Scanner::rootStillPresent(root, control);
  });
  switch (present.outcome()) {
    case ScanIOOutcome::value:
      if (present.value()) {
        return events_.endWith({ScanCompletion::completed(), ScanFailureCategory::none});
      }
      return endWithFailure(std::string(kVolumeDisappeared));
    case ScanIOOutcome::timedOut:
      return endWithFailure("timed out while checking whether the scan root is still present");
    case ScanIOOutcome::cancelled: return events_.endCancelled();
    case ScanIOOutcome::workerBudgetExhausted: return endWithFailure(std::string(Scanner::workerBudgetExhaustedReason));
  }
}

void ScannerProducer::endWithFailure(std::string reason) {
  events_.endWith({ScanCompletion::failed(std::move(reason)), ScanFailureCategory::other});
}

}  // namespace quorrel
