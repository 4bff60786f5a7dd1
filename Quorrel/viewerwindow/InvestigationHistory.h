#pragma once

#include <cstddef>
#include <vector>

#include "Quorrel/viewerwindow/InvestigationLocation.h"

namespace quorrel {

// The back and forward history of a viewer window: never empty, the current entry at
// `currentIndex`, at most `capacity` entries (the oldest go first).
struct InvestigationHistory {
  static constexpr std::size_t defaultCapacity = 100;

  std::vector<InvestigationLocation> entries;
  std::size_t currentIndex = 0;
  std::size_t capacity = defaultCapacity;

  static InvestigationHistory startingAt(InvestigationLocation location) { return {{std::move(location)}, 0}; }

  // Goes to `location`: nothing when it is the current one; otherwise the later entries are
  // dropped, it becomes the last, and the oldest entries beyond the capacity are dropped.
  void record(InvestigationLocation location);

  friend bool operator==(const InvestigationHistory&, const InvestigationHistory&) = default;
};

}  // namespace quorrel
