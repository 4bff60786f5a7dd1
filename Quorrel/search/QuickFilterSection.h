#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Quorrel/search/InvestigationFilterMode.h"
#include "Quorrel/search/InvestigationQuickFilter.h"
#include "core/analysis/query/records/InvestigationQuery.h"

namespace quorrel {

// The Quick Filters section's rules: which preset is the active search, the "More Quick Filters"
// menu by category, and the texts of tiles and items.
struct QuickFilterSection {
  static constexpr std::string_view caption = "Apply a common investigation instantly, then adjust any field below.";
  static constexpr std::string_view menuTitle = "More Quick Filters";
  static constexpr std::string_view menuHelp =
      "More Quick Filters \u2014 browse additional size, age, location, and file-type investigations";

  struct MenuSection {
    InvestigationQuickFilter::Category category;
    std::vector<InvestigationQuickFilter> presets;  // the category's presets that are not tiles
  };

  // True only in Include mode, with an active query whose include filter equals the preset's
  // (its sort, exclude filter and scope aside).
  static bool isActive(const InvestigationQuickFilter& preset, InvestigationFilterMode mode,
                       const std::optional<InvestigationQuery>& query);
  // Categories in order; a category whose presets are all tiles has no section.
  static std::vector<MenuSection> menuSections();

  static std::string help(const InvestigationQuickFilter& preset);
  static std::string accessibleName(const InvestigationQuickFilter& preset);
  static std::string accessibleHint(bool active);
};

}  // namespace quorrel
