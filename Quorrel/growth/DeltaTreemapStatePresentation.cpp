/*
 * Maps each state of Growth colouring to the fixed content of its card: a symbol name, a title, a
 * detail sentence, flags and, for some states, an action with its button label. The choice rests
 * on the state alone, and only the date, the limit and the failure message are filled in from it.
 */
#include "Quorrel/growth/DeltaTreemapStatePresentation.h"

#include "platform/text/LocalizedDateTime.h"
#include "platform/text/LocalizedInteger.h"

namespace quorrel {
namespace {

using DeltaTreemapCard = DeltaTreemapStatePresentation;

// The cards are built by position, so reordering the fields of the presentation type would
// silently swap neighbours of the same type, such as title and detail. Action and label are either
// both given or both absent.
struct DeltaTreemapCardWords {
  // The only card whose last flag is true. revisionID is not read, so two Ready states that differ
  // only there give the same card.
  DeltaTreemapCard operator()(const DeltaTreemapState::Ready& ready) const {
    return {"checkmark.circle.fill",
            "Compared with " + localizedAbbreviatedDateTime(ready.baselineDate),
            "Tile area is current allocated size; color, symbols, and labels describe change.",
            false,
            std::nullopt,
            std::nullopt,
            true};
  }
  DeltaTreemapCard operator()(const DeltaTreemapState::OverVisibleLimit& limit) const {
    return {"rectangle.3.group.bubble.left",
            "Too many visible tiles for Growth coloring",
            "Zoom into a folder to stay within the " + localizedInteger(limit.maximum) + "-tile responsiveness limit.",
            false,
            std::nullopt,
            std::nullopt,
            false};
  }
  // The message becomes the detail text unchanged, so whoever sets this state must supply a
  // sentence fit for the user.
  DeltaTreemapCard operator()(const DeltaTreemapState::Failed& failed) const {
    return {"exclamationmark.triangle.fill",
            "Growth comparison unavailable",
            failed.message,
            false,
            DeltaTreemapCard::Action::retry,
            "Retry",
            false};
  }
  // Also the card of a default-constructed state, whose value starts as Idle.
  DeltaTreemapCard operator()(const DeltaTreemapState::Idle&) const {
    return {"clock",
            "Preparing Growth comparison",
            "Quorrel is preparing the visible Treemap tiles.",
            true,
            std::nullopt,
            std::nullopt,
            false};
  }
  DeltaTreemapCard operator()(const DeltaTreemapState::WaitingForScan&) const {
    return {"arrow.triangle.2.circlepath",
            "Growth comparison will start after the scan",
            "The current disk sizes must be complete before they can be compared safely.",
            false,
            std::nullopt,
            std::nullopt,
            false};
  }
  DeltaTreemapCard operator()(const DeltaTreemapState::LoadingBaseline&) const {
    return {"externaldrive.badge.timemachine",
            "Loading the starting scan",
            "The current Treemap remains available while the saved comparison loads.",
            true,
            std::nullopt,
            std::nullopt,
            false};
  }
  DeltaTreemapCard operator()(const DeltaTreemapState::NoBaseline&) const {
    return {"clock.badge.questionmark",
            "Choose a starting scan",
            "Use this scan as the starting scan, then scan the same location again to compare changes.",
            false,
            DeltaTreemapCard::Action::setBaseline,
            "Use This Scan",
            false};
  }
};

}  // namespace

// There is no fallback card: a new alternative in the state's variant fails to compile here until
// it gets its own overload.
DeltaTreemapStatePresentation DeltaTreemapStatePresentation::of(const DeltaTreemapState& state) {
  return std::visit(DeltaTreemapCardWords{}, state.value);
}

}  // namespace quorrel
