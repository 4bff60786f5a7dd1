/*
 * Moves a cursor through a list of visited places: record() cuts off what lies ahead and appends,
 * step() walks and writes repaired places back.
 */
#include "Quorrel/viewer/window/InvestigationHistory.h"

#include <algorithm>

namespace quorrel {

void InvestigationHistory::record(InvestigationLocation location) {
  if (currentIndex < entries.size() && entries[currentIndex] == location) {
    return;
  }
  // The clamp keeps the start of the erased range valid when the index is at or past the end.
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(std::min(currentIndex + 1, entries.size())),
                entries.end());
  entries.push_back(std::move(location));
  const std::size_t limit = std::max(capacity, minimumCapacity);
  // At a limit of 100, the 101st entry pushes out the oldest and the index becomes 99.
  if (entries.size() > limit) {
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(entries.size() - limit));
  }
  currentIndex = entries.size() - 1;
}

std::optional<InvestigationLocation> InvestigationHistory::step(HistoryStep direction,
                                                                const InvestigationLocation& current,
                                                                const Repair& repair) {
  while (direction == HistoryStep::back ? canGoBack() : canGoForward()) {
    currentIndex = direction == HistoryStep::back ? currentIndex - 1 : currentIndex + 1;
    // The repair is called without a test, so it must not be empty.
    replaceCurrent(repair(entries[currentIndex]));
    if (entries[currentIndex] != current) {
      return entries[currentIndex];
    }
  }
  return std::nullopt;
}

}  // namespace quorrel
