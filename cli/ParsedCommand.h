#pragma once

#include <optional>

#include "core/cliprotocol/QuorrelCLIRequest.h"

namespace quorrel {

// One command line turned into the one request it sends, identifier included.
struct ParsedCommand {
  QuorrelCLIRequest request;
  // Seconds between repeats; only `status --watch` has one (0.1 to 60).
  std::optional<double> pollInterval;

  friend bool operator==(const ParsedCommand&, const ParsedCommand&) = default;
};

}  // namespace quorrel
