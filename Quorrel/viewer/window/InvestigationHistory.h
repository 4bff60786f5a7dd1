#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "Quorrel/viewer/window/InvestigationLocation.h"

namespace quorrel {

// Which way a history step goes.
enum class HistoryStep { back, forward };

// The back and forward history of a viewer window: never empty, the current entry at
// `currentIndex`, at most `capacity` entries (the oldest go first); a capacity under 2 counts as
// 2, so there is always somewhere to go back to.
struct InvestigationHistory {
  static constexpr std::size_t defaultCapacity = 100;
  static constexpr std::size_t minimumCapacity = 2;

  // Makes a stored location fit the tree on screen now (a vanished folder becomes its nearest
  // survivor, a vanished selection is dropped).
  using Repair = std::function<InvestigationLocation(InvestigationLocation)>;

  std::vector<InvestigationLocation> entries;
  std::size_t currentIndex = 0;
  std::size_t capacity = defaultCapacity;

  static InvestigationHistory startingAt(InvestigationLocation location, std::size_t capacity = defaultCapacity) {
    return {{std::move(location)}, 0, std::max(capacity, minimumCapacity)};
  }

  const InvestigationLocation& current() const { return entries[currentIndex]; }
  bool canGoBack() const noexcept { return currentIndex > 0; }
  bool canGoForward() const noexcept { return currentIndex + 1 < entries.size(); }

  // Goes to `location`: nothing when it is the current one; otherwise the later entries are
  // dropped, it becomes the last, and the oldest entries beyond the capacity are dropped.
  void record(InvestigationLocation location);

  // Overwrites the current entry, as a repair after a new tree does; records nothing.
  void replaceCurrent(InvestigationLocation location) { entries[currentIndex] = std::move(location); }

  // Steps one way to the next entry that, once repaired, differs from `current`, and answers it.
  // Each entry passed is stored repaired, so an entry skipped once is not repaired again. Nothing
  // when no such entry is left that way; the index then stays at the last entry tried, so one
  // press either changes the view or leaves nothing more to press.
  std::optional<InvestigationLocation> step(HistoryStep direction, const InvestigationLocation& current,
                                            const Repair& repair);
};

}  // namespace quorrel
