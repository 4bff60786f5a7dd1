/*
 * Builds the metadata records that stores and snapshots share. capture() turns one stat result, or
 * just a path, into a record and caps wide numbers to fit the record's fields, while rebound()
 * gives a record another root identity by copying it. The two raw-value functions turn coded
 * numbers back into enum values and refuse unknown ones.
 */
#include "core/index/metadata/FilesystemItemMetadata.h"

#include <algorithm>
#include <limits>

namespace quorrel {
namespace {

// A date of exactly the epoch is what a file system reports when it keeps no such date.
std::optional<Timestamp> recordedDate(const std::optional<Timestamp>& date) {
  // Dates before the epoch have a negative count and are kept.
  if (!date || date->time_since_epoch().count() == 0) {
    return std::nullopt;
  }
  return date;
}

}  // namespace

std::optional<FilesystemItemResidency> filesystemItemResidencyFromRawValue(std::uint8_t raw) noexcept {
  // 0 and numbers from 3 up give no value; a new enumerator must be added to this check too.
  if (raw == 1 || raw == 2) {
    return static_cast<FilesystemItemResidency>(raw);
  }
  return std::nullopt;
}

std::optional<FilesystemMetadataCompleteness> filesystemMetadataCompletenessFromRawValue(std::uint8_t raw) noexcept {
  if (raw == 1 || raw == 2) {
    return static_cast<FilesystemMetadataCompleteness>(raw);
  }
  return std::nullopt;
}

// Residency stays absent with or without a stat, and with a stat the path is not stored.
std::shared_ptr<const FilesystemItemMetadata> FilesystemItemMetadata::capture(const FileStat* stat,
                                                                              std::string_view path, NodeKind kind,
                                                                              SharedRootIdentity rootIdentity,
                                                                              std::uint64_t observationGeneration) {
  auto record = std::make_shared<FilesystemItemMetadata>();
  record->identity.sharedRootIdentity = std::move(rootIdentity);
  record->identity.observationGeneration = observationGeneration;
  if (stat == nullptr) {
    record->identity.fallbackPath = std::string(path);
    record->completeness = FilesystemMetadataCompleteness::partial;
    return record;
  }
  // Linux keeps no inode generation: the identity's generation stays absent.
  record->identity.device = stat->device;
  record->identity.inode = stat->inode;
  constexpr auto kLargestSize = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // An unsigned size above the signed maximum would turn negative in the cast, so it is capped
  // first.
  record->logicalSize = kind == NodeKind::directory ? 0 : static_cast<std::int64_t>(std::min(stat->size, kLargestSize));
  record->creationDate = recordedDate(stat->birthTime);
  record->accessDate = recordedDate(stat->accessTime);
  record->linkCount = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(stat->linkCount, std::numeric_limits<std::uint32_t>::max()));
  // A regular file's mode of octal 0100644 is kept as 0644.
  record->permissions = static_cast<std::uint16_t>(stat->mode & 07777);
  record->completeness = FilesystemMetadataCompleteness::complete;
  return record;
}

std::shared_ptr<const FilesystemItemMetadata> FilesystemItemMetadata::rebound(
    const std::shared_ptr<const FilesystemItemMetadata>& record, const SharedRootIdentity& rootIdentity) {
  // Compares the instances, not the root text: an equal root held by another instance still leads
  // to a copy.
  if (record->identity.sharedRootIdentity == rootIdentity) {
    return record;
  }
  auto copy = std::make_shared<FilesystemItemMetadata>(*record);
  copy->identity.sharedRootIdentity = rootIdentity;
  return copy;
}

}  // namespace quorrel
