#pragma once

#include <cstdint>
#include <vector>

#include "core/volume/records/VolumeChangeJournalCursor.h"
#include "core/volume/records/VolumeChangeJournalEntry.h"

namespace quorrel {

// What a journal reader receives: the entries it has not seen, oldest first, and whether some it
// never saw were overwritten before it asked. Every entry and the next cursor carry `epoch`.
struct VolumeChangeJournalSnapshot {
  std::uint64_t epoch = 0;
  std::uint64_t totalCount = 0;  // entries appended in this epoch, retained or not
  std::vector<VolumeChangeJournalEntry> entries{};
  bool truncatedBeforeCursor = false;
  VolumeChangeJournalCursor nextCursor{};

  friend bool operator==(const VolumeChangeJournalSnapshot&, const VolumeChangeJournalSnapshot&) = default;
};

}  // namespace quorrel
