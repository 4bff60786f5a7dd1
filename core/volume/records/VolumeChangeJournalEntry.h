#pragma once

#include <cstdint>

#include "core/volume/records/FileChange.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// One change in a volume's change journal.
struct VolumeChangeJournalEntry {
  std::uint64_t sequence = 0;  // 1 for the first entry ever appended; never reset, across epochs too
  std::uint64_t epoch = 0;     // the journal epoch the entry was appended in
  std::uint64_t updateID = 0;  // the index version after the batch; that of its fsEventDelta update
  Timestamp timestamp;         // when its batch was journaled; shared by the whole batch
  FileChange change;

  friend bool operator==(const VolumeChangeJournalEntry&, const VolumeChangeJournalEntry&) = default;
};

}  // namespace quorrel
