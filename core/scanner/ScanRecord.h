#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/index/metadata/FilesystemItemMetadata.h"
#include "core/coverage/records/FilesystemMetadataCaptureDisposition.h"
#include "core/index/tree/HardlinkID.h"
#include "core/index/records/NodeKind.h"
#include "core/index/metadata/ScanFileLinkMultiplicity.h"
#include "core/scanner/ScanFilesystemBoundary.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// One scanned item as the scanner hands it on. It carries a single size; `packedFlags` says which:
//   bits 0-1  size mode: 0 the logical size (no allocated size asked for), 1 the logical size
//             (the allocated size was asked for but is unknown), 3 the allocated size; never 2
//   bits 2-3  the ScanFileLinkMultiplicity raw value
//   bit 4     set when the record lies in the folder of the record its scanner sent just before
//   bits 5-7  zero
// A record with bit 0 set adds no logical size of its own: a further name of a multiply linked
// file reports a logical size of 0 while still carrying the file's allocated size.
struct ScanRecord {
  static constexpr std::uint8_t logicalSizeMode = 0;
  static constexpr std::uint8_t unknownAllocatedSizeMode = 1;
  static constexpr std::uint8_t allocatedSizeMode = 3;
  static constexpr std::uint8_t inPreviousRecordsFolderFlag = 0b1'0000;

  std::string path;
  std::int64_t storedSize = 0;
  Timestamp mtime;
  NodeKind kind = NodeKind::file;
  std::optional<HardlinkID> hardlink;  // device and inode, when known
  SharedItemMetadata metadata;         // optional captured metadata
  FilesystemMetadataCaptureDisposition metadataCaptureDisposition = FilesystemMetadataCaptureDisposition::unavailable;
  std::optional<ScanFilesystemBoundary> filesystemBoundary;  // absent when not evaluated
  std::uint8_t packedFlags = 0;

  // Stores the allocated size when it was asked for and is known, else the logical size (an
  // allocated size given without being asked for is dropped), and packs the size mode and the
  // link multiplicity.
  static ScanRecord make(std::string path, std::int64_t logicalSize, Timestamp mtime, NodeKind kind,
                         std::optional<HardlinkID> hardlink, SharedItemMetadata metadata,
                         FilesystemMetadataCaptureDisposition metadataCaptureDisposition,
                         std::optional<ScanFilesystemBoundary> filesystemBoundary, bool prefersAllocatedSize,
                         std::optional<std::int64_t> allocatedSize, ScanFileLinkMultiplicity fileLinkMultiplicity);
  // Sets the stored size and packedFlags as make() does. Inline: done for every entry of a scan.
  void setSize(std::int64_t logicalSize, bool prefersAllocatedSize, std::optional<std::int64_t> allocatedSize,
               ScanFileLinkMultiplicity fileLinkMultiplicity) noexcept {
    std::uint8_t sizeMode = logicalSizeMode;
    storedSize = logicalSize;
    if (prefersAllocatedSize) {
      sizeMode = allocatedSize ? allocatedSizeMode : unknownAllocatedSizeMode;
      storedSize = allocatedSize.value_or(logicalSize);
    }
    packedFlags = static_cast<std::uint8_t>(sizeMode + 4 * static_cast<std::uint8_t>(fileLinkMultiplicity));
  }

  // The stored size in size mode 0, else 0.
  std::int64_t logicalSize() const noexcept { return (packedFlags & 0b01) == 0 ? storedSize : 0; }
  bool prefersAllocatedSize() const noexcept { return (packedFlags & 0b01) != 0; }
  // The stored size in size mode 3, else nothing.
  std::optional<std::int64_t> allocatedSize() const noexcept {
    return (packedFlags & 0b10) != 0 ? std::optional(storedSize) : std::nullopt;
  }
  // Bits 2-3; the unused value 3 reads as unknown.
  ScanFileLinkMultiplicity fileLinkMultiplicity() const noexcept {
    return scanFileLinkMultiplicityFromRawValue((packedFlags >> 2) & 0b11).value_or(ScanFileLinkMultiplicity::unknown);
  }

  // Whether the record's path is the previous record's folder and a name, as its scanner marks
  // it: true only of the record's place in that scanner's stream, so a consumer may take it only
  // while it inserts that stream in order. Cleared by setSize().
  bool isInPreviousRecordsFolder() const noexcept { return (packedFlags & inPreviousRecordsFolderFlag) != 0; }
  void markInPreviousRecordsFolder() noexcept { packedFlags |= inPreviousRecordsFolderFlag; }

  // Asks for the path's bytes ahead of their use, for a consumer a few records behind. The
  // scanner's thread wrote them, so read cold they come from another core's cache, record by
  // record: on a busy machine that wait was a fifth of the time a tree's builder spent inserting.
  void prefetchPath() const noexcept {
    for (std::size_t offset = 0; offset < path.size(); offset += 64) {
      __builtin_prefetch(path.data() + offset);
    }
  }

  // Field by field; metadata compares by value, not by reference. The folder mark is left out:
  // it says where the record stood in a stream, not what it describes.
  friend bool operator==(const ScanRecord& left, const ScanRecord& right);
};

}  // namespace quorrel
