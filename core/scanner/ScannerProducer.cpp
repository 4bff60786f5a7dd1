#include "core/scanner/ScannerProducer.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <limits>
#include <utility>

#include "core/scanner/ScanUnreadableObservation.h"
#include "core/index/metadata/FilesystemItemMetadata.h"
#include "core/scanner/DescriptorTreeWalk.h"
#include "core/scanner/FastLocalFilesystemEnumerator.h"
#include "core/scanner/FileSizePolicy.h"
#include "core/scanner/OrderedFilesystemEnumerator.h"
#include "core/scanner/ScanIOBroker.h"
#include "core/scanner/TimedDirectoryReader.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/FileStat.h"
#include "platform/fs/VolumeProperties.h"

namespace quorrel {
namespace {

constexpr std::size_t kBatchSize = 1000;
constexpr double kRootCallTimeoutSeconds = 10.0;
constexpr double kEnumeratorReadTimeoutSeconds = 10.0;
constexpr std::int64_t kCancellationPollInterval = 64;
constexpr std::int64_t kProgressFileStep = 999;
constexpr auto kProgressInterval = std::chrono::milliseconds(500);

constexpr std::string_view kWorkerBudgetExhausted = "too many filesystem directory reads remained blocked";
constexpr std::string_view kVolumeDisappeared = "volume disappeared";

// An errno that names no error of this system is reported as an I/O error.
int knownErrorOrIO(std::optional<int> errorNumber) {
  return errorNumber && *errorNumber > 0 && *errorNumber <= EHWPOISON ? *errorNumber : EIO;
}

bool isVolumeGoneError(int errorNumber) { return errorNumber == EIO || errorNumber == ENXIO || errorNumber == ENODEV; }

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

// A protected broker call with the root-call deadline.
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
    case ScanIOOutcome::workerBudgetExhausted: return MetadataResolution::without(MetadataResolution::Kind::workerBudgetExhausted);
  }
  return MetadataResolution::without(MetadataResolution::Kind::workerBudgetExhausted);
}

}  // namespace

struct ScannerProducer::RootFilesystemProbe {
  bool exists = false;
  bool isDirectory = false;
  std::optional<std::uint64_t> deviceID;
  bool isSymlink = false;
  std::optional<bool> volumeIsLocal;
  SharedRootIdentity metadataRootIdentity;
  std::optional<FilesystemRootIdentityEvidence> rootIdentityEvidence;
  std::string resolvedPath;

  // What an abandoned probe leaves; the broker has answered timedOut or cancelled by then, so it
  // is never used.
  static RootFilesystemProbe placeholder(const std::string& path) {
    RootFilesystemProbe probe;
    probe.resolvedPath = path;
    return probe;
  }

  static RootFilesystemProbe probe(const std::string& path, const ScanIOControl& control) {
    RootFilesystemProbe probe = placeholder(path);
    // Existence follows a symbolic link, so a link to a directory counts as a directory.
    const auto followed = statPath(path, FollowLinks::yes);
    if (!control.active()) {
      return placeholder(path);
    }
    probe.exists = followed.has_value();
    probe.isDirectory = followed && followed->isDirectory();
    struct stat rootStat {};
    const bool hasRootStat = ::lstat(path.c_str(), &rootStat) == 0;
    if (!control.active()) {
      return placeholder(path);
    }
    std::optional<std::string> volumeUUIDString;
    if (const auto isLocal = isVolumeLocal(path)) {
      probe.volumeIsLocal = *isLocal;
      volumeUUIDString = volumeUUID(path);
    }
    std::optional<FileStat> fileStat;
    if (hasRootStat) {
      fileStat = FileStat::fromStat(rootStat);
      probe.deviceID = static_cast<std::uint64_t>(rootStat.st_dev);
      probe.isSymlink = S_ISLNK(rootStat.st_mode);
    }
    const FileStat* statPointer = fileStat ? &*fileStat : nullptr;
    probe.metadataRootIdentity = FilesystemRootIdentity::make(path, statPointer, volumeUUIDString);
    probe.rootIdentityEvidence =
        FilesystemRootIdentityEvidence::make(probe.metadataRootIdentity, statPointer, volumeUUIDString);
    if (!control.active()) {
      return placeholder(path);
    }
    probe.resolvedPath = resolvedRealPath(path);
    if (!control.active()) {
      return placeholder(path);
    }
    return probe;
  }
};

