#pragma once

#include <chrono>

#include "platform/dispatch/Clock.h"

namespace quorrel {

// How often a volume publishes its tree: by period and by count of mutations, with separate
// figures while a scan builds the tree (a conversion of the builder costs more).
struct PublishPolicy {
  Clock::Duration interval{};      // publish-loop period outside a scan
  int batchSize = 0;               // mutations that trigger a publication outside a scan
  Clock::Duration scanInterval{};  // publish-loop period while a scan builds the tree
  int scanBatchSize = 0;           // mutations that trigger a publication during a scan

  // What the app uses.
  static PublishPolicy standard() {
    using namespace std::chrono_literals;
    return {500ms, 1000, 10s, 50000};
  }
  // Publish at every chance; for tests.
  static PublishPolicy immediate() {
    using namespace std::chrono_literals;
    return {1ms, 1, 1ms, 1};
  }

  friend bool operator==(const PublishPolicy&, const PublishPolicy&) = default;
};

}  // namespace quorrel
