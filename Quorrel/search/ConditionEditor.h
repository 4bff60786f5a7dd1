#pragma once

#include <string_view>

#include "Quorrel/search/InvestigationFilterDraft.h"

namespace quorrel {

// The condition editor's rules beyond the draft's own: Apply is enabled, explained and hinted
// by whether the draft holds a condition. Nothing else is checked before Apply runs.
struct ConditionEditor {
  static constexpr std::string_view applyTitle = "Apply to Viewer";
  static constexpr std::string_view applyHint = "Add at least one filter condition above to enable this.";
  static constexpr std::string_view applyAccessibleHint =
      "Finds matching files and folders, then updates the viewer and result lists.";
  static constexpr std::string_view textHelp =
      "Text to match \u2014 compared against the Name or Path below using the Contains/Equals/Starts with/Ends with "
      "rule you choose. This is a literal match, not a wildcard or regular-expression pattern.";
  static constexpr std::string_view literalNote =
      "Matches literal text only \u2014 wildcards and regular expressions aren't supported yet.";
  static constexpr std::string_view moreFiltersTitle = "More filters (not available yet)";
  static constexpr std::string_view moreFiltersNote =
      "Wildcards, regular expressions, last-accessed dates, and Watch changes are not searchable yet.";

  static bool canApply(const InvestigationFilterDraft& draft) { return !draft.isEmpty(); }
  static std::string_view applyHelp(const InvestigationFilterDraft& draft) {
    return canApply(draft) ? "Apply to Viewer \u2014 run this search and update supported views"
                           : "Apply to Viewer \u2014 add at least one filter condition first";
  }
  static bool showsApplyHint(const InvestigationFilterDraft& draft) { return !canApply(draft); }
};

}  // namespace quorrel
