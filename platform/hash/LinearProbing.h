#pragma once

#include <cstddef>
#include <utility>

namespace quorrel {

// The two steps the flat hash tables share: slots in a vector whose size is a power of
// two, each entry in its home slot or the first free one after it, wrapping around.

// The slot holding what `matches`, or the free slot where it would go. The table has a free slot.
template <class Slots, class IsFree, class Matches>
std::size_t linearProbe(const Slots& table, std::size_t home, IsFree isFree, Matches matches) {
  const std::size_t mask = table.size() - 1;
  std::size_t slot = home;
  while (!isFree(table[slot]) && !matches(table[slot])) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

// Closes the hole an erased entry leaves at `hole` by moving later entries of its run back, so
// every remaining entry stays reachable from its home slot (no tombstones). Answers the slot left
// over at the end, which the caller marks free.
template <class Slots, class IsFree, class HomeOf>
std::size_t closeLinearProbeHole(Slots& table, std::size_t hole, IsFree isFree, HomeOf homeOf) {
  const std::size_t mask = table.size() - 1;
  for (std::size_t next = (hole + 1) & mask; !isFree(table[next]); next = (next + 1) & mask) {
    const std::size_t home = homeOf(table[next]);
    const bool homeBetweenHoleAndNext = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (!homeBetweenHoleAndNext) {
      table[hole] = std::move(table[next]);
      hole = next;
    }
  }
  return hole;
}

}  // namespace quorrel
