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
  const bool excluded = presettled ? !presettled->tracksCompletion : rules_->isExcluded(path);
  if (excluded) {
    counts_.excluded += 1;
    return made;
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
                                                  : rules_->boundary(path, statBuffer);
    if (comparison == ScanFilesystemBoundary::differentFilesystem) {
      counts_.mountBoundaries += 1;
      boundary = comparison;
    } else if (comparison == ScanFilesystemBoundary::identityUnavailable) {
      counts_.identityUnavailable += 1;
      boundary = comparison;
    }
    hardlink = HardlinkID::fromStat(statBuffer);
    made.settlement = presettled ? *presettled : ScannerEntryRules::directorySettlement(comparison, statBuffer);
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
    made.settlement = presettled ? *presettled : ScannerEntryRules::leafSettlement();
  }

  const FileStat fileStat = FileStat::fromStat(statBuffer);
  auto [metadata, disposition] = observeMetadata(path, kind, fileStat);

  // A further name of a multiply linked file carries its allocated size but adds none.
  made.record = ScanRecord::make(std::move(path), isRepeatedLink ? 0 : size, fileStat.modificationTime, kind, hardlink,
                                 std::move(metadata), disposition, boundary, isRepeatedLink,
                                 isRepeatedLink ? std::optional(size) : std::nullopt, multiplicity);
  if (kind != NodeKind::directory) {
    counts_.filesSeen += 1;
    // Each size is capped, but a file system may report any number of huge items.
    if (!isRepeatedLink && __builtin_add_overflow(counts_.bytesSeen, size, &counts_.bytesSeen)) {
      counts_.bytesSeen = std::numeric_limits<std::int64_t>::max();
    }
  }
  return made;
}

std::pair<SharedItemMetadata, FilesystemMetadataCaptureDisposition> ScanRecordMaker::observeMetadata(
    std::string_view path, NodeKind kind, const FileStat& fileStat) {
  const std::int64_t observationsBefore = metadataObservationCount_++;
  switch (capturePolicy_.type) {
    case FilesystemMetadataCapturePolicy::Type::disabled:
      return {nullptr, FilesystemMetadataCaptureDisposition::policyDisabled};
    case FilesystemMetadataCapturePolicy::Type::bounded:
      if (metadataItemOffset_ + observationsBefore >= capturePolicy_.maximumItems) {
        return {nullptr, FilesystemMetadataCaptureDisposition::budgetExceeded};
      }
      break;
    case FilesystemMetadataCapturePolicy::Type::unbounded: break;
  }
  return {FilesystemItemMetadata::capture(&fileStat, path, kind, metadataRootIdentity_, metadataObservationGeneration_),
          FilesystemMetadataCaptureDisposition::captured};
}

}  // namespace quorrel
