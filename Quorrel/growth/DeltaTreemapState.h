#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/time/Timestamp.h"

namespace quorrel {

// Where Growth colouring of the treemap stands, as the viewer model publishes it and the treemap's
// state card shows it.
struct DeltaTreemapState {
  // The visible tiles carry facts against the starting scan of `baselineDate`.
  struct Ready {
    std::string revisionID;
    Timestamp baselineDate{};
    friend bool operator==(const Ready&, const Ready&) = default;
  };
  // The visible tiles exceed a limit of the comparison: `maximum` tiles or path prefixes.
  struct OverVisibleLimit {
    std::int64_t maximum = 0;
    friend bool operator==(const OverVisibleLimit&, const OverVisibleLimit&) = default;
  };
  struct Failed {
    std::string message;  // a sentence for the user
    friend bool operator==(const Failed&, const Failed&) = default;
  };
  struct Idle {
    friend bool operator==(const Idle&, const Idle&) = default;
  };
  struct WaitingForScan {
    friend bool operator==(const WaitingForScan&, const WaitingForScan&) = default;
  };
  struct LoadingBaseline {
    friend bool operator==(const LoadingBaseline&, const LoadingBaseline&) = default;
  };
  struct NoBaseline {
    friend bool operator==(const NoBaseline&, const NoBaseline&) = default;
  };

  std::variant<Ready, OverVisibleLimit, Failed, Idle, WaitingForScan, LoadingBaseline, NoBaseline> value = Idle{};

  friend bool operator==(const DeltaTreemapState&, const DeltaTreemapState&) = default;
};

}  // namespace quorrel
