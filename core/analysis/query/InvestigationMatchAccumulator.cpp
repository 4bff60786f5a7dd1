/*
 * Selects the earliest matches of a stream with a bounded binary heap held in storage_. insert
 * takes views and builds a record only on admission, while absorb passes on records another
 * accumulator already made. An append is followed by siftUp and a replaced top by siftDown, which
 * restores the heap before the next offer reads the top. Taking the sorted result from an rvalue
 * empties the heap.
 */
#include "core/analysis/query/InvestigationMatchAccumulator.h"

#include <algorithm>
#include <utility>

#include "core/analysis/query/InvestigationQueryEvaluator.h"
#include "platform/invariant/Invariant.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {

InvestigationMatchAccumulator::InvestigationMatchAccumulator(std::int64_t capacity,
                                                             std::vector<InvestigationSortDescriptor> sort)
    : capacity_(static_cast<std::size_t>(capacity)), sort_(std::move(sort)) {
  // Once storage_ is as large as capacity_, its front is read; with a capacity of 0 that would
  // happen on an empty vector.
  requireInvariant(capacity >= 1, "a match accumulator needs room for at least one match");
}

InvestigationMatchAccumulator::Kept InvestigationMatchAccumulator::kept(const InvestigationMatchView& match) {
  return {match.record(), matchingForm(match.path, CaseSensitivity::insensitive)};
}

// InvestigationQueryEvaluator::precedes, with the paths' kept forms in place of folding them:
// the byte order of two forms is the caseless order of their paths.
bool InvestigationMatchAccumulator::precedes(const Kept& first, const Kept& second) const {
  for (const InvestigationSortDescriptor& descriptor : sort_) {
    const std::weak_ordering order =
        descriptor.field == InvestigationSortField::path
            ? first.pathForm.compare(second.pathForm) <=> 0
            : InvestigationQueryEvaluator::compare(first.match, second.match, descriptor.field);
    if (order != 0) {
      // The first key that differs decides. Descending flips that key alone: sizes 10 and 5 put 10
      // first, but two sizes of 5 go on to the next key, and at last to the paths in ascending
      // order.
      return descriptor.direction == InvestigationSortDirection::ascending ? order < 0 : order > 0;
    }
  }
  if (const int order = first.pathForm.compare(second.pathForm); order != 0) {
    return order < 0;
  }
  return first.match.path < second.match.path;  // bytes; a proper prefix first
}

void InvestigationMatchAccumulator::insert(const InvestigationMatchView& match) {
  if (storage_.size() < capacity_) {
    storage_.push_back(kept(match));
    siftUp(storage_.size() - 1);
    return;
  }
  // One comparison with the top, which folds the paths only as far as they differ.
  if (InvestigationQueryEvaluator::precedes(match, storage_.front().match, sort_)) {
    storage_.front() = kept(match);
    siftDown(0);
  }
}

void InvestigationMatchAccumulator::absorb(InvestigationMatchAccumulator&& other) {
  for (Kept& candidate : other.storage_) {
    keep(std::move(candidate));
  }
  other.storage_.clear();
}

// Does insert's work for a match that already has its path form, which moves along with it and is
// not folded again.
void InvestigationMatchAccumulator::keep(Kept&& candidate) {
  if (storage_.size() < capacity_) {
    storage_.push_back(std::move(candidate));
    siftUp(storage_.size() - 1);
  } else if (precedes(candidate, storage_.front())) {
    storage_.front() = std::move(candidate);
    siftDown(0);
  }
}

bool InvestigationMatchAccumulator::dropsByFirstKey(const InvestigationMatchView& match) const {
  if (storage_.size() < capacity_ || sort_.empty()) {
    return false;
  }
  const InvestigationSortDescriptor& first = sort_.front();
  if (first.field != InvestigationSortField::sizeBytes && first.field != InvestigationSortField::modifiedAt &&
      first.field != InvestigationSortField::nodeKind) {
    return false;
  }
  const std::weak_ordering order = InvestigationQueryEvaluator::compare(match, storage_.front().match, first.field);
  // Strict, because a tie on the first key can still be won by a later key or the path. Against a
  // top of size 5, ascending, 8 is dropped here but 5 is not.
  return first.direction == InvestigationSortDirection::ascending ? order > 0 : order < 0;
}

// The heap keeps every match no earlier in result order than its children: the top comes last.
void InvestigationMatchAccumulator::siftUp(std::size_t position) {
  while (position > 0) {
    // The inverse of the child positions 2p + 1 and 2p + 2: positions 3 and 4 both give parent 1.
    const std::size_t parent = (position - 1) / 2;
    if (!precedes(storage_[parent], storage_[position])) {
      return;
    }
    std::swap(storage_[parent], storage_[position]);
    position = parent;
  }
}

void InvestigationMatchAccumulator::siftDown(std::size_t position) {
  while (true) {
    std::size_t latest = position;
    for (const std::size_t child : {2 * position + 1, 2 * position + 2}) {
      // Compares with the latest found so far, so the second child must also beat the first.
      // Swapping up the earlier child would leave it above a sibling that comes after it.
      if (child < storage_.size() && precedes(storage_[latest], storage_[child])) {
        latest = child;
      }
    }
    if (latest == position) {
      return;
    }
    std::swap(storage_[position], storage_[latest]);
    position = latest;
  }
}

std::vector<InvestigationMatch> InvestigationMatchAccumulator::sortedMatches() const& {
  // Sorts a copy, so this accumulator keeps its heap and can take more matches, at the cost of
  // copying each record.
  return InvestigationMatchAccumulator(*this).sortedMatches();
}

std::vector<InvestigationMatch> InvestigationMatchAccumulator::sortedMatches() && {
  std::ranges::sort(storage_, [this](const Kept& first, const Kept& second) { return precedes(first, second); });
  std::vector<InvestigationMatch> matches;
  matches.reserve(storage_.size());
  for (Kept& each : storage_) {
    matches.push_back(std::move(each.match));
  }
  // The sort has undone the heap order and the records are moved out; clearing leaves an empty
  // accumulator that can be filled again.
  storage_.clear();
  return matches;
}

}  // namespace quorrel
