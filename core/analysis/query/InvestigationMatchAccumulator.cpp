#include "core/analysis/query/InvestigationMatchAccumulator.h"

#include <algorithm>
#include <utility>

#include "core/analysis/query/InvestigationQueryEvaluator.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {

InvestigationMatchAccumulator::InvestigationMatchAccumulator(std::int64_t capacity,
                                                             std::vector<InvestigationSortDescriptor> sort)
    : capacity_(static_cast<std::size_t>(capacity)), sort_(std::move(sort)) {
  requireInvariant(capacity >= 1, "a match accumulator needs room for at least one match");
}

bool InvestigationMatchAccumulator::precedes(const InvestigationMatchView& first,
                                             const InvestigationMatchView& second) const {
  return InvestigationQueryEvaluator::precedes(first, second, sort_);
}

void InvestigationMatchAccumulator::insert(const InvestigationMatchView& match) {
  if (storage_.size() < capacity_) {
    storage_.push_back(match.record());
    siftUp(storage_.size() - 1);
    return;
  }
  if (precedes(match, storage_.front())) {
    storage_.front() = match.record();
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
  const std::weak_ordering order = InvestigationQueryEvaluator::compare(match, storage_.front(), first.field);
  return first.direction == InvestigationSortDirection::ascending ? order > 0 : order < 0;
}

// The heap keeps every match no earlier in result order than its children: the top comes last.
void InvestigationMatchAccumulator::siftUp(std::size_t position) {
  while (position > 0) {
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
  return InvestigationMatchAccumulator(*this).sortedMatches();
}

std::vector<InvestigationMatch> InvestigationMatchAccumulator::sortedMatches() && {
  std::ranges::sort(storage_, [this](const InvestigationMatch& first, const InvestigationMatch& second) {
    return precedes(first, second);
  });
  return std::move(storage_);
}

}  // namespace quorrel
