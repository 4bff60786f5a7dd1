#pragma once

#include "core/volume/records/VolumeChangeJournalSnapshot.h"
#include "core/volume/records/VolumeStatusPresentationSnapshot.h"

namespace quorrel {

// What a viewer reads of its volume after a notification: everything of the status snapshot, and
// the change-journal entries it has not seen since its cursor.
struct VolumePresentationSnapshot {
  VolumeStatusPresentationSnapshot status;
  VolumeChangeJournalSnapshot changes;

  friend bool operator==(const VolumePresentationSnapshot&, const VolumePresentationSnapshot&) = default;
};

}  // namespace quorrel
