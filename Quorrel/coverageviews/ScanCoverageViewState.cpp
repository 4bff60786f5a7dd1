/*
 * Turns a finished coverage report into the strings, symbols and counts a view can show without
 * deciding anything itself. `make` runs through the report once: header words, facts, next steps,
 * boundary paths, and last the unreadable items, which it routes through UnreadableItemsSnapshot
 * so that the clamping and wording live in one place. `unreadableItemsSnapshot` goes the other way
 * and rebuilds such a snapshot from the stored fields. No state is shared between calls.
 */
#include "Quorrel/coverageviews/ScanCoverageViewState.h"

#include <algorithm>
#include <iterator>

namespace quorrel {

std::string_view coverageSeverityLabel(ScanCoverageSeverity severity) {
  switch (severity) {
    case ScanCoverageSeverity::satisfactory: return "No observed gaps";
    case ScanCoverageSeverity::informational: return "Information";
    case ScanCoverageSeverity::attention: return "Review suggested";
    case ScanCoverageSeverity::warning: return "Coverage warning";
  }
  // Reached only by a value outside the enum, since every named severity returns above; the symbol
  // function falls back to the same level.
  return "Information";
}

std::string_view coverageSeveritySymbol(ScanCoverageSeverity severity) {
  switch (severity) {
    case ScanCoverageSeverity::satisfactory: return "checkmark.circle.fill";
    case ScanCoverageSeverity::informational: return "info.circle.fill";
    case ScanCoverageSeverity::attention: return "exclamationmark.circle.fill";
    case ScanCoverageSeverity::warning: return "exclamationmark.triangle.fill";
  }
  return "info.circle.fill";
}

namespace {

ScanCoverageViewState::FilesystemBoundaryLocation coverageBoundaryLocation(
    const ScanFilesystemBoundaryObservation& observation) {
  // Only a mount boundary is singled out. Any other reason gets the identity wording, so a reason
  // added to the enum needs its own branch here.
  if (observation.reason == ScanCoverageBoundaryReason::mountBoundary) {
    return {observation.path, "Mounted filesystem \u2014 outside this scan's filesystem scope", true};
  }
  return {observation.path, "Filesystem identity unavailable \u2014 not traversed for safety", false};
}

}  // namespace

ScanCoverageViewState ScanCoverageViewState::make(const ScanCoveragePresentation& presentation) {
  ScanCoverageViewState state;
  state.title = presentation.title;
  state.summary = presentation.summary;
  state.severity = presentation.severity;
  state.severityLabel = coverageSeverityLabel(presentation.severity);
  state.severitySystemImage = coverageSeveritySymbol(presentation.severity);
  // Attention with the summary "Two gaps." reads "Scan coverage. Review suggested. Two gaps."; the
  // summary must bring its own full stop, as none is added.
  state.summaryAccessibilityLabel = state.title + ". " + state.severityLabel + ". " + state.summary;
  for (const ScanCoverageFact& fact : presentation.facts) {
    std::string label = fact.label + ": " + fact.value + ".";
    // Absent and empty details are treated alike here, so the label never ends in a stray space;
    // the detail field itself is copied unchanged.
    if (fact.detail && !fact.detail->empty()) {
      label += " " + *fact.detail;
    }
    state.facts.push_back({fact.id, fact.label, fact.value, fact.detail, fact.severity,
                           std::string(coverageSeveritySymbol(fact.severity)), std::move(label)});
  }
  for (const ScanCoverageRemediation& step : presentation.remediation) {
    state.remediation.push_back({step.id, step.title, step.detail, step.title + ". " + step.detail});
  }
  const ScanFilesystemBoundaryCoverage& boundaries = presentation.filesystemBoundaryCoverage;
  state.filesystemBoundaryObservedCount = boundaries.mountBoundaryCount + boundaries.identityUnavailableCount;
  state.filesystemBoundaryReportIsAvailable = presentation.filesystemBoundaryReport.has_value();
  // Without a report no boundary path can be listed, so every observed one counts as omitted: 2
  // mounts and 1 without identity give 3 observed and 3 omitted. With a report its own figure is
  // taken as it stands.
  state.filesystemBoundaryOmittedCount = presentation.filesystemBoundaryReport
                                             ? presentation.filesystemBoundaryReport->omittedObservationCount
                                             : state.filesystemBoundaryObservedCount;
  if (presentation.filesystemBoundaryReport) {
    std::ranges::transform(presentation.filesystemBoundaryReport->observations,
                           std::back_inserter(state.filesystemBoundaryLocations), coverageBoundaryLocation);
  }
  UnreadableItemsSnapshot unreadable =
      UnreadableItemsSnapshot::make(presentation.unreadableReport, presentation.observedUnreadableCount);
  state.unreadableLocations = std::move(unreadable.rows);
  state.unreadableObservedCount = unreadable.observedCount;
  state.expectedSystemUnreadableCount = unreadable.expectedSystemRestrictionCount;
  state.otherUnreadableCount = unreadable.otherCount;
  state.unreadableOmittedCount = unreadable.omittedCount;
  state.unreadableReportIsAvailable = unreadable.reportIsAvailable;
  return state;
}

UnreadableItemsSnapshot ScanCoverageViewState::unreadableItemsSnapshot() const {
  // The order must follow the field order of UnreadableItemsSnapshot: the four counts have the
  // same type, so a swap would still compile. Counts set by `make` are already at least 0; the
  // clamps matter for a state whose public fields were filled elsewhere.
  return {std::max<std::int64_t>(unreadableObservedCount, 0),
          std::max<std::int64_t>(expectedSystemUnreadableCount, 0),
          std::max<std::int64_t>(otherUnreadableCount, 0),
          std::max<std::int64_t>(unreadableOmittedCount, 0),
          unreadableReportIsAvailable,
          unreadableLocations};
}

}  // namespace quorrel
