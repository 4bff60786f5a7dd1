#include "Quorrel/storage/StorageEvidenceDetails.h"

#include <algorithm>

#include "platform/text/LocalizedInteger.h"

namespace quorrel {
namespace {

std::string evidencePlural(std::int64_t count, std::string_view singular, std::string_view plural) {
  return std::string(count == 1 ? singular : plural);
}

StorageBoundaryDetailsPresentation boundaryDetails(const std::optional<ScanCoverageSnapshot>& coverage,
                                                   ScanCoverageBoundaryReason reason) {
  StorageBoundaryDetailsPresentation presentation;
  if (!coverage) {
    return presentation;
  }
  const ScanFilesystemBoundaryCoverage& counts = coverage->filesystemBoundaryCoverage();
  presentation.observedCount = std::max<std::int64_t>(
      reason == ScanCoverageBoundaryReason::mountBoundary ? counts.mountBoundaryCount : counts.identityUnavailableCount,
      0);
  if (const auto& report = coverage->filesystemBoundaryReport()) {
    presentation.reportIsAvailable = true;
    for (const ScanFilesystemBoundaryObservation& observation : report->observations) {
      if (observation.reason == reason) {
        presentation.locations.push_back(observation);
      }
    }
  }
  presentation.omittedCount =
      std::max<std::int64_t>(presentation.observedCount - static_cast<std::int64_t>(presentation.locations.size()), 0);
  return presentation;
}

constexpr std::string_view kBoundaryCountOnly =
    "This scan retained only the boundary count. Scan again to collect the exact path.";

}  // namespace

StorageEvidenceSection storageEvidenceSection(std::string_view code) {
  if (code == "mount_boundary_count") {
    return StorageEvidenceSection::mountBoundary;
  }
  if (code == "nonzero_filesystem_identity_unavailable_boundary_count") {
    return StorageEvidenceSection::identityBoundary;
  }
  if (code == "nonzero_unreadable_count") {
    return StorageEvidenceSection::unreadable;
  }
  if (code == "nonzero_excluded_count") {
    return StorageEvidenceSection::exclusion;
  }
  return StorageEvidenceSection::none;
}

StorageBoundaryDetailsPresentation StorageBoundaryDetailsPresentation::mountBoundaries(
    const std::optional<ScanCoverageSnapshot>& coverage) {
  return boundaryDetails(coverage, ScanCoverageBoundaryReason::mountBoundary);
}

StorageBoundaryDetailsPresentation StorageBoundaryDetailsPresentation::identityBoundaries(
    const std::optional<ScanCoverageSnapshot>& coverage) {
  return boundaryDetails(coverage, ScanCoverageBoundaryReason::filesystemIdentityUnavailable);
}

std::string StorageBoundaryDetailsPresentation::mountLabel() const {
  return "Show " + localizedInteger(observedCount) + " boundary " + evidencePlural(observedCount, "path", "paths");
}

std::string StorageBoundaryDetailsPresentation::identityLabel() const {
  return "Show " + localizedInteger(observedCount) + " unverified " + evidencePlural(observedCount, "path", "paths");
}

std::string_view StorageBoundaryDetailsPresentation::mountEmptyMessage() const {
  return reportIsAvailable ? "No exact mount-boundary path was retained in the bounded report." : kBoundaryCountOnly;
}

std::string_view StorageBoundaryDetailsPresentation::identityEmptyMessage() const {
  return reportIsAvailable ? "No exact unidentified-boundary path was retained in the bounded report."
                           : kBoundaryCountOnly;
}

std::string StorageBoundaryDetailsPresentation::mountRowAccessibilityLabel(std::string_view path) {
  return "Mount boundary " + std::string(path) + ". Mounted filesystem; its contents were not scanned.";
}

std::string StorageBoundaryDetailsPresentation::identityRowAccessibilityLabel(std::string_view path) {
  return std::string(path) + ". " + std::string(identityDetail);
}

std::string_view StorageBoundaryDetailsPresentation::mountToggleHint(bool expanded) {
  return expanded ? "Hides the boundary paths" : "Shows the exact boundary paths where scanning stopped";
}

std::optional<std::string> StorageBoundaryDetailsPresentation::mountOmittedLine() const {
  if (omittedCount < 1 || !reportIsAvailable) {
    return std::nullopt;
  }
  return localizedInteger(omittedCount) + " additional mount-boundary " +
         evidencePlural(omittedCount, "path was", "paths were") + " not retained.";
}

std::optional<std::string> StorageBoundaryDetailsPresentation::omittedLine() const {
  if (omittedCount < 1) {
    return std::nullopt;
  }
  return localizedInteger(omittedCount) + " additional " + evidencePlural(omittedCount, "path was", "paths were") +
         " not retained.";
}

StorageUnreadableDetailsPresentation StorageUnreadableDetailsPresentation::of(
    const std::optional<ScanCoverageSnapshot>& coverage) {
  StorageUnreadableDetailsPresentation presentation;
  const std::int64_t count =
      coverage && coverage->bestKnownProgress() ? coverage->bestKnownProgress()->unreadableCount : 0;
  presentation.observedCount = std::max<std::int64_t>(count, 0);
  presentation.snapshot =
      UnreadableItemsSnapshot::make(coverage ? coverage->unreadableReport() : std::nullopt, count);
  presentation.omittedCount = presentation.observedCount;
  if (coverage && coverage->unreadableReport()) {
    presentation.observations = coverage->unreadableReport()->observations;
    presentation.omittedCount = coverage->unreadableReport()->omittedObservationCount;
    presentation.reportIsAvailable = true;
  }
  return presentation;
}

std::string StorageUnreadableDetailsPresentation::buttonTitle() const {
  return "View " + localizedInteger(observedCount) + " Unreadable " + evidencePlural(observedCount, "Item", "Items") +
         "\u2026";
}

std::string_view StorageUnreadableDetailsPresentation::buttonHelp(bool canShow) {
  return canShow ? "Unreadable Items \u2014 open the retained path list for this scan"
                 : "Unreadable Items \u2014 no retained path list is available";
}

StorageExclusionDetailsPresentation StorageExclusionDetailsPresentation::of(
    const std::optional<ScanCoverageSnapshot>& coverage, bool canRescan) {
  StorageExclusionDetailsPresentation presentation;
  presentation.canRescan = canRescan;
  if (!coverage) {
    return presentation;
  }
  if (coverage->bestKnownProgress()) {
    presentation.observedMatchCount = std::max<std::int64_t>(coverage->bestKnownProgress()->excludedCount, 0);
  }
  presentation.descriptors = coverage->exclusionDescriptors();
  presentation.undescribedRuleCount = std::max<std::int64_t>(coverage->undescribedExclusionRuleCount(), 0);
  return presentation;
}

std::string StorageExclusionDetailsPresentation::label() const {
  const auto count = static_cast<std::int64_t>(descriptors.size()) + undescribedRuleCount;
  return "Show " + std::to_string(count) + " active " + evidencePlural(count, "rule", "rules");
}

std::string StorageExclusionDetailsPresentation::matchedLine() const {
  return localizedInteger(observedMatchCount) +
         " paths matched during enumeration. A matched directory\u2019s unvisited descendants are not counted.";
}

std::string_view StorageExclusionDetailsPresentation::originText(ScanExclusionOrigin origin) {
  return origin == ScanExclusionOrigin::custom ? "Custom rule \u2014 editable in Settings"
                                               : "System rule \u2014 removable in Settings";
}

std::optional<std::string> StorageExclusionDetailsPresentation::undescribedLine() const {
  if (undescribedRuleCount < 1) {
    return std::nullopt;
  }
  return std::to_string(undescribedRuleCount) + " active " +
         evidencePlural(undescribedRuleCount, "rule has", "rules have") + " no display pattern.";
}

std::optional<std::string_view> StorageExclusionDetailsPresentation::noDescriptionsLine() const {
  if (!descriptors.empty() || undescribedRuleCount != 0) {
    return std::nullopt;
  }
  return "This scan retained the observed match count but no rule descriptions.";
}

std::string_view StorageExclusionDetailsPresentation::manageHelp(bool canOpenSettings) {
  return canOpenSettings ? "Opens Settings to add, remove, or reset active rules"
                         : "Settings routing isn\u2019t available in this context";
}

std::string_view StorageExclusionDetailsPresentation::rescanHelp() const {
  return canRescan ? "Starts a new scan of this volume so rule edits take effect"
                   : "Disabled \u2014 a scan is already running";
}

std::string_view StorageExclusionDetailsPresentation::rescanHint() const {
  return canRescan ? "Starts a new whole-volume scan" : "Unavailable while a scan is already in progress";
}

}  // namespace quorrel
