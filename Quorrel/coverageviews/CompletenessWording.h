#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/coverage/CompletenessAssessment.h"
#include "core/coverage/CompletenessReason.h"
#include "core/coverage/CompletenessScope.h"
#include "core/coverage/CompletenessState.h"
#include "core/coverage/CompletenessSubject.h"

namespace quorrel {

// The fixed English words of completeness: one text per case of every enumeration, so a new case
// fails to compile until it is worded.

std::string_view completenessStateTitle(CompletenessState state);

// The short form shown in evidence rows, and the form summary sentences use after a colon (lower
// case but for the two Watch clauses).
std::string_view completenessReasonTitle(CompletenessReason reason);
std::string_view completenessReasonClause(CompletenessReason reason);

std::string_view completenessSubjectName(CompletenessSubject subject);

// "Complete scan root", "Selected folder", "Active filter", or "Not established" without a scope.
std::string_view completenessScopeLabel(std::optional<CompletenessScope> scope);

// Clauses joined with "; " and titles joined with "; ", in list order; "" for an empty list.
std::string evidenceClauses(const std::vector<CompletenessReason>& reasons);
std::string reasonTitles(const std::vector<CompletenessReason>& reasons);

// The subjects' names joined with ", " in list order, a repeated subject named again.
std::string subjectNames(const std::vector<CompletenessAssessment>& assessments);
std::string subjectNames(const std::vector<CompletenessSubject>& subjects);

// How a chip draws a state: the symbol name and the palette tint it is drawn in. The primary
// chip (the main visualisation's) and the secondary chips use different sets.
enum class CompletenessTint { green, secondary, purple, orange, blue };
struct CompletenessChipLook {
  std::string_view symbol;
  CompletenessTint tint;

  friend bool operator==(const CompletenessChipLook&, const CompletenessChipLook&) = default;
};
CompletenessChipLook primaryChipLook(CompletenessState state);
CompletenessChipLook secondaryChipLook(CompletenessState state);

}  // namespace quorrel
