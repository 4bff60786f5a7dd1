#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/analysis/query/records/InvestigationMatch.h"
#include "core/analysis/query/records/InvestigationSortDescriptor.h"

namespace quorrel {

// Keeps the first `capacity` matches, in result order (InvestigationQueryEvaluator::precedes),
// of a stream of any length, in memory for `capacity` records: whatever the order they come in,
// the kept set is exactly the first `capacity` of the full order. The kept matches form a heap
// whose top is the one that comes last, so an offered match costs one comparison with it (and a
// logarithmic number more when admitted); a match is copied into a record only when kept. A kept
// match also keeps its path's caseless matching form, so that kept matches, which mostly tie on
// a size of zero, compare paths byte by byte instead of folding them again at every comparison.
class InvestigationMatchAccumulator {
 public:
  // `capacity` must be at least 1.
  InvestigationMatchAccumulator(std::int64_t capacity, std::vector<InvestigationSortDescriptor> sort);

  void insert(const InvestigationMatchView& match);
  // Offers every match `other` kept, as if each had been inserted here: accumulators that took
  // parts of one stream, absorbed into one, keep what one accumulator over the whole would.
  void absorb(InvestigationMatchAccumulator&& other);
  // Whether insert would drop `match` for its first sort key alone: the collector is full and
  // that key, a size, date or kind, puts it after the last kept match. A walk asks this before it
  // reads a node's name and path, which a size, date or kind never needs.
  bool dropsByFirstKey(const InvestigationMatchView& match) const;

  // The kept matches, first in result order first.
  std::vector<InvestigationMatch> sortedMatches() const&;
  std::vector<InvestigationMatch> sortedMatches() &&;

  std::size_t size() const noexcept { return storage_.size(); }
  // Once the collector is full, the kept match that comes last: whatever does not come before it
  // is dropped. Nothing while there is room.
  const InvestigationMatch* lastKeptWhenFull() const noexcept {
    return storage_.size() < capacity_ ? nullptr : &storage_.front().match;
  }

 private:
  struct Kept {
    InvestigationMatch match;
    std::string pathForm;  // matchingForm(match.path, CaseSensitivity::insensitive)
  };

  static Kept kept(const InvestigationMatchView& match);
  bool precedes(const Kept& first, const Kept& second) const;
  void keep(Kept&& candidate);
  void siftUp(std::size_t position);
  void siftDown(std::size_t position);

  std::vector<Kept> storage_;
  std::size_t capacity_;
  std::vector<InvestigationSortDescriptor> sort_;
};

}  // namespace quorrel