ScannerProducer::ScannerProducer(Scanner configuration, std::shared_ptr<BoundedScanEventBuffer> buffer,
                                 std::shared_ptr<ScanTerminalResultStore> terminalResultStore)
    : configuration_(std::move(configuration)),
      buffer_(std::move(buffer)),
      terminalResultStore_(std::move(terminalResultStore)),
      clock_(configuration_.clock()),
      currentPath_(configuration_.rootPath()) {}

void ScannerProducer::run(std::stop_token stop) {
  produce(stop);
  if (configuration_.producerDidFinishForTesting) {
    configuration_.producerDidFinishForTesting();
  }
}

void ScannerProducer::produce(std::stop_token stop) {
  scanStart_ = clock_.now();
  std::optional<RootFilesystemProbe> probe = probeRoot(stop);
  if (!probe || !validateRoot(*probe)) {
    return;
  }
  std::optional<std::vector<std::string>> priorityPaths = resolvePriorityPaths(stop);
  if (!priorityPaths) {
    return;
  }
  const std::shared_ptr<FilesystemEnumerating> enumerator = openEnumerator(*probe, *priorityPaths, stop);
  if (!enumerator) {
    return;
  }
  pendingRecords_.reserve(kBatchSize);
  pendingCompletions_.reserve(kBatchSize);
  lastProgressAt_ = clock_.now();
  if (configuration_.enumerationDidStartForTesting) {
    configuration_.enumerationDidStartForTesting();
  }
  if (stop.stop_requested()) {
    return endCancelled();
  }
  traverse(*enumerator, stop);
}

std::optional<ScannerProducer::RootFilesystemProbe> ScannerProducer::probeRoot(const std::stop_token& stop) {
  auto probed = performProtected(clock_, stop, [path = configuration_.rootPath()](const ScanIOControl& control) {
    return RootFilesystemProbe::probe(path, control);
  });
  switch (probed.outcome()) {
    case ScanIOOutcome::value: return std::move(probed).value();
    case ScanIOOutcome::timedOut: endWithFailure("timed out while inspecting the scan root"); break;
    case ScanIOOutcome::cancelled: endCancelled(); break;
    case ScanIOOutcome::workerBudgetExhausted: endWithFailure(std::string(kWorkerBudgetExhausted)); break;
  }
  return std::nullopt;
}

bool ScannerProducer::validateRoot(const RootFilesystemProbe& probe) {
  const std::string& rootPath = configuration_.rootPath();
  if (!probe.exists) {
    endWithFailure("scan root does not exist: " + rootPath);
    return false;
  }
  if (!probe.isDirectory) {
    endWithFailure("scan root is not a directory: " + rootPath);
    return false;
  }
  const std::optional<std::uint64_t> rootDeviceID = configuration_.filesystemDeviceIDForTesting
                                                        ? configuration_.filesystemDeviceIDForTesting(rootPath)
                                                        : probe.deviceID;
  if (!rootDeviceID) {
    endWith(ScanCompletion::failed(std::string(Scanner::rootFilesystemIdentityUnavailableReason)),
            ScanFailureCategory::rootFilesystemIdentityUnavailable);
    return false;
  }
  if (configuration_.expectedScanRootEvidence &&
      !probe.rootIdentityEvidence->isCompatible(*configuration_.expectedScanRootEvidence)) {
    endWith(ScanCompletion::failed(std::string(Scanner::rootIdentityChangedReason)),
            ScanFailureCategory::rootIdentityChanged);
    return false;
  }
  metadataRootIdentity_ = configuration_.metadataRootIdentityOverride ? configuration_.metadataRootIdentityOverride
                                                                      : probe.metadataRootIdentity;
  entryRules_ = std::make_shared<const ScannerEntryRules>(
      std::make_shared<const ExclusionRules>(configuration_.exclusions()), rootDeviceID,
      configuration_.filesystemDeviceIDForTesting);
  pathNamespace_ = FilesystemPathNamespace{rootPath, probe.resolvedPath};
  return true;
}

