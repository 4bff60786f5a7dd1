/*
 * Turns one storage reading into the text of its card, and words the reason given when no
 * proportional bar can be drawn. StorageMetricCardContent::of looks up the reading and its
 * description by kind, and takes the label from storageMetricLabel with the result's scan scope.
 * Nothing is kept between calls.
 */
#include "Quorrel/storage/StorageMetricCardContent.h"

#include "platform/format/ByteCountFormatter.h"

namespace quorrel {
namespace {

// Passes the field for a kind on unchanged, so an absent reading stays nullopt and does not turn
// into zero.
std::optional<std::int64_t> metricCardReading(StorageMetricKind kind, const StorageAccountingResult& result) {
  switch (kind) {
    case StorageMetricKind::volumeCapacity: return result.totalCapacityBytes;
    case StorageMetricKind::scannedAllocated: return result.indexedAllocatedBytes;
    case StorageMetricKind::basicFree: return result.basicFreeBytes;
    case StorageMetricKind::estimatedPurgeable: return result.estimatedPurgeableBytes;
    case StorageMetricKind::opportunisticAvailable: return result.opportunisticAvailableBytes;
    case StorageMetricKind::residual: return result.systemSharedOrUnexplainedBytes;
  }
  return std::nullopt;
}

std::string_view metricCardDescription(StorageMetricKind kind, StorageAccountingScanScope scope) {
  switch (kind) {
    case StorageMetricKind::volumeCapacity: return "Used plus available space Linux reports for this disk";
    case StorageMetricKind::scannedAllocated: return "Reported allocations of files in this scan";
    case StorageMetricKind::basicFree: return "Capacity currently reported as free";
    case StorageMetricKind::estimatedPurgeable: return "Space Linux estimates it could reclaim if needed";
    case StorageMetricKind::opportunisticAvailable: return "Linux availability estimate for optional background work";
    // The only description that depends on the scope: after a folder scan the remainder also holds
    // files that were never visited.
    case StorageMetricKind::residual:
      return scope == StorageAccountingScanScope::wholeVolume
                 ? "May include filesystem metadata, shared extents, protected or unreadable data, and "
                   "snapshot-retained blocks; exact attribution is unavailable"
                 : "Includes storage outside the selected scan root; not an attribution of system data";
  }
  return "";
}

}  // namespace

StorageMetricCardContent StorageMetricCardContent::of(StorageMetricKind kind, const StorageAccountingResult& result) {
  // Presence decides, not size: a reading of 0 is formatted as a byte count with isUnavailable
  // false, while nullopt gives "Unavailable" and true.
  const std::optional<std::int64_t> reading = metricCardReading(kind, result);
  return {std::string(storageMetricLabel(kind, result.scanScope)),
          reading ? formatFileByteCount(*reading) : std::string(unavailableValue),
          std::string(metricCardDescription(kind, result.scanScope)), !reading};
}

// Consistency is tested before scope, so a folder scan with conflicting readings gets the conflict
// text, not the folder text.
std::string_view StorageAccountingBarUnavailable::reason(const StorageAccountingResult& result) {
  switch (result.consistency) {
    case StorageAccountingConsistency::inconsistent:
      return "The readings conflict, so drawing proportions would be misleading.";
    case StorageAccountingConsistency::indeterminate:
      return "At least one value required for the capacity identity is unavailable.";
    // Consistent readings can still lack a bar; the scope then picks the reason.
    case StorageAccountingConsistency::consistent: break;
  }
  return result.scanScope == StorageAccountingScanScope::wholeVolume
             ? "The unexplained remainder could not be established safely."
             : "The scan covers a selected folder, while capacity describes the entire volume.";
}

}  // namespace quorrel
