#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/coverage/records/FilesystemMetadataCapturePolicy.h"
#include "core/index/metadata/FilesystemRootIdentity.h"
#include "core/index/metadata/FilesystemRootIdentityEvidence.h"
#include "core/scanner/DirectoryReading.h"
#include "core/scanner/ExclusionRules.h"
#include "core/scanner/FilesystemEnumerating.h"
#include "core/scanner/FolderListingHook.h"
#include "core/scanner/RecoveryScanThrottle.h"
#include "core/scanner/ScanEventStream.h"
#include "core/scanner/ScanIOControl.h"
#include "platform/dispatch/Clock.h"

namespace quorrel {

// One scan of a folder or volume, turned into a bounded stream of scan events. The owner
// configures it, calls events() and reads the stream to its end, then reads the terminal result.
// A producer, on a thread of the blocking-work executor, does all the work: it probes and
// validates the root, walks it (by directory descriptors on a local volume, else directory by
// directory, priority paths first) and sends batches of at most 1,000 records, the completions of
// finished directories after the records below them, unreadable items, progress and, last and
// once, how the scan finished. Every path it reports is in the form the root was given in.
//
// The object is only a description: events() copies it, so changing it afterwards affects only
// later scans.
class Scanner {
 public:
  static constexpr std::string_view rootFilesystemIdentityUnavailableReason =
      "scan root filesystem identity is unavailable";
  static constexpr std::string_view rootIdentityChangedReason = "scan root identity changed before enumeration";
  // Every call that finds no free permit of the blocking-work executor ends the scan with this.
  static constexpr std::string_view workerBudgetExhaustedReason =
      "too many filesystem directory reads remained blocked";

  // Without a generation, the monotonic clock's nanoseconds now. A negative offset counts as 0.
  Scanner(std::string rootPath, ExclusionRules exclusions, std::vector<std::string> priorityPaths,
          std::optional<std::uint64_t> metadataObservationGeneration, FilesystemMetadataCapturePolicy metadataCapturePolicy,
          std::int64_t metadataItemOffset, Clock& clock = Clock::system());

  // Starts an independent scan with its own buffer, lifetime, result store and producer thread.
  // With `recordingBufferMetrics` the stream carries the buffer's depth counters.
  ScanEventStream events(bool recordingBufferMetrics) const;

  const std::string& rootPath() const { return rootPath_; }
  const ExclusionRules& exclusions() const { return exclusions_; }
  const std::vector<std::string>& priorityPaths() const { return priorityPaths_; }
  std::uint64_t metadataObservationGeneration() const { return metadataObservationGeneration_; }
  const FilesystemMetadataCapturePolicy& metadataCapturePolicy() const { return metadataCapturePolicy_; }
  // The tally of the recovery throttle's paced work, when the scan has a throttle.
  std::shared_ptr<ThreadCPUTally> pacedWork() const { return recoveryThrottle ? recoveryThrottle->pacedWork : nullptr; }
  std::int64_t metadataItemOffset() const { return metadataItemOffset_; }
  Clock& clock() const { return *clock_; }

  // Set by the owner before events(): the identity stamped into captured metadata in place of
  // the probed one, and the evidence a remembered root must still match.
  SharedRootIdentity metadataRootIdentityOverride;
  std::optional<FilesystemRootIdentityEvidence> expectedScanRootEvidence;
  // Set by the owner before events(): told each folder below the root that the walk will list,
  // before it lists it, so that a watch added there misses no change made after the listing
  // began; with the descriptor it is listed through when the walk has one (else -1). Every walk
  // tells it (but a test's enumerator); it runs on the walk's threads, several at once, and must
  // not wait on the owner.
  FolderListingHook folderWillBeListed;
  // Set by the owner before events() for a background scan: paces the stream's consumer (the
  // stream carries it), and its tally counts the processor time of the scan's own threads.
  std::shared_ptr<RecoveryScanThrottle> recoveryThrottle;

  // Test hooks; all unset in normal use. They run on the producer thread, except the device
  // hook, which the fast local walk also asks on its own thread.
  std::function<void()> enumerationDidStartForTesting;  // once, when the walk is about to start
  std::optional<std::int64_t> eventBufferCapacityForTesting;  // raised to at least 1
  std::function<void()> bufferBackpressureForTesting;         // each time the producer must wait
  std::function<void()> producerDidFinishForTesting;          // when the producer ends, on every path
  std::shared_ptr<DirectoryReading> directoryReaderForTesting;  // forces the ordered walk with it
  // Replaces the device number of the root and of every entry; nothing means unknown.
  std::function<std::optional<std::uint64_t>(std::string_view path)> filesystemDeviceIDForTesting;
  // Replaces the walk itself once the root has been validated (for scripted steps).
  std::shared_ptr<FilesystemEnumerating> enumeratorForTesting;

  // The priority paths worth walking first: standardised, strictly inside the root, not
  // excluded, not repeated, and existing directories, in the caller's order. Stops early (with
  // the list so far) once `control` is no longer active. Blocks in the file system.
  static std::vector<std::string> resolvePriorityPaths(const std::vector<std::string>& priorityPaths,
                                                       std::string_view rootPath, const ExclusionRules& exclusions,
                                                       const ScanIOControl& control);

  // Whether the root is still there: access(F_OK) and, while `control` is active, lstat succeed.
  static bool rootStillPresent(const std::string& path, const ScanIOControl& control);

 private:
  std::string rootPath_;
  ExclusionRules exclusions_;
  std::vector<std::string> priorityPaths_;
  std::uint64_t metadataObservationGeneration_;
  FilesystemMetadataCapturePolicy metadataCapturePolicy_;
  std::int64_t metadataItemOffset_;
  Clock* clock_;
};

}  // namespace quorrel