std::optional<std::vector<std::string>> ScannerProducer::resolvePriorityPaths(const std::stop_token& stop) {
  auto resolved = performProtected(clock_, stop, [paths = configuration_.priorityPaths(), root = configuration_.rootPath(),
                                          exclusions = configuration_.exclusions()](const ScanIOControl& control) {
    return Scanner::resolvePriorityPaths(paths, root, exclusions, control);
  });
  switch (resolved.outcome()) {
    case ScanIOOutcome::value: return std::move(resolved).value();
    case ScanIOOutcome::cancelled: endCancelled(); return std::nullopt;
    // Priority paths that cannot be resolved in time are dropped, not fatal.
    case ScanIOOutcome::timedOut:
    case ScanIOOutcome::workerBudgetExhausted: return std::vector<std::string>{};
  }
  return std::vector<std::string>{};
}

std::shared_ptr<FilesystemEnumerating> ScannerProducer::openEnumerator(const RootFilesystemProbe& probe,
                                                                       const std::vector<std::string>& priorityPaths,
                                                                       const std::stop_token& stop) {
  if (configuration_.enumeratorForTesting) {
    return configuration_.enumeratorForTesting;
  }
  // The fast walk exactly for a local root that is no link, without priority paths or a reader of a
  // test's.
  if (!configuration_.directoryReaderForTesting && priorityPaths.empty() && probe.volumeIsLocal == true &&
      !probe.isSymlink) {
    return openFastEnumerator(stop);
  }
  std::shared_ptr<DirectoryReading> reader = configuration_.directoryReaderForTesting;
  if (!reader && probe.volumeIsLocal == true) {
    // A local root reached through a link, or with priority paths first: listings there may still
    // lead into slow places, so they get an inactivity deadline.
    reader = std::make_shared<TimedDirectoryReader>(TimedDirectoryReader::defaultInactivityTimeoutSeconds, nullptr,
                                                    clock_);
  } else if (!reader) {
    reader = makeDirectoryReader(probe.volumeIsLocal, clock_);
  }
  return std::make_shared<OrderedFilesystemEnumerator>(*pathNamespace_, std::move(reader), priorityPaths);
}

std::shared_ptr<FilesystemEnumerating> ScannerProducer::openFastEnumerator(const std::stop_token& stop) {
  // Only the root's look and its opening happen under the deadline; the walk itself then runs on a
  // thread of its own.
  ScanIOBroker broker(ScanIOPolicy::local(), clock_);
  auto opened = broker.perform(stop, kRootCallTimeoutSeconds,
                               [path = configuration_.rootPath(), policy = ScannerEntryRules::policy(entryRules_)](
                                   const ScanIOControl& control) -> std::unique_ptr<DescriptorTreeWalk> {
                                 return control.active() ? DescriptorTreeWalk::open(path, policy) : nullptr;
                               });
  switch (opened.outcome()) {
    case ScanIOOutcome::value:
      if (!opened.value()) {
        endWithFailure("could not open the scan root for bounded traversal");
        return nullptr;
      }
      return std::make_shared<FastLocalFilesystemEnumerator>(std::move(opened).value(), clock_,
                                                             kEnumeratorReadTimeoutSeconds);
    case ScanIOOutcome::timedOut: endWithFailure("timed out while opening the scan root"); break;
    case ScanIOOutcome::cancelled: endCancelled(); break;
    case ScanIOOutcome::workerBudgetExhausted: endWithFailure(std::string(kWorkerBudgetExhausted)); break;
  }
  return nullptr;
}

void ScannerProducer::traverse(FilesystemEnumerating& enumerator, const std::stop_token& stop) {
  Flow flow = Flow::proceed;
  while (flow == Flow::proceed) {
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
    pendingCompletions_.emplace_back(selectedPath(std::move(candidate->path)), candidate->filesystemIdentity,
                                     candidate->representedNodeCount);
    if (pendingCompletions_.size() >= kBatchSize && !flushPendingBatches()) {
      return Flow::ended;
    }
    return Flow::proceed;
  }
  if (const auto* issue = std::get_if<DirectoryReadIssue>(&step)) {
    return handleIssue(*issue, stop);
  }
  if (const auto* timedOut = std::get_if<EnumerationTimedOut>(&step)) {
    recordUnreadable(ScanUnreadableObservation{.path = pathNamespace_->selectedPath(timedOut->path),
                                               .reason = ScanUnreadableReason::enumerationTimedOut,
                                               .classification = ScanUnreadableClassification::other,
                                               .denialMechanism = std::nullopt});
    if (timedOut->isScanRoot) {
      return closeWith("timed out while enumerating the scan root");
    }
    return flushPendingUnreadable() ? Flow::proceed : Flow::ended;
  }
  if (std::holds_alternative<EnumerationCancelled>(step)) {
    endCancelledAfterFlush();
    return Flow::ended;
  }
  if (std::holds_alternative<EnumerationWorkerBudgetExhausted>(step)) {
    return closeWith(std::string(kWorkerBudgetExhausted));
  }
  return closeWith(std::nullopt);  // finished
}

