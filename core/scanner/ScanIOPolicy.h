#pragma once

#include <algorithm>
#include <optional>

namespace quorrel {

// How long a broker lets an operation run when the call names no time-out of its own.
class ScanIOPolicy {
 public:
  static constexpr double minimumTimeoutSeconds = 0.001;

  // Every operation gets a deadline of `seconds` (at least a millisecond).
  static ScanIOPolicy protectedTimeout(double seconds) {
    return ScanIOPolicy(std::max(seconds, minimumTimeoutSeconds));
  }
  // No deadline: only cancellation ends the wait early. For local volumes.
  static ScanIOPolicy local() { return ScanIOPolicy(std::nullopt); }

  bool isLocal() const { return !timeoutSeconds_; }
  // The deadline of an operation without an override; absent under the local policy.
  std::optional<double> defaultTimeoutSeconds() const { return timeoutSeconds_; }

  friend bool operator==(const ScanIOPolicy&, const ScanIOPolicy&) = default;

 private:
  explicit ScanIOPolicy(std::optional<double> timeoutSeconds) : timeoutSeconds_(timeoutSeconds) {}

  std::optional<double> timeoutSeconds_;
};

}  // namespace quorrel
