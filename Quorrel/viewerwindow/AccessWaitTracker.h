#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/dispatch/Clock.h"

namespace quorrel {

enum class AccessWaitKind { authorize, reauthorize };
enum class AccessWaitOutcome { selectionMade, cancelled, failed };

// The spans during which the app waits for the user to choose a folder to grant: opened when the
// chooser appears, closed with how it ended. Main queue only.
class AccessWaitTracker {
 public:
  struct Interval {
    std::uint64_t id = 0;
    AccessWaitKind kind = AccessWaitKind::authorize;
    Clock::TimePoint startedAt{};
    std::optional<Clock::TimePoint> finishedAt;
    std::optional<AccessWaitOutcome> outcome;
    friend bool operator==(const Interval&, const Interval&) = default;
  };

  // `clock` must outlive the tracker.
  explicit AccessWaitTracker(const Clock& clock) : clock_(clock) {}

  std::uint64_t begin(AccessWaitKind kind);
  // Closes the open interval `id`; nothing for an unknown or closed one.
  void finish(std::uint64_t id, AccessWaitOutcome outcome);

  const std::vector<Interval>& intervals() const { return intervals_; }

 private:
  const Clock& clock_;
  std::vector<Interval> intervals_;
  std::uint64_t nextID_ = 0;
};

}  // namespace quorrel
