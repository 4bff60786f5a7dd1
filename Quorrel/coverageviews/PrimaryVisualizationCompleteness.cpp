#include "Quorrel/coverageviews/PrimaryVisualizationCompleteness.h"

#include <algorithm>

namespace quorrel {
namespace {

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

CompletenessState foldedCompletenessState(const std::vector<CompletenessAssessment>& picked) {
  CompletenessState state = picked.front().state();
  for (auto it = picked.begin() + 1; it != picked.end(); ++it) {
    switch (it->state()) {
      case CompletenessState::complete: break;
      case CompletenessState::partial:
      case CompletenessState::estimated:
        if (state != CompletenessState::unavailable) {
          state = it->state();
        }
        break;
      case CompletenessState::unavailable: state = CompletenessState::unavailable; break;
    }
  }
  return state;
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
    if (found == assessments.end()) {
      result.state = CompletenessState::unavailable;
      result.assessments.clear();
      result.unavailableDetail = std::string(missingSubjectText);
      return result;
    }
    result.assessments.push_back(*found);
  }
  if (visualization == VisualizationKind::leaderboard && isFilteredLeaderboard) {
    result.state = CompletenessState::unavailable;
    result.unavailableDetail = std::string(filteredLeaderboardText);
    return result;
  }
  result.state = foldedCompletenessState(result.assessments);
  return result;
}

}  // namespace quorrel
