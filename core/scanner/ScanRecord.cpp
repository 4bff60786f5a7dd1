/*
 * Builds a scan record from separately known values and compares two records by what they
 * describe. Building leaves the choice of size and all the packed bits to setSize(), so a record
 * made here packs exactly as one that is filled in place.
 */
#include "core/scanner/ScanRecord.h"

namespace quorrel {

ScanRecord ScanRecord::make(std::string path, std::int64_t logicalSize, Timestamp mtime, NodeKind kind,
                            std::optional<HardlinkID> hardlink, SharedItemMetadata metadata,
                            FilesystemMetadataCaptureDisposition metadataCaptureDisposition,
                            std::optional<ScanFilesystemBoundary> filesystemBoundary, bool prefersAllocatedSize,
                            std::optional<std::int64_t> allocatedSize, ScanFileLinkMultiplicity fileLinkMultiplicity) {
  ScanRecord record;
  record.path = std::move(path);
  record.mtime = mtime;
  record.kind = kind;
  record.hardlink = hardlink;
  record.metadata = std::move(metadata);
  record.metadataCaptureDisposition = metadataCaptureDisposition;
  record.filesystemBoundary = filesystemBoundary;
  // Overwrites packedFlags whole, so the new record starts without the folder mark. Logical 100
  // with a preferred allocated size of 4096 and a multiplicity raw value of 1 stores 4096 and
  // packs 3 + 4 * 1 = 7.
  record.setSize(logicalSize, prefersAllocatedSize, allocatedSize, fileLinkMultiplicity);
  return record;
}

bool operator==(const ScanRecord& left, const ScanRecord& right) {
  // Values are dereferenced only when both pointers are set; two nulls are equal, and a null never
  // equals a value.
  const bool sameMetadata = left.metadata == nullptr || right.metadata == nullptr ? left.metadata == right.metadata
                                                                                  : *left.metadata == *right.metadata;
  return left.path == right.path && left.storedSize == right.storedSize && left.mtime == right.mtime &&
         left.kind == right.kind && left.hardlink == right.hardlink && sameMetadata &&
         left.metadataCaptureDisposition == right.metadataCaptureDisposition &&
         left.filesystemBoundary == right.filesystemBoundary && (left.packedFlags & ~ScanRecord::inPreviousRecordsFolderFlag) == (right.packedFlags & ~ScanRecord::inPreviousRecordsFolderFlag);
}

}  // namespace quorrel
