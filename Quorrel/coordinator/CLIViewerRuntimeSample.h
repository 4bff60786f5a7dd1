#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The identity and memory of the runtime behind one root at one moment, for the viewer
// diagnostics command: a result is dropped when a sample taken after it was published describes
// another runtime than the sample taken before.
struct CLIViewerRuntimeSample {
  // Identities only: compared, never used to reach the objects (which they do not keep alive).
  std::weak_ptr<const void> actorObjectID;  // the root's volume actor
  std::optional<std::weak_ptr<const void>> viewerInstanceID;  // the root's viewer window, if open
  Uuid actorInstanceID;  // the coordinator's name for the actor in the memory timeline
  std::uint64_t scanGeneration = 0;
  std::uint64_t publishedVersion = 0;
  bool viewerPresent = false;
  std::optional<std::uint64_t> presentationRevision;  // the viewer model's payload revision
  Timestamp capturedAt{};
  std::optional<std::uint64_t> processPhysicalFootprintBytes;  // absent when it could not be read
  std::uint64_t installedPhysicalMemoryBytes = 0;

  // The same actor, scan generation and viewer (both absent counts as the same viewer).
  bool describesSameRuntime(const CLIViewerRuntimeSample& other) const;
  // Whether the sample's viewer and actor are these very objects.
  bool isOf(const std::shared_ptr<const void>& actor, const std::shared_ptr<const void>& viewer) const;

  // Two references to one object, or both to none, share their owner; a freed object's identity
  // is never taken by a new one while a weak reference to it exists.
  static bool isSameObject(const std::weak_ptr<const void>& left, const std::weak_ptr<const void>& right);
};

}  // namespace quorrel
