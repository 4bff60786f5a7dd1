/*
 * Turns completeness values into fixed English text and chip looks. Single values go through
 * switches that return views of string literals, valid for the whole run of the program. The list
 * functions hand those same lookups to one joining template, so an item reads the same in a list
 * as it does alone. Nothing is cached or shared, so calls need no particular order. The return
 * after each switch answers for a value outside its enumeration.
 */
#include "Quorrel/coverageviews/CompletenessWording.h"

#include "Quorrel/coverageviews/SecondaryCompletenessSurface.h"

namespace quorrel {
namespace {

// Writes the separator before each item except the first, so none leads or trails. Items are
// neither filtered nor merged: an empty text still takes its place, so "a", "" and "b" joined with
// "; " give "a; ; b".
template <typename Item, typename Text>
std::string joinedWording(const std::vector<Item>& items, std::string_view separator, Text text) {
  std::string joined;
  // A flag is used instead of testing whether joined is empty, because a first item with empty
  // text would otherwise swallow the separator that follows it.
  bool first = true;
  for (const Item& item : items) {
    if (!first) {
      joined += separator;
    }
    first = false;
    joined += text(item);
  }
  return joined;
}

}  // namespace

std::string_view completenessStateTitle(CompletenessState state) {
  switch (state) {
    case CompletenessState::complete: return "Complete";
    case CompletenessState::partial: return "Partial";
    case CompletenessState::estimated: return "Estimated";
    case CompletenessState::unavailable: return "Unavailable";
  }
  // A value outside the enumeration reads as unavailable, so a state label is never blank and
  // never claims more coverage than is known.
  return "Unavailable";
}

// Gives text that can stand alone on a row. completenessReasonClause words the same reasons
// separately, so a reason added or reworded here needs the matching change there.
std::string_view completenessReasonTitle(CompletenessReason reason) {
  switch (reason) {
    case CompletenessReason::scanInProgress: return "Scan is in progress";
    case CompletenessReason::scanAborted: return "Scan was aborted";
    case CompletenessReason::scanFailed: return "Scan failed";
    case CompletenessReason::unreadable: return "Some items could not be read";
    case CompletenessReason::exclusionsOrPruning: return "Some items were excluded or pruned";
    case CompletenessReason::authorizationLost: return "Access authorization was lost";
    case CompletenessReason::metadataDisabled: return "Metadata collection is disabled";
    case CompletenessReason::metadataUnavailable: return "Some metadata is unavailable";
    case CompletenessReason::metadataBudgeted: return "Metadata collection reached its budget";
    case CompletenessReason::cloudResidencyOffline: return "Some cloud content is offline";
    case CompletenessReason::cloudResidencyUnknown: return "Cloud residency is unknown";
    case CompletenessReason::packagePolicy: return "Package traversal is qualified";
    case CompletenessReason::mountBoundary: return "A mounted filesystem boundary was not scanned";
    case CompletenessReason::boundaryIdentityUnavailable: return "A filesystem boundary could not be identified";
    // Files that share blocks through reflinks each report the full size, so adding up their sizes
    // can count the same block more than once.
    case CompletenessReason::apfsSharedExtentUncertainty: return "Shared blocks (reflinks) can overlap";
    case CompletenessReason::snapshotAttributionUnknown: return "Snapshot attribution is unknown";
    case CompletenessReason::subtreeScope: return "Only the selected folder was scanned";
    case CompletenessReason::capacityUnavailable: return "Volume capacity is unavailable";
    case CompletenessReason::capacityInconsistent: return "Volume capacity observations are inconsistent";
    case CompletenessReason::boundedFilterMembership: return "Results are limited by the active filter";
    case CompletenessReason::reclaimEstimateUnknown: return "Recoverable space is unknown";
    case CompletenessReason::enumerationIncomplete: return "Enumeration is incomplete";
    // The three baseline reasons say "starting scan" in the text, as do their clauses and the name
    // of the baselineComparability subject. Changing the term means changing it in all of these
    // places.
    case CompletenessReason::baselineUnavailable: return "A comparable starting scan is unavailable";
    case CompletenessReason::baselineScopeMismatch: return "The starting scan is from a different location";
    case CompletenessReason::baselineCoverageUnknown:
      return "The starting scan does not record which items were included";
    case CompletenessReason::contentVerificationNotRun: return "Content verification has not run";
    case CompletenessReason::contentVerificationInProgress: return "Content verification is in progress";
    case CompletenessReason::contentVerificationIncomplete: return "Content verification has incomplete coverage";
    case CompletenessReason::contentVerificationFailed: return "Content verification failed";
    case CompletenessReason::watchDisabled: return "Watch is disabled";
    case CompletenessReason::watchDegraded: return "Watch degraded to a retained snapshot";
    case CompletenessReason::changeHistoryTruncated: return "Older change history is no longer retained";
  }
  // Gives an empty view instead of a fallback phrase. In a joined list such an entry would show up
  // as a separator with nothing beside it.
  return {};
}

// Some clauses say more than the matching title: scanAborted is titled "Scan was aborted", while
// its clause adds that not every path was enumerated. No clause ends in a full stop, so the
// sentence around it has to supply one.
std::string_view completenessReasonClause(CompletenessReason reason) {
  switch (reason) {
    case CompletenessReason::scanInProgress: return "the scan is still in progress";
    case CompletenessReason::scanAborted: return "the scan was stopped before every path was enumerated";
    case CompletenessReason::scanFailed: return "the scan did not complete";
    case CompletenessReason::unreadable: return "some paths could not be read";
    case CompletenessReason::exclusionsOrPruning: return "some paths were excluded or pruned";
    case CompletenessReason::authorizationLost: return "access to the selected root is no longer available";
    case CompletenessReason::metadataDisabled: return "optional metadata collection is disabled";
    case CompletenessReason::metadataUnavailable: return "optional metadata was not available for every needed item";
    case CompletenessReason::metadataBudgeted: return "optional metadata collection reached its configured budget";
    case CompletenessReason::cloudResidencyOffline: return "some cloud items are offline and were not downloaded";
    case CompletenessReason::cloudResidencyUnknown:
      return "cloud residency could not be determined without downloading items";
    case CompletenessReason::packagePolicy: return "the package traversal policy limits this evidence";
    case CompletenessReason::mountBoundary: return "nested filesystem boundaries were not traversed";
    case CompletenessReason::boundaryIdentityUnavailable: return "a filesystem boundary could not be identified safely";
    case CompletenessReason::apfsSharedExtentUncertainty:
      return "shared blocks (reflinks) make physical allocation an estimate";
    case CompletenessReason::snapshotAttributionUnknown: return "snapshot space is not available from the filesystem";
    // Tells the reader that figures for one folder must not be taken as figures for the volume,
    // which the shorter title leaves unsaid.
    case CompletenessReason::subtreeScope: return "this is a selected-folder scan, not volume-wide evidence";
    case CompletenessReason::capacityUnavailable: return "the filesystem did not provide capacity information";
    case CompletenessReason::capacityInconsistent: return "the filesystem capacity readings were inconsistent";
    case CompletenessReason::boundedFilterMembership: return "the result is limited to the active filter";
    case CompletenessReason::reclaimEstimateUnknown: return "the operating system has not confirmed reclaimable space";
    case CompletenessReason::enumerationIncomplete: return "the indexed population is incomplete";
    case CompletenessReason::baselineUnavailable: return "a comparable starting scan is unavailable";
    case CompletenessReason::baselineScopeMismatch: return "the starting scan is from a different location";
    case CompletenessReason::baselineCoverageUnknown:
      return "the starting scan does not record which items were included";
    case CompletenessReason::contentVerificationNotRun: return "content verification has not run";
    case CompletenessReason::contentVerificationInProgress: return "content verification is in progress";
    case CompletenessReason::contentVerificationIncomplete: return "content verification has incomplete coverage";
    case CompletenessReason::contentVerificationFailed: return "content verification failed";
    case CompletenessReason::watchDisabled: return "Watch is disabled";
    case CompletenessReason::watchDegraded: return "Watch degraded to a retained snapshot";
    case CompletenessReason::changeHistoryTruncated: return "older change history is no longer retained";
  }
  return {};
}

// The names are capitalised as labels and keep their capitals inside a joined list, so they suit a
// list after a heading better than the middle of a sentence.
std::string_view completenessSubjectName(CompletenessSubject subject) {
  switch (subject) {
    case CompletenessSubject::treePathEnumeration: return "Tree enumeration";
    case CompletenessSubject::indexedAllocatedBytes: return "Indexed allocated bytes";
    case CompletenessSubject::physicalCapacityAccounting: return "Physical capacity";
    case CompletenessSubject::optionalMetadata: return "Metadata";
    case CompletenessSubject::analysisEligibility: return "Analysis eligibility";
    case CompletenessSubject::reclaimEstimate: return "Reclaim estimate";
    case CompletenessSubject::snapshotAttribution: return "Snapshot attribution";
    case CompletenessSubject::baselineComparability: return "Starting scan comparison";
    case CompletenessSubject::contentVerification: return "Content verification";
    case CompletenessSubject::changeHistory: return "Change history";
  }
  return {};
}

std::string_view completenessScopeLabel(std::optional<CompletenessScope> scope) {
  // Handled before the switch because reading an empty optional would be undefined behaviour. The
  // text is the same as for a value outside the enumeration, so the label alone cannot tell the
  // two apart.
  if (!scope) {
    return "Not established";
  }
  switch (*scope) {
    case CompletenessScope::wholeRoot: return "Complete scan root";
    case CompletenessScope::subtree: return "Selected folder";
    case CompletenessScope::boundedFilter: return "Active filter";
  }
  return "Not established";
}

// For scanFailed followed by unreadable this gives "the scan did not complete; some paths could
// not be read". The caller supplies any opening words and the final full stop.
std::string evidenceClauses(const std::vector<CompletenessReason>& reasons) {
  return joinedWording(reasons, "; ", completenessReasonClause);
}

// Differs from evidenceClauses only in the lookup passed: scanFailed followed by unreadable gives
// "Scan failed; Some items could not be read", with the capital kept after the separator.
std::string reasonTitles(const std::vector<CompletenessReason>& reasons) {
  return joinedWording(reasons, "; ", completenessReasonTitle);
}

// Reads only the subject of each assessment, so nothing else about the assessment reaches the
// text. The lambda bridges from the assessment to the lookup that the other overload can pass
// directly.
std::string subjectNames(const std::vector<CompletenessAssessment>& assessments) {
  return joinedWording(assessments, ", ", [](const CompletenessAssessment& assessment) {
    return completenessSubjectName(assessment.subject());
  });
}

// For optionalMetadata followed by changeHistory this gives "Metadata, Change history", the same
// text the overload above gives for assessments of those subjects in that order.
std::string subjectNames(const std::vector<CompletenessSubject>& subjects) {
  return joinedWording(subjects, ", ", completenessSubjectName);
}

// Partial and unavailable share the secondary tint here, so only the symbol separates them; a chip
// drawn without its symbol would lose that difference.
CompletenessChipLook primaryChipLook(CompletenessState state) {
  switch (state) {
    case CompletenessState::complete: return {"checkmark.seal.fill", CompletenessTint::green};
    case CompletenessState::partial: return {"eye.circle", CompletenessTint::secondary};
    case CompletenessState::estimated: return {"ruler.fill", CompletenessTint::purple};
    case CompletenessState::unavailable: return {"questionmark.circle.fill", CompletenessTint::secondary};
  }
  // Matches the look of unavailable, in step with the title completenessStateTitle gives such a
  // value.
  return {"questionmark.circle.fill", CompletenessTint::secondary};
}

// Here each of the four states has its own tint. Complete and unavailable keep the tints of the
// primary chip, while partial becomes orange and estimated blue, so a tint must be read together
// with the kind of chip it is on. All four symbols differ from the primary ones too.
CompletenessChipLook secondaryChipLook(CompletenessState state) {
  switch (state) {
    case CompletenessState::complete: return {"checkmark.seal", CompletenessTint::green};
    case CompletenessState::partial: return {"exclamationmark.circle", CompletenessTint::orange};
    case CompletenessState::estimated: return {"function", CompletenessTint::blue};
    case CompletenessState::unavailable: return {"questionmark.circle", CompletenessTint::secondary};
  }
  return {"questionmark.circle", CompletenessTint::secondary};
}

// Some titles say more than the enumerator does, such as "Verified Duplicates" for duplicates and
// "Storage Accounting" for storage. A value outside the enumeration yields an empty title, unlike
// the state and scope lookups, which fall back to a visible phrase.
std::string_view secondarySurfaceTitle(SecondaryCompletenessSurface surface) {
  switch (surface) {
    case SecondaryCompletenessSurface::fileKinds: return "File Kinds";
    case SecondaryCompletenessSurface::ageSize: return "Age & Size";
    case SecondaryCompletenessSurface::duplicates: return "Verified Duplicates";
    case SecondaryCompletenessSurface::search: return "Search & Filter";
    case SecondaryCompletenessSurface::storage: return "Storage Accounting";
    case SecondaryCompletenessSurface::inspector: return "Item details";
    case SecondaryCompletenessSurface::changes: return "Changes";
    case SecondaryCompletenessSurface::coverage: return "Scan Coverage";
  }
  return {};
}

}  // namespace quorrel
