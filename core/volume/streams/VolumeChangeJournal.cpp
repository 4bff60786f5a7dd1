/*
 * Keeps the latest changes in a ring that grows to kCapacity and then overwrites in place.
 * append() numbers and stores, orderedEntries() unrolls the ring into age order, and snapshot()
 * picks from that list what a cursor has not covered. Epoch and sequence work together: reset()
 * changes the first so old cursors are recognised, and leaves the second running.
 */
#include "core/volume/streams/VolumeChangeJournal.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quorrel {

void VolumeChangeJournal::append(std::span<const FileChange> changes, std::uint64_t updateID, Timestamp journaledAt) {
  for (const FileChange& change : changes) {
    ++totalCount_;
    // Incremented before use, so numbering starts at 1 and snapshot() can subtract 1 from a
    // retained sequence without wrapping.
    ++sequence_;
    VolumeChangeJournalEntry entry{sequence_, epoch_, updateID, journaledAt, change};
    if (entries_.size() == kCapacity) {
      entries_[startIndex_] = std::move(entry);
      // The slot after the overwritten one is now the oldest: change 1,001 lands in slot 0 and the
      // start moves to 1.
      startIndex_ = (startIndex_ + 1) % kCapacity;
    } else {
      entries_.push_back(std::move(entry));
    }
  }
}

void VolumeChangeJournal::reset() {
  ++epoch_;
  // Must go back to 0 with the clear, since orderedEntries() offsets an iterator by it.
  startIndex_ = 0;
  totalCount_ = 0;
  entries_.clear();  // keeps its capacity
}

std::vector<VolumeChangeJournalEntry> VolumeChangeJournal::orderedEntries() const {
  std::vector<VolumeChangeJournalEntry> ordered;
  ordered.reserve(entries_.size());
  const auto start = entries_.begin() + static_cast<std::ptrdiff_t>(startIndex_);
  ordered.insert(ordered.end(), start, entries_.end());
  ordered.insert(ordered.end(), entries_.begin(), start);
  return ordered;
}

VolumeChangeJournalSnapshot VolumeChangeJournal::snapshot(std::optional<VolumeChangeJournalCursor> cursor) const {
  std::vector<VolumeChangeJournalEntry> retained = orderedEntries();
  VolumeChangeJournalSnapshot snapshot{.epoch = epoch_, .totalCount = totalCount_};
  std::uint64_t nextSequence = 0;
  if (!cursor || cursor->epoch != epoch_) {
    snapshot.truncatedBeforeCursor = retained.size() < totalCount_;
    nextSequence = retained.empty() ? sequence_ : retained.back().sequence;
    snapshot.entries = std::move(retained);
  } else if (retained.empty()) {
    nextSequence = cursor->sequence;
  } else {
    // An entry the reader never saw was overwritten when the oldest retained one is not the
    // next after its cursor (written so that no sum can overflow).
    snapshot.truncatedBeforeCursor = retained.front().sequence - 1 > cursor->sequence;
    nextSequence = retained.back().sequence;
    std::ranges::copy_if(retained, std::back_inserter(snapshot.entries),
                         [&](const VolumeChangeJournalEntry& entry) { return entry.sequence > cursor->sequence; });
  }
  snapshot.nextCursor = {epoch_, nextSequence};
  return snapshot;
}

}  // namespace quorrel
