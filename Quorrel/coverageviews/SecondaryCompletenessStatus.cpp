/*
 * Reduces a list of completeness assessments to one status for a surface and puts it into words.
 * `make` picks the assessments whose subjects the surface requires, notes the subjects that have
 * none, and derives reasons, scope and state from the picked ones alone. The text methods later
 * read those fields without going back to the evidence. The table of required subjects drives it
 * all: a subject added there makes its surface unavailable until an assessment for it is supplied.
 */
#include "Quorrel/coverageviews/SecondaryCompletenessStatus.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>

#include "Quorrel/coverageviews/CompletenessWording.h"

namespace quorrel {
namespace {

// Spelled out so that severity does not depend on the enum's declaration order; a value outside
// the enum ranks with the worst.
int completenessSeverityRank(CompletenessState state) {
  switch (state) {
    case CompletenessState::complete: return 0;
    case CompletenessState::estimated: return 1;
    case CompletenessState::partial: return 2;
    case CompletenessState::unavailable: return 3;
  }
  return 3;
}

std::optional<CompletenessScope> narrowestCompletenessScope(const std::vector<CompletenessAssessment>& selected) {
  if (selected.empty()) {
    return std::nullopt;
  }
  const auto hasScope = [&selected](CompletenessScope scope) {
    return std::ranges::any_of(selected,
                               [scope](const auto& assessment) { return assessment.binding().scope == scope; });
  };
  // One narrow assessment is enough to narrow the whole: wholeRoot with subtree gives subtree, and
  // a boundedFilter anywhere wins over both.
  if (hasScope(CompletenessScope::boundedFilter)) {
    return CompletenessScope::boundedFilter;
  }
  return hasScope(CompletenessScope::subtree) ? CompletenessScope::subtree : CompletenessScope::wholeRoot;
}

}  // namespace

CompletenessState combinedCompletenessState(const std::vector<CompletenessAssessment>& assessments) {
  // This check must come first, because std::ranges::max needs at least one element.
  if (assessments.empty()) {
    return CompletenessState::unavailable;
  }
  // Compares by rank through the projection: complete, partial and estimated rank 0, 2 and 1, so
  // the result is partial. Ties do not matter, as only the state is used.
  return std::ranges::max(
             assessments, {},
             [](const CompletenessAssessment& assessment) { return completenessSeverityRank(assessment.state()); })
      .state();
}

std::vector<CompletenessSubject> requiredCompletenessSubjects(SecondaryCompletenessSurface surface) {
  using S = CompletenessSubject;
  switch (surface) {
    case SecondaryCompletenessSurface::fileKinds:
      return {S::treePathEnumeration, S::indexedAllocatedBytes, S::analysisEligibility};
    case SecondaryCompletenessSurface::ageSize:
    case SecondaryCompletenessSurface::inspector:
      return {S::treePathEnumeration, S::optionalMetadata, S::indexedAllocatedBytes};
    case SecondaryCompletenessSurface::duplicates:
      return {S::treePathEnumeration, S::analysisEligibility, S::contentVerification};
    case SecondaryCompletenessSurface::search: return {S::treePathEnumeration, S::analysisEligibility};
    case SecondaryCompletenessSurface::storage:
      return {S::treePathEnumeration, S::indexedAllocatedBytes, S::physicalCapacityAccounting, S::snapshotAttribution};
    case SecondaryCompletenessSurface::changes: return {S::treePathEnumeration, S::changeHistory};
    case SecondaryCompletenessSurface::coverage: return {S::treePathEnumeration};
  }
  return {};
}

SecondaryCompletenessStatus SecondaryCompletenessStatus::make(SecondaryCompletenessSurface surface,
                                                              const std::vector<CompletenessAssessment>& assessments) {
  SecondaryCompletenessStatus status;
  status.surface = surface;
  const std::vector<CompletenessSubject> required = requiredCompletenessSubjects(surface);
  // A repeated subject stays in twice, and both copies count towards the state, reasons and scope
  // below.
  std::ranges::copy_if(assessments, std::back_inserter(status.assessments), [&required](const auto& assessment) {
    return std::ranges::find(required, assessment.subject()) != required.end();
  });
  // Walks the required list rather than the assessments, which is what keeps the missing subjects
  // in the surface's order.
  for (CompletenessSubject subject : required) {
    if (!std::ranges::any_of(status.assessments,
                             [subject](const auto& assessment) { return assessment.subject() == subject; })) {
      status.missingSubjects.push_back(subject);
    }
  }
  std::set<CompletenessReason> reasons;
  for (const CompletenessAssessment& assessment : status.assessments) {
    reasons.insert(assessment.reasons().begin(), assessment.reasons().end());
  }
  status.reasons = sortedByRawValue(reasons);
  status.scope = narrowestCompletenessScope(status.assessments);
  // A gap outweighs whatever was found: search with a complete tree but no analysisEligibility is
  // unavailable, while `reasons` and `scope` still describe the tree's assessment.
  status.state =
      status.missingSubjects.empty() ? combinedCompletenessState(status.assessments) : CompletenessState::unavailable;
  if (!status.missingSubjects.empty()) {
    status.unavailableDetail = std::string(secondarySurfaceTitle(surface)) +
                               " is unavailable because Quorrel does not have paired published evidence for " +
                               subjectNames(status.missingSubjects) + ".";
  }
  return status;
}

std::string SecondaryCompletenessStatus::summary() const {
  const std::string title(secondarySurfaceTitle(surface));
  // The order of these checks sets which message wins: missing evidence, then reasons, then scope.
  // `make` sets the detail whenever a subject is missing, so the next check serves a status filled
  // in some other way.
  if (unavailableDetail) {
    return *unavailableDetail;
  }
  if (!missingSubjects.empty()) {
    return title + " does not have evidence for every subject it uses.";
  }
  if (!reasons.empty()) {
    return title + ": " + evidenceClauses(reasons);
  }
  // An absent scope also differs from wholeRoot and would enter this branch. A status from `make`
  // for a named surface cannot arrive here with one, since selecting nothing leaves subjects
  // missing.
  if (scope != CompletenessScope::wholeRoot) {
    std::string label(completenessScopeLabel(scope));
    // std::tolower is undefined for negative values other than EOF, hence the unsigned char
    // parameter. It works byte by byte, which suits plain ASCII labels.
    std::ranges::transform(label, label.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return title + " is limited to " + label + "; it does not describe the whole volume.";
  }
  return title + " uses evidence from the complete scan root.";
}

std::string SecondaryCompletenessStatus::accessibilityText() const {
  return std::string(secondarySurfaceTitle(surface)) + " evidence: " + std::string(completenessStateTitle(state)) +
         ". " + summary();
}

}  // namespace quorrel
