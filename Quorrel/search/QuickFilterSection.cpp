/*
 * Decides which preset counts as active, groups the presets that are not tiles into menu sections,
 * and words the texts for both. It keeps no state: each answer is worked out from the arguments
 * and the preset catalogue.
 */
#include "Quorrel/search/QuickFilterSection.h"

namespace quorrel {

bool QuickFilterSection::isActive(const InvestigationQuickFilter& preset, InvestigationFilterMode mode,
                                  const std::optional<InvestigationQuery>& query) {
  // The order of the tests matters: the query and its include filter are both optional and are
  // read only once known to be present.
  return mode == InvestigationFilterMode::includeMatches && query && query->include && *query->include == preset.filter;
}

std::vector<QuickFilterSection::MenuSection> QuickFilterSection::menuSections() {
  std::vector<MenuSection> sections;
  for (const InvestigationQuickFilter::Category category : allCases<InvestigationQuickFilter::Category>()) {
    MenuSection section{category, {}};
    // Walks the catalogue once per category, so presets keep catalogue order within a section.
    // With the present catalogue the activity presets are all featured, which leaves three
    // sections: space with three presets, cleanup with two and types with three.
    for (const InvestigationQuickFilter& preset : InvestigationQuickFilter::catalog()) {
      if (preset.category == category && !preset.isFeatured) {
        section.presets.push_back(preset);
      }
    }
    if (!section.presets.empty()) {
      sections.push_back(std::move(section));
    }
  }
  return sections;
}

std::string QuickFilterSection::help(const InvestigationQuickFilter& preset) {
  return preset.title + " \u2014 " + preset.detail + ". Applies immediately in Include mode and remains editable.";
}

std::string QuickFilterSection::accessibleName(const InvestigationQuickFilter& preset) {
  return preset.title + " quick filter, " + preset.detail;
}

std::string QuickFilterSection::accessibleHint(bool active) {
  return active ? "This quick filter is active; apply it again or edit its fields below"
                : "Applies this filter in Include mode and loads its conditions into the editor";
}

}  // namespace quorrel
