/*
 * Turns the coverage assessments of a scan into the short verdict shown with a visualization. The
 * factory looks up an assessment for each subject the visualization depends on and merges their
 * states, or stops early with a fixed explanation when no verdict can be given. The text methods
 * then work only from that stored result: an early-exit explanation comes first, then the Growth
 * baseline wording, then a sentence chosen by the merged state.
 */
#include "Quorrel/coverageviews/PrimaryVisualizationCompleteness.h"

#include <algorithm>

#include "Quorrel/coverageviews/CompletenessWording.h"
#include "Quorrel/coverageviews/SecondaryCompletenessStatus.h"

namespace quorrel {
namespace {

// The first two subjects apply to every kind; the switch adds at most one more. Growth, for
// example, needs path enumeration, allocated bytes and baseline comparability, in that order, and
// make keeps this order in its result.
std::vector<CompletenessSubject> requiredCompletenessSubjects(VisualizationKind visualization) {
  using Subject = CompletenessSubject;
  std::vector<Subject> subjects{Subject::treePathEnumeration, Subject::indexedAllocatedBytes};
  switch (visualization) {
    case VisualizationKind::treemap: subjects.push_back(Subject::physicalCapacityAccounting); break;
    case VisualizationKind::heatmap: subjects.push_back(Subject::optionalMetadata); break;
    case VisualizationKind::growth: subjects.push_back(Subject::baselineComparability); break;
    case VisualizationKind::sunburst:
    case VisualizationKind::leaderboard:
    case VisualizationKind::columns: break;
  }
  return subjects;
}

}  // namespace

PrimaryVisualizationCompleteness PrimaryVisualizationCompleteness::make(
    VisualizationKind visualization, const std::vector<CompletenessAssessment>& assessments,
    bool isFilteredLeaderboard) {
  PrimaryVisualizationCompleteness result;
  result.visualization = visualization;
  for (CompletenessSubject subject : requiredCompletenessSubjects(visualization)) {
    const auto found = std::ranges::find_if(
        assessments, [subject](const CompletenessAssessment& assessment) { return assessment.subject() == subject; });
    // One missing subject voids the whole verdict. For Growth without a baseline assessment, two
    // assessments are already picked by now, so they are cleared to keep a partial list from
    // looking like the full evidence.
    if (found == assessments.end()) {
      result.state = CompletenessState::unavailable;
      result.assessments.clear();
      result.unavailableDetail = std::string(missingSubjectText);
      return result;
    }
    result.assessments.push_back(*found);
  }
  // Runs after the lookup, so a missing subject takes precedence over the filter text. The picked
  // assessments stay in the result here.
  if (visualization == VisualizationKind::leaderboard && isFilteredLeaderboard) {
    result.state = CompletenessState::unavailable;
    result.unavailableDetail = std::string(filteredLeaderboardText);
    return result;
  }
  // The list holds at least two assessments at this point, because every kind requires the two
  // common subjects.
  result.state = combinedCompletenessState(result.assessments);
  return result;
}

namespace {

bool completenessListsReason(const CompletenessAssessment& assessment, CompletenessReason reason) {
  return std::ranges::find(assessment.reasons(), reason) != assessment.reasons().end();
}

// The Growth sentence its starting scan's comparability decides, if it decides one.
std::optional<std::string> growthBaselineSummary(const std::vector<CompletenessAssessment>& assessments) {
  const auto baseline =
      std::ranges::find(assessments, CompletenessSubject::baselineComparability, &CompletenessAssessment::subject);
  if (baseline == assessments.end()) {
    return std::nullopt;
  }
  // The reasons are tested before the plain state, so a baseline listing both reasons gets this
  // sentence, and an unavailable baseline with a known reason gets that reason's wording.
  if (completenessListsReason(*baseline, CompletenessReason::baselineCoverageUnknown)) {
    return "The starting scan is from this location, but it does not record which items were included. Growth "
           "shows an estimated comparison.";
  }
  if (completenessListsReason(*baseline, CompletenessReason::baselineScopeMismatch)) {
    return "The saved starting scan does not match this scan location, so Growth comparison evidence is "
           "unavailable.";
  }
  if (baseline->state() == CompletenessState::unavailable) {
    return "No matching starting scan is available for this Growth comparison.";
  }
  // A baseline with neither reason that is still available decides nothing, and summary goes on to
  // the state wording.
  return std::nullopt;
}

}  // namespace

std::string PrimaryVisualizationCompleteness::summary() const {
  // Set only on the two early exits of make; it outranks everything else because it says why no
  // verdict exists.
  if (unavailableDetail) {
    return *unavailableDetail;
  }
  if (visualization == VisualizationKind::growth) {
    // Comes before the state switch, so a Growth view whose merged state is partial still reports
    // the baseline problem first.
    if (auto sentence = growthBaselineSummary(assessments)) {
      return *sentence;
    }
  }
  switch (state) {
    case CompletenessState::partial: return "Useful observed data is still shown, with the limits listed below.";
    case CompletenessState::estimated:
      // Only the treemap requires physical capacity accounting, so with a result from make this
      // sentence appears only there.
      if (std::ranges::any_of(assessments, [](const CompletenessAssessment& assessment) {
            return assessment.subject() == CompletenessSubject::physicalCapacityAccounting &&
                   completenessListsReason(assessment, CompletenessReason::apfsSharedExtentUncertainty);
          })) {
        return "Tile areas use indexed allocated bytes; physical capacity remains estimated because files may share "
               "blocks (reflinks).";
      }
      break;
    case CompletenessState::complete: return "All displayed primary subjects have complete evidence.";
    case CompletenessState::unavailable: break;
  }
  return "Evidence for this visualization is not available.";
}

std::string PrimaryVisualizationCompleteness::accessibilityText() const {
  // The list is empty after a missing subject, and the word "assessment" then fills the place of
  // the subject names.
  const std::string subjects = assessments.empty() ? std::string("assessment") : subjectNames(assessments);
  return std::string(visualizationTitle(visualization)) +
         " completeness: " + std::string(completenessStateTitle(state)) + ". " + subjects + ". " + summary();
}

}  // namespace quorrel
