#pragma once

#include <string>
#include <variant>
#include <vector>

#include "core/volume/records/FSDelta.h"
#include "core/volume/watch/FSEventFlag.h"

namespace quorrel {

// One coalesced batch of live changes with the stream-level flags seen meanwhile.
struct FSEventBatch {
  std::vector<FSDelta> deltas;
  FSEventFlags flags;

  friend bool operator==(const FSEventBatch&, const FSEventBatch&) = default;
};

// What the event source hands its consumer: a batch, a failure (to start, or to go on watching:
// after one nothing follows), or the end after a stop.
struct FSEventStreamEvent {
  struct StreamFailedToStart {
    std::string reason;
    friend bool operator==(const StreamFailedToStart&, const StreamFailedToStart&) = default;
  };
  struct StreamFailed {
    std::string reason;
    friend bool operator==(const StreamFailed&, const StreamFailed&) = default;
  };
  struct StreamStopped {
    friend bool operator==(const StreamStopped&, const StreamStopped&) = default;
  };

  std::variant<FSEventBatch, StreamFailedToStart, StreamFailed, StreamStopped> value;

  friend bool operator==(const FSEventStreamEvent&, const FSEventStreamEvent&) = default;
};

}  // namespace quorrel
