#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/coverageviews/ScanCoveragePresentation.h"
#include "Quorrel/coverageviews/UnreadableItemsSnapshot.h"

namespace quorrel {

// A coverage report made ready to show: the words and symbol of each severity, labels for a
// screen reader, the boundary paths with their explanations and the unreadable counts and rows.
// The coverage view shows nothing that is not in here.
struct ScanCoverageViewState {
  struct Fact {
    ScanCoverageFact::ID id = ScanCoverageFact::ID::scannedRoot;
    std::string label;
    std::string value;
    std::optional<std::string> detail;
    ScanCoverageSeverity severity = ScanCoverageSeverity::satisfactory;
    std::string severitySystemImage;
    std::string accessibilityLabel;

    friend bool operator==(const Fact&, const Fact&) = default;
  };

  struct Remediation {
    ScanCoverageRemediation::ID id = ScanCoverageRemediation::ID::waitForCompletion;
    std::string title;
    std::string detail;
    std::string accessibilityLabel;

    friend bool operator==(const Remediation&, const Remediation&) = default;
  };

  struct FilesystemBoundaryLocation {
    std::string path;
    std::string detail;
    bool isMountedFilesystem = false;

    friend bool operator==(const FilesystemBoundaryLocation&, const FilesystemBoundaryLocation&) = default;
  };

  std::string title;
  std::string summary;
  ScanCoverageSeverity severity = ScanCoverageSeverity::informational;
  std::string severityLabel;
  std::string severitySystemImage;
  std::string summaryAccessibilityLabel;
  std::vector<Fact> facts;
  std::vector<Remediation> remediation;
  std::vector<FilesystemBoundaryLocation> filesystemBoundaryLocations;
  std::int64_t filesystemBoundaryObservedCount = 0;  // from the coverage counts, not the report
  std::int64_t filesystemBoundaryOmittedCount = 0;
  bool filesystemBoundaryReportIsAvailable = false;
  std::vector<UnreadableItemsSnapshot::Row> unreadableLocations;
  std::int64_t unreadableObservedCount = 0;
  std::int64_t expectedSystemUnreadableCount = 0;
  std::int64_t otherUnreadableCount = 0;
  std::int64_t unreadableOmittedCount = 0;
  bool unreadableReportIsAvailable = false;

  static ScanCoverageViewState make(const ScanCoveragePresentation& presentation);

  // What the unreadable-items button hands on: the unreadable fields, negative counts as 0.
  UnreadableItemsSnapshot unreadableItemsSnapshot() const;

  friend bool operator==(const ScanCoverageViewState&, const ScanCoverageViewState&) = default;
};

// "No observed gaps", "Information", "Review suggested", "Coverage warning".
std::string_view coverageSeverityLabel(ScanCoverageSeverity severity);
std::string_view coverageSeveritySymbol(ScanCoverageSeverity severity);

}  // namespace quorrel
