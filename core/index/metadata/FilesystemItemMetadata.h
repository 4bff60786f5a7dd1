#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/index/metadata/FilesystemItemIdentity.h"
#include "core/index/records/NodeKind.h"
#include "platform/fs/FileStat.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// Whether an item's data is on this machine. The numbers are its stable coded form.
enum class FilesystemItemResidency : std::uint8_t { resident = 1, offline = 2 };

// Whether a metadata record was read from the file system (complete) or only the path was known.
// The numbers are its stable coded form.
enum class FilesystemMetadataCompleteness : std::uint8_t { partial = 1, complete = 2 };

std::optional<FilesystemItemResidency> filesystemItemResidencyFromRawValue(std::uint8_t raw) noexcept;
std::optional<FilesystemMetadataCompleteness> filesystemMetadataCompletenessFromRawValue(std::uint8_t raw) noexcept;

// Optional per-item metadata kept beside the index tree. Records never change after they are
// made; they are shared by reference between stores, snapshots and scan records.
struct FilesystemItemMetadata {
  FilesystemItemIdentity identity;
  std::optional<std::int64_t> logicalSize;  // 0 for directories
  std::optional<Timestamp> creationDate;
  std::optional<Timestamp> accessDate;
  std::optional<std::uint32_t> linkCount;
  std::optional<std::uint16_t> permissions;  // mode & 07777: no file-type bits
  std::optional<FilesystemItemResidency> residency;
  FilesystemMetadataCompleteness completeness = FilesystemMetadataCompleteness::partial;

  // The record of an item described by `stat` (complete, keyed by device and inode), or, with
  // no stat, a partial record keyed by `path` within `observationGeneration`.
  static std::shared_ptr<const FilesystemItemMetadata> capture(const FileStat* stat, std::string_view path,
                                                               NodeKind kind, SharedRootIdentity rootIdentity,
                                                               std::uint64_t observationGeneration);

  // `record` itself when it already carries that very root identity instance, else a copy that
  // does; so filing records of a store's own root allocates nothing.
  static std::shared_ptr<const FilesystemItemMetadata> rebound(
      const std::shared_ptr<const FilesystemItemMetadata>& record, const SharedRootIdentity& rootIdentity);

  friend bool operator==(const FilesystemItemMetadata&, const FilesystemItemMetadata&) = default;
};

using SharedItemMetadata = std::shared_ptr<const FilesystemItemMetadata>;

}  // namespace quorrel
