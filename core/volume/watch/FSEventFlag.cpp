/*
 * Reads an event's flag word in three independent ways: the stream-level conditions as a set,
 * whether a liveness probe alone caused it, and the single kind of change to record for the path.
 */
#include "core/volume/watch/FSEventFlag.h"

#include <array>
#include <utility>

#include "platform/fsevents/FileEventFlags.h"

namespace quorrel {

FSEventFlags fsEventFlagsFromEventFlags(std::uint32_t eventFlags) {
  // sourceBufferOverflow and deliveryBufferOverflow have no row here: they come from the buffering
  // code, not from an event's bits.
  static constexpr std::array<std::pair<std::uint32_t, FSEventFlag>, 6> bits{{
      {FileEventFlags::mustScanSubDirs, FSEventFlag::mustScanSubDirs},
      {FileEventFlags::rootChanged, FSEventFlag::rootChanged},
      {FileEventFlags::kernelDropped, FSEventFlag::kernelDropped},
      {FileEventFlags::userDropped, FSEventFlag::userDropped},
      {FileEventFlags::eventIdsWrapped, FSEventFlag::eventIdsWrapped},
      {FileEventFlags::liveness, FSEventFlag::livenessEvent},
  }};
  FSEventFlags flags;
  for (const auto& [bit, flag] : bits) {
    if ((eventFlags & bit) != 0) {
      flags.insert(flag);
    }
  }
  return flags;
}

bool isOnlyLivenessEvent(std::uint32_t eventFlags) {
  constexpr std::uint32_t kindBits = FileEventFlags::itemIsFile | FileEventFlags::itemIsDir;
  // A file or directory bit beside the liveness bit is tolerated, but any other bit, such as
  // itemCreated, makes it a real event.
  return (eventFlags & FileEventFlags::liveness) != 0 && (eventFlags & ~(FileEventFlags::liveness | kindBits)) == 0;
}

FSDelta::Kind fsDeltaKindFromEventFlags(std::uint32_t eventFlags) {
  if ((eventFlags & FileEventFlags::itemRenamed) != 0) {
    return FSDelta::Kind::renamed;
  }
  if ((eventFlags & FileEventFlags::itemRemoved) != 0) {
    // The bits do not tell which came first, so the pair is reported as added rather than as a
    // removal.
    return (eventFlags & FileEventFlags::itemCreated) != 0 ? FSDelta::Kind::added : FSDelta::Kind::removed;
  }
  if ((eventFlags & FileEventFlags::itemCreated) != 0) {
    return FSDelta::Kind::added;
  }
  return FSDelta::Kind::modified;
}

}  // namespace quorrel
