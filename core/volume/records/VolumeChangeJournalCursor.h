#pragma once

#include <cstdint>

namespace quorrel {

// Where a journal reader stands: it hands back the `nextCursor` of the last snapshot it received.
struct VolumeChangeJournalCursor {
  std::uint64_t epoch = 0;
  std::uint64_t sequence = 0;  // of the last entry the reader has seen

  friend bool operator==(const VolumeChangeJournalCursor&, const VolumeChangeJournalCursor&) = default;
};

}  // namespace quorrel
