/*
 * Turns the path and stat of a walked entry into a record and a settlement while adding up the
 * scan's counts. make() settles exclusion first and passes the remaining entries to fill(), which
 * can also be called directly on a record that already holds its path. The counts, the metadata
 * observations and the linked files met carry over from one entry to the next without a lock here,
 * so calls on one maker have to come one at a time.
 */
#include "core/scanner/ScanRecordMaker.h"

#include <limits>

#include "core/index/metadata/FilesystemItemMetadata.h"
#include "core/scanner/FileSizePolicy.h"

namespace quorrel {

ScanRecordMaker::ScanRecordMaker(std::shared_ptr<const ScannerEntryRules> rules,
                                 FilesystemMetadataCapturePolicy capturePolicy, std::int64_t metadataItemOffset,
                                 SharedRootIdentity metadataRootIdentity, std::uint64_t metadataObservationGeneration)
    : rules_(std::move(rules)),
      capturePolicy_(capturePolicy),
      metadataItemOffset_(metadataItemOffset),
      metadataRootIdentity_(std::move(metadataRootIdentity)),
      metadataObservationGeneration_(metadataObservationGeneration) {}

ScanRecordMaker::Made ScanRecordMaker::make(std::string&& path, const struct stat& statBuffer,
                                            const std::optional<EntrySettlement>& presettled) {
  Made made;
  // For a presettled entry, tracksCompletion being false is what marks it excluded. Otherwise the
  // rules test the path, which has to happen before it is moved into the record.
  const bool excluded = presettled ? !presettled->tracksCompletion : rules_->isExcluded(path);
  if (excluded) {
    countExcluded();
    return made;
  }
  ScanRecord& record = made.record.emplace();
  record.path = std::move(path);
  // The path is in place before this call because fill() reads record.path for the boundary test
  // and the metadata. A presettled directory that is not to be descended passes false, so its
  // boundary is still compared and counted.
  const ScanFilesystemBoundary comparison =
      fill(record, KeptStat::of(statBuffer), presettled && presettled->descend);
  if (presettled) {
    made.settlement = *presettled;
  } else {
    // Only a clear match with the root's file system passes true here; an unavailable identity
    // counts against the directory just as a different file system does.
    made.settlement = record.kind == NodeKind::directory
                          ? EntrySettlement::directory(comparison == ScanFilesystemBoundary::sameFilesystem, statBuffer)
                          : EntrySettlement::leaf();
  }
  return made;
}

ScanFilesystemBoundary ScanRecordMaker::fill(ScanRecord& record, const KeptStat& stat, bool descended) {
  // Each field is written where it is worked out: a record filled for every entry through
  // temporaries took the producer's longest stall, copying them over.
  const NodeKind kind = ScannerEntryRules::kind(stat.mode);
  record.kind = kind;
  record.mtime = stat.modificationTime();
  // Has to follow the write of record.kind, which the capture reads.
  observeMetadata(record, stat);
  ScanFilesystemBoundary comparison = ScanFilesystemBoundary::sameFilesystem;
  if (kind == NodeKind::directory) {
    comparison = descended ? ScanFilesystemBoundary::sameFilesystem : rules_->boundary(record.path, stat.device);
    // The record may be written over in place, so a boundary left by an earlier entry is cleared.
    // It stays absent for a directory on the root's file system too; just the two counted outcomes
    // are noted.
    record.filesystemBoundary.reset();
    if (comparison == ScanFilesystemBoundary::differentFilesystem) {
      counts_.mountBoundaries += 1;
      record.filesystemBoundary = comparison;
    } else if (comparison == ScanFilesystemBoundary::identityUnavailable) {
      counts_.identityUnavailable += 1;
      record.filesystemBoundary = comparison;
    }
    record.hardlink = HardlinkID{stat.device, stat.inode};
    // A directory carries size 0 in mode 0 and returns here, so it adds to neither filesSeen nor
    // bytesSeen.
    record.setSize(0, false, std::nullopt, ScanFileLinkMultiplicity::unknown);
    return comparison;
  }
  record.filesystemBoundary.reset();
  const std::int64_t size = FileSizePolicy::allocatedSize(stat);
  ScanFileLinkMultiplicity multiplicity = ScanFileLinkMultiplicity::unknown;
  bool isRepeatedLink = false;
  if (kind == NodeKind::file) {
    record.hardlink = HardlinkID{stat.device, stat.inode};
    multiplicity = stat.linkCount == 0   ? ScanFileLinkMultiplicity::unknown
                   : stat.linkCount == 1 ? ScanFileLinkMultiplicity::single
                                         : ScanFileLinkMultiplicity::multiple;
    // The identity is remembered at a file's first name, so a later name finds it in the set and
    // becomes a repeated link. The order of the walk therefore decides which name carries the
    // logical size.
    if (const auto linkedIdentity = FileSizePolicy::hardlinkID(stat)) {
      isRepeatedLink = !seenHardlinks_.insert(*linkedIdentity);
    }
  } else {
    record.hardlink.reset();
  }
  // A further name of a multiply linked file carries its allocated size but adds none.
  record.setSize(isRepeatedLink ? 0 : size, isRepeatedLink, isRepeatedLink ? std::optional(size) : std::nullopt,
                 multiplicity);
  // For a file of 8192 allocated bytes with two names, the first is stored in mode 0 with logical
  // size 8192, the second in mode 3 with logical size 0 and allocated size 8192. filesSeen rises
  // by 2, bytesSeen by 8192 once.
  counts_.filesSeen += 1;
  // Each size is capped, but a file system may report any number of huge items.
  if (!isRepeatedLink && __builtin_add_overflow(counts_.bytesSeen, size, &counts_.bytesSeen)) {
    counts_.bytesSeen = std::numeric_limits<std::int64_t>::max();
  }
  return comparison;
}

void ScanRecordMaker::captureMetadata(ScanRecord& record, const KeptStat& stat, std::int64_t observationsBefore) {
  // The offset counts against the same budget as this maker's own observations. With a maximum of
  // 100 and an offset of 90, the observations numbered 0 to 9 are captured; the next has 90 + 10
  // >= 100 and gets no metadata.
  if (capturePolicy_.type == FilesystemMetadataCapturePolicy::Type::bounded &&
      metadataItemOffset_ + observationsBefore >= capturePolicy_.maximumItems) {
    return setNoMetadata(record, FilesystemMetadataCaptureDisposition::budgetExceeded);
  }
  FileStat fileStat;
  stat.writeTo(fileStat);
  record.metadata = FilesystemItemMetadata::capture(&fileStat, record.path, record.kind, metadataRootIdentity_,
                                                    metadataObservationGeneration_);
  record.metadataCaptureDisposition = FilesystemMetadataCaptureDisposition::captured;
}

}  // namespace quorrel
