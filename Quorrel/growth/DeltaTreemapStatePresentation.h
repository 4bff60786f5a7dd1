#pragma once

#include <optional>
#include <string>

#include "Quorrel/growth/DeltaTreemapState.h"

namespace quorrel {

// The treemap's Growth state card: a symbol, a headline, one sentence, whether it spins, its
// button if any, and whether it is the small card of a finished comparison. Draws nothing.
struct DeltaTreemapStatePresentation {
  enum class Action {
    setBaseline,  // use the current scan as the starting scan
    retry,        // ask for the comparison again
  };

  std::string symbolName;
  std::string title;
  std::string detail;
  bool showsProgress = false;
  std::optional<Action> action;
  std::optional<std::string> actionLabel;  // present exactly when `action` is
  bool isCompact = false;

  // The card of every state; the ready card names the starting scan's date in the user's locale.
  static DeltaTreemapStatePresentation of(const DeltaTreemapState& state);

  friend bool operator==(const DeltaTreemapStatePresentation&, const DeltaTreemapStatePresentation&) = default;
};

}  // namespace quorrel
