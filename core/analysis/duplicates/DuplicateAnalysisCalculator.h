#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/analysis/duplicates/AnalysisState.h"
#include "core/analysis/duplicates/DuplicateAnalysisConfiguration.h"
#include "core/analysis/duplicates/DuplicateAnalysisError.h"
#include "core/analysis/duplicates/records/DuplicateAnalysisProgress.h"
#include "core/analysis/duplicates/records/DuplicateAnalysisResult.h"
#include "core/analysis/duplicates/DuplicateAnalysisRootSnapshot.h"
#include "core/analysis/duplicates/DuplicateContentReading.h"
#include "core/analysis/duplicates/DuplicateDigestWorkers.h"
#include "core/analysis/duplicates/DuplicateExtentEvent.h"
#include "core/analysis/duplicates/DuplicateExtentReading.h"
#include "core/analysis/duplicates/DuplicateFileMetadataReading.h"
#include "core/analysis/duplicates/records/DuplicateFileReaderError.h"
#include "core/analysis/duplicates/DuplicateResultRow.h"
#include "core/analysis/duplicates/DuplicateVerificationRange.h"
#include "core/scanner/ScanIOBroker.h"

namespace quorrel {

// The verified-duplicates engine. It keeps no state between calls; a run's state is its own
// AnalysisState. A run walks the index snapshots (never the disk), reads fresh metadata of every
// indexed file into an inventory of physical objects (hard links merged), proves which objects of
// one size have identical content range by range, measures what deleting the copies would free
// (from shared physical extents where they reconcile) and ranks the groups.
//
// Files are touched only through the three reader protocols. The run is synchronous on the
// caller's thread; the reads may be spread over the threads of a DuplicateDigestWorkers (then the
// readers are called from those threads too, `progress` and `isCancelled` only from the caller's),
// and the result is the same either way: every decision is taken on the caller's thread in the
// order of the sequential run. With workers, reads are batched: metadata a few thousand files
// ahead, the next range of every size group at once (a few ranges ahead for the last large
// files), and the final re-check of every group after the last range.
struct DuplicateAnalysisCalculator {
  using Cancellation = std::function<bool()>;
  using ProgressHandler = std::function<void(const DuplicateAnalysisProgress&)>;
  // Candidate indices, at least two for a group handed on.
  using Group = std::vector<std::int64_t>;
  // Calls the visitor with each node's path and the node; a failure stops the walk.
  using SnapshotVisitor =
      std::function<std::expected<void, DuplicateAnalysisError>(const std::string& path, const IndexNode& node)>;
  // The extents of the group member at a position, read by whoever calls physicalAllocation.
  using MemberExtents =
      std::function<std::expected<std::vector<DuplicatePhysicalExtent>, DuplicateFileReaderError>(std::size_t member)>;
  // Whether the file system holding a path positively identifies as local.
  using LocalFilesystemTest = std::function<bool(const std::string& path)>;

  struct Readers {
    const DuplicateFileMetadataReading& metadata;
    const DuplicateContentReading& content;
    const DuplicateExtentReading& extents;
  };

  // --- The run -------------------------------------------------------------------------------

  // The synchronous entry. Roots in `unavailableRootMessages` are reported unavailable with that
  // message and never read. Throws (returns) invalidConfiguration before anything is called, or
  // cancelled; nothing else.
  static std::expected<DuplicateAnalysisResult, DuplicateAnalysisError> analyze(
      const std::vector<DuplicateAnalysisRootSnapshot>& roots,
      const std::unordered_map<std::string, std::string>& unavailableRootMessages,
      const DuplicateAnalysisConfiguration& configuration, const Readers& readers, const ProgressHandler& progress,
      const Cancellation& isCancelled, const DuplicateDigestWorkers& workers = DuplicateDigestWorkers::callerOnly());

  static std::expected<DuplicateAnalysisResult, DuplicateAnalysisError> analyzeRoot(
      const IndexNode& snapshot, const std::string& rootPath, const DuplicateAnalysisConfiguration& configuration,
      const Readers& readers, const ProgressHandler& progress, const Cancellation& isCancelled,
      const DuplicateDigestWorkers& workers = DuplicateDigestWorkers::callerOnly());

  static std::expected<DuplicateAnalysisResult, DuplicateAnalysisError> analyzeRoots(
      const std::vector<DuplicateAnalysisRootSnapshot>& roots, const DuplicateAnalysisConfiguration& configuration,
      const Readers& readers, const ProgressHandler& progress, const Cancellation& isCancelled,
      const DuplicateDigestWorkers& workers = DuplicateDigestWorkers::callerOnly());

  // The entry the app and the command-line service use: confirms, one root after another, that
  // each root is local (`isLocal` run through one broker with a 10-second deadline), then runs
  // analyze() with the roots that failed the check reported unavailable with the reason. Answers
  // cancelled when `stop` or `isCancelled` asks before or during the checks.
  static std::expected<DuplicateAnalysisResult, DuplicateAnalysisError> analyzeConfirmingLocalRoots(
      const std::vector<DuplicateAnalysisRootSnapshot>& roots, const DuplicateAnalysisConfiguration& configuration,
      const Readers& readers, const ProgressHandler& progress, const Cancellation& isCancelled,
      std::stop_token stop, const DuplicateDigestWorkers& workers = DuplicateDigestWorkers::callerOnly(),
      const LocalFilesystemTest& isLocal = isLocalFilesystem, Clock& clock = Clock::system());

