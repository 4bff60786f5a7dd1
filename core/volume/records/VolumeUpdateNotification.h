#pragma once

#include <cstdint>

namespace quorrel {

// Tells a presentation subscriber that something it shows may have changed, and where the volume
// stands; the subscriber then fetches a presentation snapshot. Only counters, so it is cheap to
// make and to drop.
struct VolumeUpdateNotification {
  std::uint64_t revision = 0;           // advanced by every broadcast, status delivery and shutdown
  std::uint64_t publishedVersion = 0;   // the index version last published to readers
  std::uint64_t statusRevision = 0;     // advanced by every scan-status delivery
  std::uint64_t lifecycleRevision = 0;  // advanced by every lifecycle update and by shutdown
  std::uint64_t changeJournalEpoch = 0;
  std::uint64_t changeJournalSequence = 0;  // of the last journal entry ever appended
  bool isAvailable = true;                  // false once the volume is shutting down

  // Whether a subscriber that last saw `other` has anything new to show: any field but the
  // revision differs. The revision alone (a progress update, say) never wakes a subscriber.
  bool differsForPresentation(const VolumeUpdateNotification& other) const noexcept {
    return publishedVersion != other.publishedVersion || statusRevision != other.statusRevision ||
           lifecycleRevision != other.lifecycleRevision || changeJournalEpoch != other.changeJournalEpoch ||
           changeJournalSequence != other.changeJournalSequence || isAvailable != other.isAvailable;
  }

  friend bool operator==(const VolumeUpdateNotification&, const VolumeUpdateNotification&) = default;
};

}  // namespace quorrel
