#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/preferences/VisualizationKind.h"
#include "core/coverage/CompletenessAssessment.h"
#include "core/coverage/CompletenessState.h"

namespace quorrel {

// The completeness chip of the visualisation on screen: how complete its figures are, from the
// assessments of the subjects it draws on, or why that cannot be said.
struct PrimaryVisualizationCompleteness {
  static constexpr std::string_view missingSubjectText =
      "Current evidence for every subject this visualization uses has not been published yet.";
  static constexpr std::string_view filteredLeaderboardText =
      "Filtered membership evidence has not been published for this result set.";

  VisualizationKind visualization = VisualizationKind::treemap;
  CompletenessState state = CompletenessState::unavailable;
  std::vector<CompletenessAssessment> assessments;
  std::optional<std::string> unavailableDetail;

  // Picks, for each subject `visualization` needs and in that order, the first given assessment
  // of it. A missing subject makes the chip unavailable without assessments; a filtered
  // leaderboard is unavailable with what was picked; otherwise the state is the most severe of
  // the picked ones.
  static PrimaryVisualizationCompleteness make(VisualizationKind visualization,
                                               const std::vector<CompletenessAssessment>& assessments,
                                               bool isFilteredLeaderboard);

  // One sentence on what the state means here, and the text a screen reader gives the chip.
  std::string summary() const;
  std::string accessibilityText() const;

  friend bool operator==(const PrimaryVisualizationCompleteness&, const PrimaryVisualizationCompleteness&) = default;
};

}  // namespace quorrel