  // Runs `isLocal` for the root on the broker's worker, unless the call was already abandoned;
  // false as well when it was abandoned meanwhile.
  static ScanIOResult<bool> confirmLocalRoot(const std::string& rootPath, ScanIOBroker& broker, std::stop_token stop,
                                             const LocalFilesystemTest& isLocal);

  // True only when statfs of `path` succeeds and names a file system type that is known to keep
  // its data on this machine (ext2/3/4, XFS, Btrfs, F2FS, ZFS, bcachefs, FAT, exFAT, NTFS,
  // tmpfs, and an overlay whose upper layer is one of these). Network, FUSE and unknown types are
  // not local.
  static bool isLocalFilesystem(const std::string& path);

  // Visits the root, then depth first in pre-order, siblings in ascending name order; symbolic
  // links are visited but never followed. A child's path is its parent's plus "/" and its name.
  static std::expected<void, DuplicateAnalysisError> walkSnapshot(const std::string& rootPath,
                                                                  const IndexNode& snapshot,
                                                                  const SnapshotVisitor& visitor);

  // Decides what a reader failure means for the run: `cancelled` when the run was cancelled (the
  // check answers true now, or the reader itself noticed cancellation), so the run ends; nothing
  // otherwise, and the caller counts the failure as an issue.
  static std::expected<void, DuplicateAnalysisError> rethrowIfCancelled(DuplicateFileReaderError failure,
                                                                        const Cancellation& isCancelled);

  // --- Content verification ------------------------------------------------------------------

  // The groups of candidates whose content had equal digests for every range and whose metadata
  // was unchanged afterwards, in the order of their size groups (largest size first). Updates the
  // state's byte counters and issue counts.
  static std::expected<std::vector<Group>, DuplicateAnalysisError> verifyCandidates(
      AnalysisState& state, const DuplicateFileMetadataReading& metadataReader,
      const DuplicateContentReading& contentReader, const Cancellation& isCancelled, const ProgressHandler& progress,
      const DuplicateDigestWorkers& workers = DuplicateDigestWorkers::callerOnly());

  // Candidates grouped by logical size, groups of one dropped, largest size first.
  static std::vector<Group> sizeGroups(const AnalysisState& state);

  // Head sample, tail sample, then the middle in verification blocks, in file order; a file of at
  // most two samples is covered by the samples alone. Nothing for an empty size.
  static std::vector<DuplicateVerificationRange> verificationRanges(std::int64_t logicalBytes,
                                                                    const DuplicateAnalysisConfiguration& configuration);

  // --- Physical extent sharing ---------------------------------------------------------------

  // The group's shared and reclaimable physical bytes, or nothing (counted as unattributed) when a
  // member's extents cannot be read or do not add up to its allocation.
  static std::expected<std::optional<DuplicatePhysicalAllocation>, DuplicateAnalysisError> physicalAllocation(
      const Group& group, const DuplicateExtentReading& extentReader, const Cancellation& isCancelled,
      AnalysisState& state);
  // The same with the members' extents already read (or read on demand) by `extentsOf`.
  static std::expected<std::optional<DuplicatePhysicalAllocation>, DuplicateAnalysisError> physicalAllocation(
      const Group& group, const MemberExtents& extentsOf, const Cancellation& isCancelled, AnalysisState& state);

  // One file's extents sorted by device and offset, touching or overlapping ones merged;
  // metadataUnavailable for an extent on another device, with a negative offset, an empty length
  // or an end past Int64.
  static std::expected<std::vector<DuplicatePhysicalExtent>, DuplicateFileReaderError> mergedExtents(
      std::vector<DuplicatePhysicalExtent> extents, std::uint64_t deviceID);

  // A start (+1) and an end (-1) event per extent, sorted by device, then position.
  static std::vector<DuplicateExtentEvent> extentEvents(
      const std::vector<std::vector<DuplicatePhysicalExtent>>& mergedExtentsOfMembers);

  struct ExtentSweep {
    std::int64_t unionBytes = 0;   // covered by at least one extent
    std::int64_t sharedBytes = 0;  // covered by at least two
    friend bool operator==(const ExtentSweep&, const ExtentSweep&) = default;
  };
  // Nothing when a sum overflows.
  static std::optional<ExtentSweep> sweepExtentEvents(const std::vector<DuplicateExtentEvent>& events);

  // --- Result assembly -----------------------------------------------------------------------

  struct UpperBound {
    std::int64_t bytes = 0;
    bool overflowed = false;
    friend bool operator==(const UpperBound&, const UpperBound&) = default;
  };
  // All members' allocations (negative as 0) but the smallest; 0 for empty files.
  static UpperBound allocatedBytesUpperBound(const Group& group, const AnalysisState& state);

  // Larger reclaimable figure (the exact one where known), then more members, then larger size,
  // then the first member's path in ascending order.
  static bool resultRowPrecedes(const DuplicateResultRow& first, const DuplicateResultRow& second,
                                const AnalysisState& state);

  // Adds `observation` to `retained` unless that path is already there, keeping the
  // maximumPathsPerObject smallest paths within the shared byte budget. False when the path was
  // refused for lack of budget.
  static bool retainPathObservation(std::vector<DuplicatePathObservation>& retained,
                                    DuplicatePathObservation observation, std::int64_t& retainedPathBytes,
                                    const DuplicateAnalysisConfiguration& configuration);

  // The order of paths (and names) wherever the engine sorts: code points of the canonically
  // composed forms, then bytes, so that the order is total.
  static bool pathPrecedes(std::string_view first, std::string_view second);
};

}  // namespace quorrel
