#pragma once

#include <cstdint>
#include <set>

#include "core/volume/records/FSDelta.h"

namespace quorrel {

// The stream-level conditions a batch of file events can carry.
enum class FSEventFlag {
  mustScanSubDirs,
  rootChanged,
  kernelDropped,
  userDropped,
  eventIdsWrapped,
  clientBufferOverflow,  // nothing raises it here; the volume still maps it to a recovery trigger
  sourceBufferOverflow,
  deliveryBufferOverflow,
  livenessEvent,  // the stream delivered the event a liveness probe provoked; asks for nothing
};

using FSEventFlags = std::set<FSEventFlag>;

// The stream-level flags whose bits are set in an event's flag word; item bits are ignored.
FSEventFlags fsEventFlagsFromEventFlags(std::uint32_t eventFlags);

// True when the event is only the one a liveness probe provoked: nothing changed at its path.
bool isOnlyLivenessEvent(std::uint32_t eventFlags);

// What happened to the path, from the item bits: a rename wins, then created-and-removed counts
// as added, then removed, then created; everything else (stream-level flags alone too) is a
// modification.
FSDelta::Kind fsDeltaKindFromEventFlags(std::uint32_t eventFlags);

}  // namespace quorrel