ScannerProducer::Flow ScannerProducer::handleEntry(FilesystemEnumerating& enumerator,
                                                   FilesystemEnumerationEntry& entry, const std::stop_token& stop) {
  entryCount_ += 1;
  if (entryCount_ % kCancellationPollInterval == 0 && stop.stop_requested()) {
    enumerator.settleCurrentEntry(stop, false, false, std::nullopt);
    endCancelledAfterFlush();
    return Flow::ended;
  }

  MetadataResolution resolution;
  const struct stat* statBuffer = entry.statBuffer ? &*entry.statBuffer : nullptr;
  if (statBuffer == nullptr) {
    resolution = resolveMissingMetadata(clock_, entry, stop);
    statBuffer = resolution.statBuffer ? &*resolution.statBuffer : nullptr;
  }
  switch (resolution.kind) {
    case MetadataResolution::Kind::value: {
      RecordAnswers answers = makeRecord(selectedPath(std::move(entry.path)), *statBuffer, entry.presettled);
      const EntrySettlement& settlement = answers.settlement;
      enumerator.settleCurrentEntry(stop, settlement.descend, settlement.tracksCompletion,
                                    settlement.filesystemIdentity);
      if (!flushPendingUnreadable()) {
        return Flow::ended;
      }
      if (pendingRecords_.size() >= kBatchSize && !flushPendingBatches()) {
        return Flow::ended;
      }
      if (answers.progress && !send(std::move(*answers.progress))) {
        storeCancelled();
        return Flow::ended;
      }
      return Flow::proceed;
    }
    case MetadataResolution::Kind::failure:
    case MetadataResolution::Kind::timedOut: {
      const int errorNumber =
          resolution.kind == MetadataResolution::Kind::timedOut ? ETIMEDOUT : resolution.errorNumber;
      recordUnreadable(ScanUnreadableObservation::classify(pathNamespace_->selectedPath(entry.path), errorNumber));
      enumerator.settleCurrentEntry(stop, false, false, std::nullopt);
      return flushPendingUnreadable() ? Flow::proceed : Flow::ended;
    }
    case MetadataResolution::Kind::cancelled:
      enumerator.settleCurrentEntry(stop, false, false, std::nullopt);
      endCancelledAfterFlush();
      return Flow::ended;
    case MetadataResolution::Kind::workerBudgetExhausted:
      return closeWith(std::string(kWorkerBudgetExhausted));
  }
  return Flow::ended;
}

ScannerProducer::Flow ScannerProducer::handleIssue(const DirectoryReadIssue& issue, const std::stop_token& stop) {
  const std::string path = pathNamespace_->selectedPath(issue.path);
  const int errorNumber = issue.error.errorNumber;
  recordUnreadable(ScanUnreadableObservation::classify(path, errorNumber));
  const std::string& rootPath = configuration_.rootPath();
  if (path == rootPath) {
    auto present = performProtected(clock_,
        stop, [root = rootPath](const ScanIOControl& control) { return Scanner::rootStillPresent(root, control); });
    if (!present.hasValue()) {
      return closeWith("cannot verify scan root after a filesystem error: " + issue.error.message());
    }
    return closeWith(present.value() ? "cannot read scan root: " + issue.error.message()
                                     : std::string(kVolumeDisappeared));
  }
  if (isVolumeGoneError(errorNumber)) {
    return closeWith(std::string(kVolumeDisappeared));
  }
  return flushPendingUnreadable() ? Flow::proceed : Flow::ended;
}

