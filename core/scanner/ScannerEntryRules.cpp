/*
 * Settles an entry by testing exclusion, then kind, then device, and hands the walk that decision
 * either as a bare root device number or as a callback into settlement().
 */
#include "core/scanner/ScannerEntryRules.h"

#include <utility>

namespace quorrel {

ScannerEntryRules::ScannerEntryRules(std::shared_ptr<const ExclusionRules> exclusions,
                                     std::optional<std::uint64_t> rootDeviceID, DeviceHook deviceHook)
    : exclusions_(std::move(exclusions)), rootDeviceID_(rootDeviceID), deviceHook_(std::move(deviceHook)) {}

ScanFilesystemBoundary ScannerEntryRules::boundary(std::string_view path, std::uint64_t device) const {
  const std::optional<std::uint64_t> deviceID = deviceHook_ ? deviceHook_(path) : std::optional(device);
  // Both numbers must be known before they are dereferenced below; two unknown devices do not
  // count as a match.
  if (!deviceID || !rootDeviceID_) {
    return ScanFilesystemBoundary::identityUnavailable;
  }
  return *deviceID == *rootDeviceID_ ? ScanFilesystemBoundary::sameFilesystem
                                     : ScanFilesystemBoundary::differentFilesystem;
}

EntrySettlement ScannerEntryRules::settlement(std::string_view path, const struct stat& statBuffer) const {
  if (isExcluded(path)) {
    return {};
  }
  if (kind(statBuffer) == NodeKind::directory) {
    // With root device 5, a directory on device 7 gets false here, and so does one whose device is
    // unknown.
    return EntrySettlement::directory(boundary(path, statBuffer) == ScanFilesystemBoundary::sameFilesystem, statBuffer);
  }
  return EntrySettlement::leaf();
}

EntrySettlePolicy ScannerEntryRules::policy(std::shared_ptr<const ScannerEntryRules> rules) {
  // Predicates and the hook need the path, and an unknown root device leaves nothing to compare
  // with, so any of them forces the callback.
  if (rules->exclusions_->predicates().empty() && !rules->deviceHook_ && rules->rootDeviceID_) {
    return EntrySettlePolicy::plain(*rules->rootDeviceID_);  // what settlement() gives then, without a call
  }
  return [rules = std::move(rules)](std::string_view path, const struct stat& statBuffer) {
    return rules->settlement(path, statBuffer);
  };
}

}  // namespace quorrel
