#include "core/scanner/ScanRecord.h"

namespace quorrel {
namespace {

constexpr std::uint8_t kLogicalSize = 0;
constexpr std::uint8_t kAllocatedSizeUnknown = 1;
constexpr std::uint8_t kAllocatedSize = 3;

}  // namespace

ScanRecord ScanRecord::make(std::string path, std::int64_t logicalSize, Timestamp mtime, NodeKind kind,
                            std::optional<HardlinkID> hardlink, SharedItemMetadata metadata,
                            FilesystemMetadataCaptureDisposition metadataCaptureDisposition,
                            std::optional<ScanFilesystemBoundary> filesystemBoundary, bool prefersAllocatedSize,
                            std::optional<std::int64_t> allocatedSize, ScanFileLinkMultiplicity fileLinkMultiplicity) {
  ScanRecord record;
  record.path = std::move(path);
  record.assign(logicalSize, mtime, kind, hardlink, std::move(metadata), metadataCaptureDisposition, filesystemBoundary,
                prefersAllocatedSize, allocatedSize, fileLinkMultiplicity);
  return record;
}

void ScanRecord::assign(std::int64_t logicalSize, Timestamp modificationTime, NodeKind itemKind,
                        std::optional<HardlinkID> identity, SharedItemMetadata itemMetadata,
                        FilesystemMetadataCaptureDisposition disposition,
                        std::optional<ScanFilesystemBoundary> boundary, bool prefersAllocatedSize,
                        std::optional<std::int64_t> allocatedSize, ScanFileLinkMultiplicity fileLinkMultiplicity) {
  std::uint8_t sizeMode = kLogicalSize;
  storedSize = logicalSize;
  if (prefersAllocatedSize) {
    sizeMode = allocatedSize ? kAllocatedSize : kAllocatedSizeUnknown;
    storedSize = allocatedSize.value_or(logicalSize);
  }
  mtime = modificationTime;
  kind = itemKind;
  hardlink = identity;
  metadata = std::move(itemMetadata);
  metadataCaptureDisposition = disposition;
  filesystemBoundary = boundary;
  packedFlags = static_cast<std::uint8_t>(sizeMode + 4 * static_cast<std::uint8_t>(fileLinkMultiplicity));
}

bool operator==(const ScanRecord& left, const ScanRecord& right) {
  const bool sameMetadata = left.metadata == nullptr || right.metadata == nullptr ? left.metadata == right.metadata
                                                                                  : *left.metadata == *right.metadata;
  return left.path == right.path && left.storedSize == right.storedSize && left.mtime == right.mtime &&
         left.kind == right.kind && left.hardlink == right.hardlink && sameMetadata &&
         left.metadataCaptureDisposition == right.metadataCaptureDisposition &&
         left.filesystemBoundary == right.filesystemBoundary && left.packedFlags == right.packedFlags;
}

}  // namespace quorrel