ScannerProducer::RecordAnswers ScannerProducer::makeRecord(std::string path, const struct stat& statBuffer,
                                                           const std::optional<EntrySettlement>& presettled) {
  RecordAnswers answers;
  currentPath_ = path;
  // The fast walk already applied the rules on its worker: its decision stands.
  const bool excluded = presettled ? !presettled->tracksCompletion : entryRules_->isExcluded(path);
  if (excluded) {
    excludedCount_ += 1;
    return answers;
  }

  const NodeKind kind = ScannerEntryRules::kind(statBuffer);
  std::int64_t size = 0;
  std::optional<HardlinkID> hardlink;
  std::optional<ScanFilesystemBoundary> boundary;
  ScanFileLinkMultiplicity multiplicity = ScanFileLinkMultiplicity::unknown;
  bool isRepeatedLink = false;
  if (kind == NodeKind::directory) {
    const ScanFilesystemBoundary comparison = presettled && presettled->descend
                                                  ? ScanFilesystemBoundary::sameFilesystem
                                                  : entryRules_->boundary(path, statBuffer);
    if (comparison == ScanFilesystemBoundary::differentFilesystem) {
      mountBoundaryCount_ += 1;
      boundary = comparison;
    } else if (comparison == ScanFilesystemBoundary::identityUnavailable) {
      identityUnavailableCount_ += 1;
      boundary = comparison;
    }
    hardlink = HardlinkID::fromStat(statBuffer);
    answers.settlement = presettled ? *presettled : ScannerEntryRules::directorySettlement(comparison, statBuffer);
  } else {
    size = FileSizePolicy::allocatedSize(statBuffer);
    if (kind == NodeKind::file) {
      hardlink = HardlinkID::fromStat(statBuffer);
      const auto linkCount = statBuffer.st_nlink;
      multiplicity = linkCount == 0   ? ScanFileLinkMultiplicity::unknown
                     : linkCount == 1 ? ScanFileLinkMultiplicity::single
                                      : ScanFileLinkMultiplicity::multiple;
      if (const auto linkedIdentity = FileSizePolicy::hardlinkID(statBuffer)) {
        isRepeatedLink = !seenHardlinks_.insert(*linkedIdentity).second;
      }
    }
    answers.settlement = presettled ? *presettled : ScannerEntryRules::leafSettlement();
  }

  const FileStat fileStat = FileStat::fromStat(statBuffer);
  auto [metadata, disposition] = observeMetadata(path, kind, fileStat);

  // A further name of a multiply linked file carries its allocated size but adds none.
  pendingRecords_.push_back(ScanRecord::make(std::move(path), isRepeatedLink ? 0 : size, fileStat.modificationTime,
                                             kind, hardlink, std::move(metadata), disposition, boundary,
                                             isRepeatedLink, isRepeatedLink ? std::optional(size) : std::nullopt,
                                             multiplicity));
  if (kind != NodeKind::directory) {
    filesSeen_ += 1;
    // Each size is capped, but a file system may report any number of huge items.
    if (!isRepeatedLink && __builtin_add_overflow(bytesSeen_, size, &bytesSeen_)) {
      bytesSeen_ = std::numeric_limits<std::int64_t>::max();
    }
  }

  const Clock::TimePoint now = clock_.now();
  if (filesSeen_ > lastProgressFilesSeen_ &&
      (filesSeen_ - lastProgressFilesSeen_ > kProgressFileStep || now - lastProgressAt_ > kProgressInterval)) {
    lastProgressAt_ = now;
    lastProgressFilesSeen_ = filesSeen_;
    answers.progress = progressSnapshot();
  }
  return answers;
}

std::pair<SharedItemMetadata, FilesystemMetadataCaptureDisposition> ScannerProducer::observeMetadata(
    std::string_view path, NodeKind kind, const FileStat& fileStat) {
  const FilesystemMetadataCapturePolicy& policy = configuration_.metadataCapturePolicy();
  const std::int64_t observationsBefore = metadataObservationCount_++;
  switch (policy.type) {
    case FilesystemMetadataCapturePolicy::Type::disabled:
      return {nullptr, FilesystemMetadataCaptureDisposition::policyDisabled};
    case FilesystemMetadataCapturePolicy::Type::bounded:
      if (configuration_.metadataItemOffset() + observationsBefore >= policy.maximumItems) {
        return {nullptr, FilesystemMetadataCaptureDisposition::budgetExceeded};
      }
      break;
    case FilesystemMetadataCapturePolicy::Type::unbounded: break;
  }
  return {FilesystemItemMetadata::capture(&fileStat, path, kind, metadataRootIdentity_,
                                          configuration_.metadataObservationGeneration()),
          FilesystemMetadataCaptureDisposition::captured};
}

