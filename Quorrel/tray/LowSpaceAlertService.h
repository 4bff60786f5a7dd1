#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/time/Timestamp.h"

namespace quorrel {

// Per-volume low-space alert state. The app raises no low-space alerts yet: nothing makes or reads
// these records, which only hold their data.
struct LowSpaceAlertState {
  bool isAlertActive = false;
  std::optional<Timestamp> lastNotificationAt;
  friend bool operator==(const LowSpaceAlertState&, const LowSpaceAlertState&) = default;
};

struct LowSpaceAlertPolicy {
  std::string calendarIdentifier = "gregorian";  // the calendar alert days would be counted in
  friend bool operator==(const LowSpaceAlertPolicy&, const LowSpaceAlertPolicy&) = default;
};

class LowSpaceAlertService {
 public:
  explicit LowSpaceAlertService(LowSpaceAlertPolicy policy) : policy_(std::move(policy)) {}

  const LowSpaceAlertPolicy& policy() const { return policy_; }
  std::map<std::string, LowSpaceAlertState> states;

 private:
  LowSpaceAlertPolicy policy_;
};

}  // namespace quorrel
