#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/volume/records/FileChange.h"
#include "core/volume/records/VolumeChangeJournalCursor.h"
#include "core/volume/records/VolumeChangeJournalEntry.h"
#include "core/volume/records/VolumeChangeJournalSnapshot.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The last 1,000 file changes that the live watch applied to a volume's index, numbered so that a
// reader who hands back its cursor gets only what it has not seen and learns whether it missed
// anything. Sequences increase for the volume's whole life; each successful scan opens a new
// epoch with an empty ring. Epoch 0 means no scan has completed yet.
//
// A plain value owned by the volume and touched only on its queue.
class VolumeChangeJournal {
 public:
  static constexpr std::size_t kCapacity = 1000;

  // Appends one watch batch's changes in order, all stamped `journaledAt`; once the ring is full
  // each overwrites the oldest.
  void append(std::span<const FileChange> changes, std::uint64_t updateID, Timestamp journaledAt);

  // Opens the next epoch with an empty ring; the sequence carries on.
  void reset();

  // The retained entries, oldest first.
  std::vector<VolumeChangeJournalEntry> orderedEntries() const;

  // The entries after `cursor`, or every retained one without a cursor or with one from another
  // epoch.
  VolumeChangeJournalSnapshot snapshot(std::optional<VolumeChangeJournalCursor> cursor) const;

  std::uint64_t epoch() const noexcept { return epoch_; }
  std::uint64_t sequence() const noexcept { return sequence_; }      // of the last entry ever appended
  std::uint64_t totalCount() const noexcept { return totalCount_; }  // appended in this epoch

 private:
  std::vector<VolumeChangeJournalEntry> entries_;
  std::size_t startIndex_ = 0;  // of the oldest entry once the ring is full
  std::uint64_t epoch_ = 0;
  std::uint64_t sequence_ = 0;
  std::uint64_t totalCount_ = 0;
};

}  // namespace quorrel
