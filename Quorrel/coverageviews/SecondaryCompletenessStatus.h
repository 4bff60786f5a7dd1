#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Quorrel/coverageviews/SecondaryCompletenessSurface.h"
#include "core/coverage/CompletenessAssessment.h"
#include "core/coverage/CompletenessScope.h"

namespace quorrel {

// How complete the evidence behind one secondary surface is: the assessments of the subjects it
// needs reduced to one state, the reasons, the narrowest scope and what is missing.
struct SecondaryCompletenessStatus {
  SecondaryCompletenessSurface surface = SecondaryCompletenessSurface::coverage;
  CompletenessState state = CompletenessState::unavailable;
  std::vector<CompletenessReason> reasons;  // each once, by raw value
  std::optional<CompletenessScope> scope;   // absent when nothing was selected
  std::vector<CompletenessAssessment> assessments;
  std::vector<CompletenessSubject> missingSubjects;  // in the surface's order
  std::optional<std::string> unavailableDetail;      // set exactly when a subject is missing

  // Selects the assessments of the subjects `surface` needs, in list order (a repeated subject
  // kept twice); unavailable with the paired-evidence sentence when one of them has none.
  static SecondaryCompletenessStatus make(SecondaryCompletenessSurface surface,
                                          const std::vector<CompletenessAssessment>& assessments);

  std::string summary() const;
  std::string accessibilityText() const;

  friend bool operator==(const SecondaryCompletenessStatus&, const SecondaryCompletenessStatus&) = default;
};

// The subjects a surface's figures rest on, in the order they are reported.
std::vector<CompletenessSubject> requiredCompletenessSubjects(SecondaryCompletenessSurface surface);

// The most severe state (complete < estimated < partial < unavailable); unavailable for none.
CompletenessState combinedCompletenessState(const std::vector<CompletenessAssessment>& assessments);

}  // namespace quorrel
