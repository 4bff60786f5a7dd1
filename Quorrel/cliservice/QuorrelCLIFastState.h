#pragma once

#include <string>

namespace quorrel {

// The two settings every reply of the local CLI service carries, readable from any thread, so
// that "health" and the refusals are answered without the main queue.
struct QuorrelCLIFastState {
  std::string refreshRate;  // a raw value of UIRefreshRate
  bool safeModeEnabled = false;  // the stored Read-Only Mode setting, not the recovery override

  // Both settings as the preference session's store holds them now.
  static QuorrelCLIFastState current();

  friend bool operator==(const QuorrelCLIFastState&, const QuorrelCLIFastState&) = default;
};

}  // namespace quorrel
