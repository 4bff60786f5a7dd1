#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Quorrel/search/InvestigationFilterMode.h"
#include "Quorrel/search/InvestigationPathSet.h"

namespace quorrel {

// How the file lists of a viewer show their rows while a search is active: which paths matched,
// which stand around the matches (the matches and every folder that leads to one, up to the
// scan root), and the display mode. A value built for each redraw: the sets are shared, never
// changed, so copies are cheap and may be read from any thread. Lists key their cached rows on
// `revision`, which the view model advances whenever any of this changes.
struct InvestigationPresentationState {
  enum class RowPresentation { hidden, standard, emphasized, deemphasized };

  bool isActive = false;
  InvestigationFilterMode mode = InvestigationFilterMode::highlightOnly;
  std::shared_ptr<const InvestigationPathSet> matchedPaths = std::make_shared<const InvestigationPathSet>();
  std::shared_ptr<const InvestigationPathSet> contextPaths = std::make_shared<const InvestigationPathSet>();
  // False while an active search has no result yet or its result was cut at its limit: the list
  // then says that it may be incomplete. The presentation itself does not change.
  bool membershipComplete = true;
  std::uint64_t revision = 0;

  // At most two set lookups; the context set only when the path did not match and the mode reads it.
  RowPresentation rowPresentation(std::string_view path) const;
  bool isVisible(std::string_view path) const { return rowPresentation(path) != RowPresentation::hidden; }

  // Sets compared by content.
  friend bool operator==(const InvestigationPresentationState& left, const InvestigationPresentationState& right);
};

constexpr bool isVisible(InvestigationPresentationState::RowPresentation presentation) {
  return presentation != InvestigationPresentationState::RowPresentation::hidden;
}

// The row's drawing opacity: dimmed rows at 0.28.
constexpr double opacity(InvestigationPresentationState::RowPresentation presentation) {
  using Row = InvestigationPresentationState::RowPresentation;
  switch (presentation) {
    case Row::hidden:
      return 0.0;
    case Row::standard:
    case Row::emphasized:
      return 1.0;
    case Row::deemphasized:
      return 0.28;
  }
  return 1.0;
}

}  // namespace quorrel
