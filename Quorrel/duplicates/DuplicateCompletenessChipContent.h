#pragma once

#include <optional>
#include <string_view>

#include "Quorrel/duplicates/DuplicateAnalysisViewerLink.h"
#include "core/analysis/duplicates/jobs/DuplicateAnalysisJobSnapshot.h"

namespace quorrel {

// What the completeness chip beside a duplicates result shows: the viewer's assessment when a
// viewer of the root is open, else a fixed "not assessed", since assessing needs the viewer's
// published state.
struct DuplicateCompletenessChipContent {
  static constexpr std::string_view unassessedTitle = "Completeness not assessed";
  static constexpr std::string_view unassessedSymbol = "questionmark.circle";
  static constexpr std::string_view unassessedHelp =
      "This result was kept, but assessing how complete it is needs this volume open in Quorrel. Switch back to it "
      "to see the assessment.";
  static constexpr std::string_view unassessedIdentifier = "duplicates.status.unassessed";
  static constexpr std::string_view viewerIdentifier = "duplicates.status.viewer";

  // Absent: the unassessed form.
  std::optional<SecondaryCompletenessStatus> viewerStatus;

  static DuplicateCompletenessChipContent of(const DuplicateAnalysisViewerLink& link,
                                             const std::optional<DuplicateAnalysisJobSnapshot>& job);

  friend bool operator==(const DuplicateCompletenessChipContent&, const DuplicateCompletenessChipContent&) = default;
};

}  // namespace quorrel
