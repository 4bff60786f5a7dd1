#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/coverageviews/ScanCoverageInput.h"

namespace quorrel {

// Writes a count with the user's digit grouping ("12,345").
using GroupedCountFormatter = std::function<std::string(std::int64_t)>;

// How much a coverage fact (or the report as a whole) calls for the user's attention, in order.
enum class ScanCoverageSeverity { satisfactory = 0, informational = 1, attention = 2, warning = 3 };

// One observed fact of a coverage report, identified by `id`.
struct ScanCoverageFact {
  enum class ID {
    scannedRoot,
    authorizedRoot,
    lifecycle,
    updateTier,
    coverageSource,
    accessScope,
    enumeration,
    filesystemBoundaries,
    unreadablePaths,
    exclusions,
    metadata,
    failure,
  };
  ID id = ID::scannedRoot;
  std::string label;
  std::string value;
  std::optional<std::string> detail;
  ScanCoverageSeverity severity = ScanCoverageSeverity::satisfactory;

  friend bool operator==(const ScanCoverageFact&, const ScanCoverageFact&) = default;
};

// One suggested next step, identified by `id`.
struct ScanCoverageRemediation {
  enum class ID {
    waitForCompletion,
    scanAgain,
    reviewScope,
    reviewUnreadableLocations,
    reviewExclusions,
    refreshSnapshot,
    enableMetadata,
    increaseMetadataBudget,
    retryMetadata,
  };
  ID id = ID::waitForCompletion;
  std::string title;
  std::string detail;

  friend bool operator==(const ScanCoverageRemediation&, const ScanCoverageRemediation&) = default;
};

// The coverage report of one scan in fixed words: what it read and what it missed, fact by fact,
// with an overall severity, one summary sentence and suggested next steps. No layout.
struct ScanCoveragePresentation {
  using Severity = ScanCoverageSeverity;
  enum class MetadataState { complete, pending, partial, disabled, budgetTruncated, unavailable };

  std::string title = "Scan coverage";
  Severity severity = Severity::informational;
  std::string summary;
  std::string accessibilitySummary;  // the summary, every fact's label and value, the actions
  MetadataState metadataState = MetadataState::unavailable;
  std::vector<ScanCoverageFact> facts;  // eleven, and the terminal issue when there is one
  std::vector<ScanCoverageRemediation> remediation;
  std::optional<ScanUnreadableReport> unreadableReport;
  ScanFilesystemBoundaryCoverage filesystemBoundaryCoverage;
  std::optional<ScanFilesystemBoundaryReport> filesystemBoundaryReport;
  std::int64_t observedUnreadableCount = 0;

  // Pure: the same input always gives the same report.
  static ScanCoveragePresentation make(const ScanCoverageInput& input, const GroupedCountFormatter& groupedCount);

  friend bool operator==(const ScanCoveragePresentation&, const ScanCoveragePresentation&) = default;
};

}  // namespace quorrel