std::string ScannerProducer::selectedPath(std::string path) const {
  // What the walk found strictly below the selected root is in the selected form already (the
  // namespace gives it back unchanged): every path of the fast walk. Keep it without a copy.
  const std::string_view root = trimmingTrailingSlashes(pathNamespace_->selectedRootPath);
  if (path.size() > root.size() && isPathInside(path, root)) {
    return path;
  }
  return pathNamespace_->selectedPath(path);
}

void ScannerProducer::recordUnreadable(const ScanUnreadableObservation& observation) {
  if (auto update = unreadable_.record(observation)) {
    pendingUnreadable_.push_back(std::move(*update));
  }
}

ScanProgress ScannerProducer::progressSnapshot() const {
  const std::int64_t unreadableCount = unreadable_.observedCount();
  const double elapsed = std::chrono::duration<double>(clock_.now() - scanStart_).count();
  return ScanProgress::make(currentPath_, filesSeen_, excludedCount_ + unreadableCount, excludedCount_,
                            unreadableCount, unreadable_.expectedSystemRestrictionCount(), unreadable_.otherCount(),
                            mountBoundaryCount_, identityUnavailableCount_, bytesSeen_, elapsed);
}

ScannerProducer::Flow ScannerProducer::closeWith(std::optional<std::string> failureReason) {
  outcomeFailure_ = std::move(failureReason);
  return Flow::close;
}

void ScannerProducer::closeScan(const std::stop_token& stop) {
  if (!flushPendingUnreadable() || !flushPendingBatches()) {
    return;
  }
  if (!send(progressSnapshot())) {
    return storeCancelled();
  }
  if (stop.stop_requested()) {
    return endCancelled();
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
        return endWith(ScanCompletion::completed(), ScanFailureCategory::none);
      }
      return endWithFailure(std::string(kVolumeDisappeared));
    case ScanIOOutcome::timedOut:
      return endWithFailure("timed out while checking whether the scan root is still present");
    case ScanIOOutcome::cancelled: return endCancelled();
    case ScanIOOutcome::workerBudgetExhausted: return endWithFailure(std::string(kWorkerBudgetExhausted));
  }
}

bool ScannerProducer::send(ScanEvent event) { return buffer_->send(std::move(event)); }

bool ScannerProducer::flushPendingUnreadable() {
  if (pendingUnreadable_.empty()) {
    return true;
  }
  std::vector<ScanUnreadableUpdate> updates;
  updates.reserve(pendingUnreadable_.capacity());
  std::swap(updates, pendingUnreadable_);
  for (ScanUnreadableUpdate& update : updates) {
    if (!send(std::move(update))) {
      storeCancelled();
      return false;
    }
  }
  return true;
}

bool ScannerProducer::flushPendingBatches() {
  return sendBatch(pendingRecords_) && sendBatch(pendingCompletions_);
}

template <class Item>
bool ScannerProducer::sendBatch(std::vector<Item>& pending) {
  if (pending.empty()) {
    return true;
  }
  std::vector<Item> batch;
  batch.reserve(kBatchSize);
  std::swap(batch, pending);
  if (!send(std::move(batch))) {
    storeCancelled();
    return false;
  }
  return true;
}

void ScannerProducer::endWith(ScanCompletion completion, ScanFailureCategory category) {
  terminalResultStore_->store(ScanTerminalResult{completion, category});
  // Refused only when the consumer went away; the result is stored either way.
  (void)send(std::move(completion));
}

void ScannerProducer::endCancelledAfterFlush() {
  if (flushPendingBatches()) {
    endCancelled();
  }
}

void ScannerProducer::storeCancelled() {
  terminalResultStore_->store(ScanTerminalResult{ScanCompletion::cancelled(), ScanFailureCategory::cancelled});
}

}  // namespace quorrel
